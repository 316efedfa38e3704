#include "services/backcommmgr.h"

#include <QtDebug>

CBackCommMgr *CBackCommMgr::GetInstance()
{
    static CBackCommMgr *s_pInstance = new CBackCommMgr;
    return s_pInstance;
}

void CBackCommMgr::StartLink()
{
    qDebug("Back-end link: no server configured");
}
