#pragma once

// Small helpers of the board dialog tests: a project with pages and chips,
// and a record of the toasts shown (without a toast window they go to the log).

#include "app/msgtable.h"
#include "board/chipregistry.h"
#include "model/pagestore.h"
#include "model/portparastore.h"
#include "model/profilefile.h"
#include "model/projectstore.h"
#include "support/gui/toastlog.h"
#include "support/peerprocess.h"

#include <QRect>
#include <QStringList>

inline quint32 AddTestPage(const QString &strName, int nWidth = 1920, int nHeight = 1080)
{
    PAGE_PARA_S stPage;
    stPage.Name = strName;
    stPage.BackColor = "#FFFFFFFF";
    stPage.width = nWidth;
    stPage.hight = nHeight;
    AddPageCfg(stPage);
    return stPage.ID;
}

// Adds a chip record as a drop on the board makes it (every default of
// the type, here with strParas merged in) and places it on the page.
inline quint32 AddTestChip(quint32 nPageID, int nType, const QString &strParas, const QRect &objPlace,
                           int nIntvl = 10)
{
    CHIP_PARA_S stChip;
    stChip.Type = nType;
    stChip.Intvl = nIntvl;
    CHIP_EXTRO_PARA_LIST lstParas;
    GetChipDefaultParas(nType, lstParas);
    MergeExtroParas(strParas, lstParas);
    stChip.ExtroPara = FormatExtroParas(lstParas);
    AddChipCfg(stChip);
    CHIP_PLACE_S stPlace;
    stPlace.ID = stChip.ID;
    stPlace.PosX = objPlace.x();
    stPlace.PosY = objPlace.y();
    stPlace.Width = objPlace.width();
    stPlace.Height = objPlace.height();
    SetChipPlace(nPageID, stPlace);
    return stChip.ID;
}

inline CHIP_PARA_S StoredChip(quint32 nChipID)
{
    CHIP_PARA_S stChip;
    GetChipCfg(nChipID, stChip);
    return stChip;
}


// Loads the demo profile from strDir with its slave and master moved to a
// free port, so runs in parallel never meet; its dashboard page keeps its
// own chips only with bKeepChips (tests place theirs on an empty page).
// Empty on success, else why not.
inline QString ImportDemoOnFreePort(const QString &strDir, bool bKeepChips = false,
                                    const QString &strFile = QStringLiteral("cfg_demo_en.kel"))
{
    ClearProjectCfg();
    const QString strResult = ImportProfile(strDir + QLatin1Char('/') + strFile);
    if (strResult != QLatin1String("OK"))
        return strResult;
    if (!bKeepChips) {
        QList<quint32> lstChipIDs;
        for (const CHIP_PARA_S &stChip : qAsConst(GetChipCfgList()))
            lstChipIDs << stChip.ID;
        for (const PAGE_PARA_S &stPage : QList<PAGE_PARA_S>(GetPageCfgList())) {
            for (quint32 nChipID : qAsConst(lstChipIDs))
                DeleteChipCfg(stPage.ID, nChipID);
        }
    }
    const quint16 nPort = peers::FreeTcpPort();
    NET_LINK_PARA_S stServer;
    NET_LINK_PARA_S stClient;
    if (!GetNetLinkCfg(QStringLiteral("NET001"), stServer) || !GetNetLinkCfg(QStringLiteral("NET002"), stClient))
        return QStringLiteral("the demo's channels NET001 and NET002 are missing");
    stServer.LocalPortID = nPort;
    stClient.DesPortID = nPort;
    if (!SetNetLinkCfg(stServer) || !SetNetLinkCfg(stClient))
        return QStringLiteral("the demo's channels could not be changed");
    return QString();
}
