/*
 * Holds what the board must know about each chip type: how to create it, its name, bind limit,
 * default size and parameter table. ChipTypeRows joins the hand-written rows with the generated
 * parameter tables once, and FindChipTypeInfo is the one lookup that the other functions go
 * through. CreateChipByType uses the row to build a widget and then gives it its parameters and
 * type number.
 */
#include "board/chipregistry.h"

#include "board/chipalarmdata.h"
#include "board/chipalarmlist.h"
#include "board/chiparithsum.h"
#include "board/chipbarcurve.h"
#include "board/chipbattery.h"
#include "board/chipcmdbtn.h"
#include "board/chipcmdtable.h"
#include "board/chipcommbox.h"
#include "board/chipcompasspan.h"
#include "board/chipcustomring.h"
#include "board/chipdata.h"
#include "board/chipdatalabel.h"
#include "board/chipdatapanel.h"
#include "board/chipdatetime.h"
#include "board/chipdcurve.h"
#include "board/chipdevicestate.h"
#include "board/chipflowpath.h"
#include "board/chipgauge.h"
#include "board/chipgaugespeed.h"
#include "board/chiphcurve.h"
#include "board/chipline.h"
#include "board/chiplinkbtn.h"
#include "board/chipmulticmd.h"
#include "board/chipmultictrl.h"
#include "board/chipmultitag.h"
#include "board/chippagetab.h"
#include "board/chipparatables.h"
#include "board/chippic.h"
#include "board/chippicswitch.h"
#include "board/chipprocessbar.h"
#include "board/chipprogressprt1.h"
#include "board/chipprogressprt2.h"
#include "board/chiprcurve.h"
#include "board/chipresetbtn.h"
#include "board/chiprulertemp.h"
#include "board/chipslider.h"
#include "board/chipstatelight.h"
#include "board/chipswitch.h"
#include "board/chipswitchbtn.h"
#include "board/chiptableflat.h"
#include "board/chiptext.h"
#include "board/newchip.h"

#include <QVector>
#include <QWidget>

namespace {

// A row as written by hand. It lacks the parameter table and its count, which ChipTypeRows adds to
// make a CHIP_TYPE_INFO_S.
struct CHIP_TYPE_ROW_S
{
    qint32 nChipType;
    ChipCreator pfnCreator;
    // The same message number as in the palette entry of that type; change both together, or the
    // palette and the chip will show different names.
    qint32 nNameMsgID;
    // Types that show no bound point have 0. For type 1 it is 3, the number of graphs the curve
    // can draw.
    qint32 nMaxBindCount;
    qint32 nDefWidth;
    qint32 nDefHeight;
};

// The fixed size makes a surplus row a compile error. A missing row is not one: it leaves a zeroed
// row at the end, which has type 0 and no creator. Lookups of type 0 still find the real row, as
// that comes first.
const CHIP_TYPE_ROW_S s_arrChipTypes[CHIP_TYPE_NUM] = {
    {0, NewChip<CChipTableFlat>, 90, 1000, 200, 300},   // data table
    {1, NewChip<CChipRCurve>, 104, 3, 500, 200},     // real-time curve
    {2, NewChip<CChipAlarmData>, 106, 0, 400, 200},     // alarm statistics
    {3, NewChip<CChipLine>, 93, 0, 400, 40},       // divider
    {4, NewChip<CChipPic>, 103, 0, 200, 200},     // under image
    {5, NewChip<CChipDateTime>, 108, 500, 300, 50},    // date and time
    {6, NewChip<CChipGauge>, 97, 1, 200, 200},      // dial gauge
    {7, NewChip<CChipGaugeSpeed>, 98, 1, 200, 200},      // speedometer
    {8, NewChip<CChipProgressPrt1>, 99, 1, 200, 200},      // value gauge
    {9, NewChip<CChipProgressPrt2>, 100, 1, 200, 200},     // progress gauge
    {10, NewChip<CChipCompassPan>, 101, 1, 200, 200},    // compass
    {11, NewChip<CChipSwitch>, 92, 1, 100, 50},      // switch
    {12, NewChip<CChipBattery>, 95, 1, 200, 100},     // battery
    {13, NewChip<CChipRulerTemp>, 102, 1, 100, 300},    // thermometer
    {14, NewChip<CChipHCurve>, 105, 1, 500, 200},    // historical curve
    {15, NewChip<CChipDataLabel>, 87, 1, 200, 50},      // data tag
    {16, NewChip<CChipPicSwitch>, 96, 1, 100, 100},     // image switch
    {17, NewChip<CChipFlowPath>, 94, 1, 200, 200},     // flow line
    {18, NewChip<CChipText>, 89, 0, 200, 50},      // static text
    {19, NewChip<CChipSlider>, 91, 1, 300, 50},      // slider
    {20, NewChip<CChipAlarmList>, 107, 0, 200, 100},    // alarm summary
    {21, NewChip<CChipDeviceState>, 109, 1, 80, 80},      // device status
    {22, NewChip<CChipPageTab>, 110, 0, 200, 50},     // page tab
    {23, NewChip<CChipArithSum>, 111, 100, 200, 50},   // sum tag
    {24, NewChip<CChipStateLight>, 112, 1, 50, 50},      // status LED
    {25, NewChip<CChipCMDBtn>, 741, 300, 200, 50},   // command button
    {26, NewChip<CChipCMDTable>, 784, 100, 200, 300},  // command list
    {27, NewChip<CChipCustomRing>, 836, 10, 300, 200},   // ring
    {28, NewChip<CChipProcessBar>, 838, 1, 300, 60},     // progress bar
    {29, NewChip<CChipBarCurve>, 842, 1, 300, 200},    // bar chart
    {30, NewChip<CChipDCurve>, 846, 2, 500, 200},    // scatter plot
    {31, NewChip<CChipCommbox>, 848, 1, 200, 50},     // drop-down list
    {32, NewChip<CChipMultiCtrl>, 854, 300, 200, 50},   // batch control
    {33, NewChip<CChipResetBtn>, 743, 300, 200, 50},   // reset button
    {34, NewChip<CChipMultiTag>, 113, 1, 50, 50},      // status tag
    {35, NewChip<CChipLinkBtn>, 744, 0, 200, 200},    // link button
    {36, NewChip<CChipDataPanel>, 88, 1, 200, 100},     // data panel
    {37, NewChip<CChipSwitchBtn>, 742, 1, 150, 50},     // switch button
    {38, NewChip<CChipMultiCMD>, 785, 100, 200, 300},  // parameter list
};

// The rows joined with their generated parameter tables, built on first use.
const QVector<CHIP_TYPE_INFO_S> &ChipTypeRows()
{
    // Filled by the first call and constant afterwards, so pointers to its rows stay valid for the
    // rest of the run. Building it inside a function also avoids depending on the order in which
    // static objects of different source files are initialised.
    static const QVector<CHIP_TYPE_INFO_S> s_vecRows = [] {
        QVector<CHIP_TYPE_INFO_S> vecRows;
        for (const CHIP_TYPE_ROW_S &stRow : s_arrChipTypes) {
            // Starts at 0 for each row; a type without a table, such as type 2, ends with a null
            // table and a count of 0.
            int nCount = 0;
            const CHIP_EXTRO_PARA_S *pTable = GetChipParaTable(stRow.nChipType, nCount);
            vecRows.append({stRow.nChipType, stRow.pfnCreator, stRow.nNameMsgID, stRow.nMaxBindCount,
                            pTable, nCount, stRow.nDefWidth, stRow.nDefHeight});
        }
        return vecRows;
    }();
    return s_vecRows;
}

} // namespace

