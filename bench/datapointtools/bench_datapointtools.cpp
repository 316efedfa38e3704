// The data-point tools at the sizes the add dialog allows: batch
// modification of 10,000 selected rows (a value edit, a picker and an
// address shift), adding 10,000 points through the add dialog, and a parse
// test whose frame covers 10,000 points. Each step runs on a fresh table of
// a master device; the dialogs are answered by a prompt responder. Prints
// figures only.

#include "../benchdeviceruntime.h"
#include "../benchtimings.h"
#include "app/enumlabel.h"
#include "app/prompt.h"
#include "app/syspara.h"
#include "devcfg/datapointrules.h"
#include "devcfg/dlgadddevdata.h"
#include "devcfg/dlgdevicedatamb.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "model/projectstore.h"
#include "widgets/kvtablewidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int POINTS = 10000;
constexpr int ROUNDS = 3;
// A read response of 125 registers carries 250 data bytes.
constexpr int FRAME_REGISTERS = 125;

using DialogWork = std::function<int(QDialog *)>;

// Answers every dialog with the work given.
void AnswerDialogs(const DialogWork &fnWork)
{
    // Stays installed until it is replaced and holds its own copy of the work. The work stands in
    // for the user: it fills in the dialog and returns the code the dialog would have ended with.
    // A request that carries no dialog is answered with 1.
    SetPromptResponder([fnWork](const PROMPT_REQUEST_S &stRequest, PROMPT_ANSWER_S &stAnswer) {
        stAnswer.nCode = stRequest.pDialog != nullptr ? fnWork(stRequest.pDialog) : 1;
        return true;
    });
}

quint32 NewMaster(int nPoints, int nAddrModulo)
{
    // Starts from an empty project, so rounds don't pile up devices or points.
    ClearProjectCfg();
    QList<quint32> lstNew;
    AddDeviceCfgs({"NET2"}, lstNew, DEV_TYPE_MB_MASTER, 1, 1);
    QList<DEVICE_DATA_PARA_S> lstData;
    lstData.reserve(nPoints);
    for (int i = 0; i < nPoints; ++i) {
        DEVICE_DATA_PARA_S stData;
        stData.BLOCK = DATA_BLOCK_HOLDING_REGS;
        SetDataCfgDefaults(stData);
        // The modulo decides how addresses repeat: with 65536 the 10,000 points get 0 to 9999,
        // with 125 they cycle through 0 to 124. It must not be 0 when there are points.
        stData.Addr = quint16(i % nAddrModulo);
        stData.ShowType = SHOW_TYPE_DEC;
        stData.PointNum = 0;
        stData.Name = QString("Point %1").arg(i + 1);
        lstData.append(stData);
    }
    InsertDeviceDataCfgs(lstNew.value(0), lstData, 0);
    return lstNew.value(0);
}

using PointCheck = std::function<bool(const DEVICE_DATA_PARA_S &)>;

// Times fnStep on a fresh table of the device fnDevice makes, ROUNDS
// times, and counts the stored points that pass fnCheck afterwards.
void TimeOnTable(const char *pWhat, const std::function<quint32()> &fnDevice,
                 const std::function<void(CDlgDeviceDataMB &)> &fnStep, const PointCheck &fnCheck)
{
    std::vector<double> lstMs;
    int nPassed = 0;
    for (int nRound = 0; nRound < ROUNDS; ++nRound) {
        const quint32 nDeviceID = fnDevice();
        CDlgDeviceDataMB objTable;
        objTable.BuildUI();
        objTable.UpdateUserRights();
        objTable.resize(1400, 800);
        objTable.SetCurrDevice(nDeviceID);
        // Lets the events posted by the table load run out before the timer starts, so they aren't
        // charged to the step.
        QApplication::processEvents();
        QElapsedTimer objTimer;
        objTimer.start();
        fnStep(objTable);
        // Work the step has posted for later belongs to its cost, so it is run before the time is
        // taken.
        QApplication::processEvents();
        lstMs.push_back(double(objTimer.nsecsElapsed()) / 1e6);
        QList<DEVICE_DATA_PARA_S> lstData;
        GetDeviceDataCfgs(nDeviceID, lstData);
        // Overwritten each round: the count printed is that of the last one.
        nPassed = fnCheck ? int(std::count_if(lstData.begin(), lstData.end(), fnCheck)) : 0;
    }
    PrintTimings(pWhat, SummariseTimings(lstMs), 40);
    if (fnCheck)
        std::printf("%-40s %d points as expected\n", "", nPassed);
}

void SelectColumn(CDlgDeviceDataMB &objTable, int nColumn)
{
    CKvTableWidget *pTable = objTable.Table();
    // Qt's selectColumn does nothing while the table selects whole rows, so single cells are made
    // the unit first.
    pTable->setSelectionBehavior(QAbstractItemView::SelectItems);
    pTable->clearSelection();
    pTable->selectColumn(nColumn);
    // Moves the current cell into the column without touching the selection just made; the default
    // command would reduce it to one cell.
    pTable->setCurrentItem(pTable->item(0, nColumn), QItemSelectionModel::NoUpdate);
}

