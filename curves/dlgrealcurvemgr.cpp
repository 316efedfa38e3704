#include "curves/dlgrealcurvemgr.h"

#include <QPointer>

namespace {

QPointer<CDlgRealCurveMgr> s_pInstance;

} // namespace

CDlgRealCurveMgr::CDlgRealCurveMgr() : QWidget(nullptr) {}

CDlgRealCurveMgr *CDlgRealCurveMgr::GetInstance()
{
    if (s_pInstance.isNull())
        s_pInstance = new CDlgRealCurveMgr;
    return s_pInstance;
}

void CDlgRealCurveMgr::DestroyInstance()
{
    if (!s_pInstance.isNull())
        s_pInstance->deleteLater();
    s_pInstance = nullptr;
}

void CDlgRealCurveMgr::LoadCurveCfg() {}
