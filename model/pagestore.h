#pragma once

// The project store's dashboard pages and chips. A chip record exists once,
// whatever the number of pages that place it, and lives while one page does;
// the chip list order is the drawing order (last on top). Both lists belong to
// the GUI thread and have no lock.

#include "model/configrecords.h"

#include <QList>
#include <QString>

bool AddPageCfg(PAGE_PARA_S &stPageCfg);
bool AddChipCfg(CHIP_PARA_S &stChipCfg);
bool SetPageCfg(const PAGE_PARA_S &stPageCfg);
bool SetChipCfg(const CHIP_PARA_S &stChipCfg);
void SetChipPlace(quint32 nPageID, const CHIP_PLACE_S &stPlace);
void DeletePageCfg(quint32 nPageID);
bool DeleteChipCfg(quint32 nPageID, quint32 nChipID);
void MoveChipToTop(quint32 nChipID);
void MoveChipToBottom(quint32 nChipID);
void PurgeChipDataBinds();

QList<PAGE_PARA_S> &GetPageCfgList();
QList<CHIP_PARA_S> &GetChipCfgList();
bool GetPageCfg(quint32 nPageID, PAGE_PARA_S &stPageCfg);
QString GetPageName(quint32 nPageID);
bool GetChipCfg(quint32 nChipID, CHIP_PARA_S &stChipCfg);
bool GetChipPlace(quint32 nPageID, quint32 nChipID, CHIP_PLACE_S &stPlace);
int GetChipCfgCount();
