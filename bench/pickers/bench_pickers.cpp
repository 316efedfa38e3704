// The pickers at the sizes users reach: ticking and unticking a whole
// column of 10,000 data points (also against a maximum of 100), opening the
// multi-selection dialog on 60,000 selected points across 100 devices and
// stepping through those devices, and one paint of the month calendar per
// mouse move. Prints figures only.

#include "comm/runtimerecords.h"
#include "devcfg/dlgmultidatasel.h"
#include "model/projectstore.h"
#include "widgets/kvtablewidget.h"
#include "widgets/shadowcalendar.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <cstdio>
#include <functional>

namespace {

// The column whose header the benchmarks double-click to tick or untick all rows.
constexpr int SELECT_COLUMN = 2;

// Runs the body once, so short work has to be repeated inside it and divided by the caller.
double Millis(const std::function<void()> &fnBody)
{
    QElapsedTimer objTimer;
    objTimer.start();
    fnBody();
    return double(objTimer.nsecsElapsed()) / 1e6;
}

// Adds the devices to the project as it stands and returns their ids in the order added. Callers
// clear the project first, or devices from the benchmark before would still be there.
QList<quint32> AddDevices(int nDevices, int nPointsEach)
{
    QList<quint32> lstIDs;
    for (int d = 0; d < nDevices; ++d) {
        quint32 nID = 0;
        AddHostDeviceCfg(QString("Device %1").arg(d + 1), nID);
        QList<DEVICE_DATA_PARA_S> lstData;
        for (int i = 0; i < nPointsEach; ++i) {
            DEVICE_DATA_PARA_S stData;
            SetDataCfgDefaults(stData);
            stData.Name = QString("Point %1").arg(i + 1);
            lstData.append(stData);
        }
        // All points of a device go in with one call, under the id that AddHostDeviceCfg filled
        // in.
        InsertDeviceDataCfgs(nID, lstData, 0);
        lstIDs << nID;
    }
    return lstIDs;
}

void BenchTickAll()
{
    ClearProjectCfg();
    AddDevices(1, 10000);
    // The first maximum is above the 10,000 rows and does not limit the ticking, the second is far
    // below. Each gets a new dialog with nothing selected.
    for (int nMax : {60000, 100}) {
        CDlgMultiDataSel objDlg(7, nMax, QList<KV_DEV_DATA_S>(), false);
        objDlg.show();
        QApplication::processEvents();
        CKvTableWidget *pTable = objDlg.DataTable();
        // Calls the slot directly in place of a double click. The same call comes again for the
        // unticking, so the two have to stay in this order.
        const double fTick = Millis([&]() { pTable->slTblColumHeaderDoubleClicked(SELECT_COLUMN); });
        QList<KV_DEV_DATA_S> lstSel;
        // Read between the two calls, while the ticks are set, and outside both timings.
        objDlg.GetSelDevDatas(lstSel);
        const double fUntick = Millis([&]() { pTable->slTblColumHeaderDoubleClicked(SELECT_COLUMN); });
        std::printf("tick-all 10000 rows, maximum %5d: tick %8.1f ms (%d selected), untick %8.1f ms\n", nMax,
                    fTick, int(lstSel.size()), fUntick);
    }
}

void BenchLargeSelection()
{
    ClearProjectCfg();
    const QList<quint32> lstDevices = AddDevices(100, 600);
    QList<KV_DEV_DATA_S> lstGiven;
    for (quint32 nDeviceID : lstDevices) {
        QList<DEVICE_DATA_PARA_S> lstData;
        // Reads the points back because AddDevices returns device ids only, and the selection
        // needs the id of each point.
        GetDeviceDataCfgs(nDeviceID, lstData);
        for (const DEVICE_DATA_PARA_S &stData : qAsConst(lstData))
            lstGiven.append(KV_DEV_DATA_S{nDeviceID, stData.ID});
    }
    // A pointer, because the dialog is made inside the timed lambda and is still needed after it.
    CDlgMultiDataSel *pDlg = nullptr;
    const double fOpen = Millis([&]() { pDlg = new CDlgMultiDataSel(7, 60000, lstGiven, false); });
    pDlg->show();
    QApplication::processEvents();
    // Goes from row 1 to the last, which is 99 switches and hence the divisor. Slots connected
    // directly run inside the emit, so their work is timed.
    const double fSwitch = Millis([&]() {
                               for (int nRow = 1; nRow < lstDevices.size(); ++nRow)
                                   emit pDlg->DeviceTable()->cellClicked(nRow, 1);
                           })
                           / (lstDevices.size() - 1);
    // Untick one point on the last device and tick it again.
    const double fToggle = Millis([&]() {
        // Acts on the whole column of the device switched to last. 100 pairs make the 200 calls
        // divided by, and whole pairs let each toggle be followed by its opposite before the
        // selection is read.
        for (int i = 0; i < 100; ++i) {
            pDlg->DataTable()->slTblColumHeaderDoubleClicked(SELECT_COLUMN);
            pDlg->DataTable()->slTblColumHeaderDoubleClicked(SELECT_COLUMN);
        }
    }) / 200;
    QList<KV_DEV_DATA_S> lstSel;
    const double fRead = Millis([&]() { pDlg->GetSelDevDatas(lstSel); });
    std::printf("60000 points on 100 devices: open %.1f ms, switch device %.2f ms, "
                "whole-device toggle (600 rows) %.2f ms, read %.2f ms (%d selected)\n",
                fOpen, fSwitch, fToggle, fRead, int(lstSel.size()));
    delete pDlg;
}

void BenchCalendarPaint()
{
    ShadowCalendar objCalendar;
    objCalendar.resize(370, 355);
    objCalendar.show();
    QApplication::processEvents();
    constexpr int MOVES = 2000;
    const double fMillis = Millis([&]() {
        for (int i = 0; i < MOVES; ++i) {
            // Jumps about the calendar instead of creeping along, and stays inside its 370 x 355:
            // x from 20 to 349, y from 60 to 339. Step 50 gives 40, 150.
            const QPoint ptLocal(20 + (i * 7) % 330, 60 + (i * 13) % 280);
            // Moves the real cursor as well, so code that asks for the cursor position gets the
            // same point as the event.
            QCursor::setPos(objCalendar.mapToGlobal(ptLocal));
            QMouseEvent objMove(QEvent::MouseMove, ptLocal, objCalendar.mapToGlobal(ptLocal), Qt::NoButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&objCalendar, &objMove);
            // Paints at once. update() would merge the requests, and there would be no paint for
            // each move.
            objCalendar.repaint();
        }
    });
    std::printf("calendar 370x355: %.1f us per mouse move with its paint\n", fMillis * 1000.0 / MOVES);
}

} // namespace

int main(int argc, char **argv)
{
    // The calendar and the dialogs are shown, so without a display they need a platform that draws
    // off screen. It must be set before the QApplication exists.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    BenchTickAll();
    BenchLargeSelection();
    BenchCalendarPaint();
    return 0;
}