void TypeIntoOneEdit(const QString &strText)
{
    AnswerDialogs([strText](QDialog *pDlg) {
        // Writes into the first line edit found, so the dialog must have one, and it must be the
        // field meant.
        pDlg->findChild<QLineEdit *>()->setText(strText);
        return int(QDialog::Accepted);
    });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    BenchDeviceRuntime objRuntime;

    std::printf("Data-point tools, %d points, %d rounds\n", POINTS, ROUNDS);
    auto plainDevice = [] { return NewMaster(POINTS, 65536); };

    // The answer has to be in place before the step that opens the dialog, so each TimeOnTable
    // call follows its own responder.
    TypeIntoOneEdit("2");
    TimeOnTable("batch quantity of 10,000 rows", plainDevice, [](CDlgDeviceDataMB &objTable) {
        SelectColumn(objTable, MB_COL_QUANTITY);
        objTable.slBatchModify();
    }, [](const DEVICE_DATA_PARA_S &stData) { return stData.Size == 2; });
    // Shifts by 1: the addresses equalled the row index before, so row 0 must end at 1 and row
    // 9999 at 10000.
    TypeIntoOneEdit("1");
    TimeOnTable("batch address shift of 10,000 rows", plainDevice, [](CDlgDeviceDataMB &objTable) {
        SelectColumn(objTable, MB_COL_ADDR);
        objTable.slBatchModify();
    }, [](const DEVICE_DATA_PARA_S &stData) { return stData.Addr == stData.nRowIndex + 1; });
    AnswerDialogs([](QDialog *pDlg) {
        for (QAbstractButton *pButton : pDlg->findChildren<QAbstractButton *>()) {
            // Finds the picker's entry by its label, so the text must match GetEnumName exactly.
            // With no match nothing is clicked, the dialog is still accepted, and the count of
            // points as expected shows it.
            if (pButton->text() == GetEnumName(1, DATA_BLOCK_INPUT_REGS))
                pButton->click();
        }
        return int(QDialog::Accepted);
    });
    TimeOnTable("batch block pick of 10,000 rows", plainDevice, [](CDlgDeviceDataMB &objTable) {
        SelectColumn(objTable, MB_COL_BLOCK);
        objTable.slBatchModify();
    }, [](const DEVICE_DATA_PARA_S &stData) { return stData.BLOCK == DATA_BLOCK_INPUT_REGS; });

    AnswerDialogs([](QDialog *pDlg) {
        // This work expects the add dialog and no other, since the cast gives null for any other
        // type.
        auto *pAdd = qobject_cast<CDlgAddDevData *>(pDlg);
        pAdd->Table()->item(0, 1)->setText(QString::number(POINTS));
        pAdd->slCheckValue();
        // Returns the result the dialog's own check left behind, so input it turns down isn't
        // reported as accepted.
        return pAdd->result();
    });
    TimeOnTable("add 10,000 points to an empty table", [] { return NewMaster(0, 1); },
                [](CDlgDeviceDataMB &objTable) { objTable.AddNewDataCfgs(-1, -1, QString()); },
                [](const DEVICE_DATA_PARA_S &stData) { return stData.Addr == stData.nRowIndex; });

    QByteArray objPdu;
    // Function code 3 and the byte count 2 * 125 = 250. The loop then adds each register high byte
    // first, so register i holds the value i.
    objPdu.append(char(3)).append(char(2 * FRAME_REGISTERS));
    for (int i = 0; i < FRAME_REGISTERS; ++i)
        objPdu.append(char(0)).append(char(i));
    SetPromptResponder(PromptResponder());
    // The addresses repeat every 125 points, so each register of the frame is decoded for 10000 /
    // 125 = 80 points and no point lies outside it.
    TimeOnTable("parse test, 10,000 points in range", [] { return NewMaster(POINTS, FRAME_REGISTERS); },
                [&objPdu](CDlgDeviceDataMB &objTable) {
                    if (objTable.slParseRawFrame(0, objPdu) != "OK")
                        std::printf("parse test failed\n");
                    // Counts the cells that no longer show the "--" placeholder. This runs inside
                    // the timed step, so reading 10,000 cells is part of the figure.
                    int nFilled = 0;
                    for (int nRow = 0; nRow < objTable.Table()->rowCount(); ++nRow)
                        nFilled += objTable.Table()->item(nRow, MB_COL_VALUE)->text() != "--" ? 1 : 0;
                    if (nFilled != POINTS)
                        std::printf("parse test filled only %d values\n", nFilled);
                }, PointCheck());

    return 0;
}
