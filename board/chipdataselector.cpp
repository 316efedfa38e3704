/*
 * Keeps one process-wide picker function and forwards requests for data points to it, answering
 * false while none is set.
 */
#include "board/chipdataselector.h"

#include <QDebug>

namespace {
ChipDataSelector &InstalledSelector()
{
    // Built on first use, so installing a picker works even while other static objects are being
    // set up.
    static ChipDataSelector s_fnSelector;
    return s_fnSelector;
}
} // namespace

ChipDataSelector SetChipDataSelector(ChipDataSelector fnSelector)
{
    ChipDataSelector fnPrevious = InstalledSelector();
    InstalledSelector() = std::move(fnSelector);
    return fnPrevious;
}

bool IsChipDataSelectorInstalled()
{
    return bool(InstalledSelector());
}

bool SelectChipDatas(QWidget *pParent, int nMaxCount, const QList<CHIP_DATA_BIND_S> &lstPreSel,
                     QList<CHIP_DATA_BIND_S> &lstSel)
{
    const ChipDataSelector &fnSelector = InstalledSelector();
    if (!fnSelector) {
        qDebug().noquote() << "No data point selection for chips installed";
        return false;
    }
    return fnSelector(pParent, nMaxCount, lstPreSel, lstSel);
}
