#pragma once

// The way the chip parameter panel lets the user pick the data points bound
// to a chip. The program must plug its data-point selection dialog in at
// start (its wiring test checks it); tests plug in a stand-in.

#include "app/requiredseam.h"
#include "model/configrecords.h"

#include <QList>
#include <functional>

class QWidget;

// Shows the picker with up to nMaxCount points and lstPreSel already chosen;
// true when the user accepted, with the choice (in order) in lstSel. A point
// kept from lstPreSel keeps its ExtroPara, a new one has none.
using ChipDataSelector = std::function<bool(QWidget *pParent, int nMaxCount,
                                            const QList<CHIP_DATA_BIND_S> &lstPreSel,
                                            QList<CHIP_DATA_BIND_S> &lstSel)>;

// Installs the picker (an empty function removes it); returns the one before.
ChipDataSelector SetChipDataSelector(ChipDataSelector fnSelector);

bool IsChipDataSelectorInstalled();
inline const CRequiredSeam g_objChipDataSelectorSeam{"ChipDataSelector", &IsChipDataSelectorInstalled};

// Runs the installed picker; false (nothing chosen) when none is installed.
bool SelectChipDatas(QWidget *pParent, int nMaxCount, const QList<CHIP_DATA_BIND_S> &lstPreSel,
                     QList<CHIP_DATA_BIND_S> &lstSel);