// Walks the rows and compares the type number, so a row's position need not equal its type. The
// result points into the shared table and must not be deleted; an unknown type gives nullptr,
// which callers have to test.
const CHIP_TYPE_INFO_S *FindChipTypeInfo(int nType)
{
    for (const CHIP_TYPE_INFO_S &stRow : ChipTypeRows()) {
        if (stRow.nChipType == nType)
            return &stRow;
    }
    return nullptr;
}

int GetChipMaxBindCount(int nType)
{
    const CHIP_TYPE_INFO_S *pInfo = FindChipTypeInfo(nType);
    // The answer 0 covers two cases, an unknown type and a known type that takes no bindings. Code
    // that must tell them apart needs FindChipTypeInfo.
    return pInfo != nullptr ? pInfo->nMaxBindCount : 0;
}

void GetChipDefaultParas(int nType, CHIP_EXTRO_PARA_LIST &lstParas)
{
    // Cleared before the lookup, so an unknown type or one without a table gives an empty list
    // rather than the caller's old entries.
    lstParas.clear();
    const CHIP_TYPE_INFO_S *pInfo = FindChipTypeInfo(nType);
    if (pInfo == nullptr || pInfo->pParaTable == nullptr)
        return;
    for (int i = 0; i < pInfo->nParaCount; ++i)
        AppendExtroPara(lstParas, pInfo->pParaTable[i]);
}

// Gives nullptr for an unknown type or one without a creator, and also when the creator builds no
// chip, so callers must test the result.
QWidget *CreateChipByType(int nType, QWidget *pBoard)
{
    const CHIP_TYPE_INFO_S *pInfo = FindChipTypeInfo(nType);
    if (pInfo == nullptr || pInfo->pfnCreator == nullptr)
        return nullptr;
    QWidget *pWidget = pInfo->pfnCreator(pBoard);
    // A chip class derives from both a widget and CChipData, which are unrelated to each other, so
    // only a dynamic_cast can get from one to the other. A null pWidget gives null here too and
    // ends in the same branch, where deleting it does nothing.
    auto *pChip = dynamic_cast<CChipData *>(pWidget);
    if (pChip == nullptr) {
        // A creator that does not build a chip is a fault of the row, not of the record.
        qWarning("Chip creator of type %d built no chip", nType);
        delete pWidget;
        return nullptr;
    }
    // The parameters go in before the type number, so code that runs during InitExtroParas must
    // not rely on GetChipType.
    pChip->InitExtroParas(pInfo->pParaTable, pInfo->nParaCount);
    pChip->SetChipType(nType);
    return pWidget;
}
