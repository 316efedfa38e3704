/*
 * Creates a chip widget by its type number and then hands the stored record to it through its
 * CChipData side.
 */
#include "board/chipbringup.h"

#include "board/chipdata.h"
#include "board/chipregistry.h"

#include <QDebug>
#include <QSet>
#include <QWidget>

bool ApplyChipRecord(CChipData *pChip, const CHIP_PARA_S &stChip, bool bEditMode)
{
    // The cast in CreateChipFromRecord gives null for a widget that is no CChipData; such a widget
    // is still returned, just without the record applied.
    if (pChip == nullptr)
        return false;
    pChip->SetChipID(stChip.ID);
    pChip->SetLock(stChip.lock != 0);
    pChip->SetExtroParas(stChip.ExtroPara);
    pChip->SetRefreshPeriod(stChip.Intvl);
    pChip->SetEditMode(bEditMode);
    pChip->SetBindDatas(stChip.DeviceData);
    return pChip->NeedMoveLabel();
}

QWidget *CreateChipFromRecord(const CHIP_PARA_S &stChip, QWidget *pBoard, bool bEditMode)
{
    QWidget *pWidget = CreateChipByType(stChip.Type, pBoard);
    if (pWidget == nullptr) {
        static QSet<qint32> s_setLoggedTypes;
        if (!s_setLoggedTypes.contains(stChip.Type)) {
            s_setLoggedTypes.insert(stChip.Type);
            qDebug().noquote() << "Error Chip Data for Init: " << stChip.Type;
        }
        return nullptr;
    }
    // The move-label answer is dropped here, so a caller that needs it has to ask the chip.
    ApplyChipRecord(dynamic_cast<CChipData *>(pWidget), stChip, bEditMode);
    return pWidget;
}
