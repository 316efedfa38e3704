#include "curves/dlghisdatacurve.h"

#include <QPointer>

namespace {

QPointer<CDlgHisDataCurve> s_pInstance;

} // namespace

CDlgHisDataCurve::CDlgHisDataCurve() : QWidget(nullptr) {}

CDlgHisDataCurve *CDlgHisDataCurve::GetInstance()
{
    if (s_pInstance.isNull())
        s_pInstance = new CDlgHisDataCurve;
    return s_pInstance;
}

void CDlgHisDataCurve::DestroyInstance()
{
    if (!s_pInstance.isNull())
        s_pInstance->deleteLater();
    s_pInstance = nullptr;
}
