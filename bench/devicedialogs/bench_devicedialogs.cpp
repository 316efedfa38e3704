// The device dialogs at the pace users drive them: one edit of the
// simulation editor (corrections and the 1000-point example curve) per
// strategy, opening the editor, and the frame test window storing a list of
// 200 commands after each keystroke in a PDU. Prints figures only.

#include "devcfg/dlgselfdef.h"
#include "devcfg/dlgsimuldata.h"
#include "devcfg/selfdefrules.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "model/devicestore.h"
#include "model/projectstore.h"
#include "widgets/kvtablewidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <cstdio>
#include <functional>

namespace {

// Runs the body once and gives its wall time in milliseconds, with the fraction kept: 2,500,000 ns
// comes back as 2.5.
double Millis(const std::function<void()> &fnBody)
{
    QElapsedTimer objTimer;
    objTimer.start();
    fnBody();
    return double(objTimer.nsecsElapsed()) / 1e6;
}

// Builds one data point that differs between calls only in its strategy. The defaults go in first,
// so the values set after them stand whatever the defaults write.
DEVICE_DATA_PARA_S Point(quint16 nStrategy)
{
    DEVICE_DATA_PARA_S stData;
    SetDataCfgDefaults(stData);
    stData.VALUE.Stategy = nStrategy;
    stData.VALUE.Coef_a = "10";
    stData.VALUE.Coef_b = "1";
    stData.VALUE.Coef_c = "60";
    stData.VALUE.Coef_d = "2";
    stData.VALUE.datarry = QStringList{"1", "2", "3", "4"};
    stData.VALUE.MaxValue = 1000;
    stData.VALUE.MinValue = -1000;
    return stData;
}

void BenchSimulEdits()
{
    // Indexed by the strategy number, so the order must follow 0 to 6. A new strategy needs both a
    // name here and a higher loop bound.
    const char *pNames[] = {"fixed", "line", "parabola", "sine", "square", "preset", "bind"};
    for (quint16 nStrategy = 0; nStrategy <= 6; ++nStrategy) {
        const DEVICE_DATA_PARA_S stData = Point(nStrategy);
        double dOpen = 0;
        CDlgSimulData *pDlg = nullptr;
        // The dialog is created on the heap inside the timed body so that it outlives the lambda
        // and can take the edits below. stData is declared before it and lives until after the
        // delete.
        dOpen = Millis([&] { pDlg = new CDlgSimulData(&stData); });
        constexpr int EDITS = 50;
        // The loop is timed as a whole and divided by EDITS, which evens out the timer's own cost:
        // 100 ms for 50 edits prints as 2 ms.
        const double dEdits = Millis([&] {
            for (int k = 0; k < EDITS; ++k)
                pDlg->slTblInfoChanged(11, 1);
        });
        std::printf("simulation editor %-9s open %7.2f ms, one edit with example curve %6.3f ms\n", pNames[nStrategy],
                    dOpen, dEdits / EDITS);
        delete pDlg;
    }
}

void BenchFrameTestStore()
{
    // Starts from a cleared project, so that the device added next does not depend on what was
    // configured before.
    ClearProjectCfg();
    QList<quint32> lstNew;
    AddDeviceCfgs({"NET1"}, lstNew, DEV_TYPE_MB_MASTER, 1, 1);
    QList<SELF_CMD_PARA_S> lstCmds;
    for (quint32 k = 1; k <= 200; ++k)
        lstCmds.append({0, k, "03 00 00 00 0A", QString("Cmd %1").arg(k), 1000, 0});
    // first() needs a non-empty list, so AddDeviceCfgs must have put the new device's ID in it.
    SetDeviceSelfCmds(lstNew.first(), lstCmds);
    CDlgSelfDef objWnd;
    QLineEdit *pEdit = objWnd.PduEdit(0);
    constexpr int KEYS = 100;
    // QLineEdit signals a text change only when the text differs. Alternating the last byte
    // between 0B and 0A makes each call differ from the one before it.
    const double dKeys = Millis([&] {
        for (int k = 0; k < KEYS; ++k)
            pEdit->setText(k % 2 == 0 ? "03 00 00 00 0B" : "03 00 00 00 0A");
    });
    std::printf("frame test window, 200 commands: one PDU keystroke stored %6.3f ms\n", dKeys / KEYS);
    const double dParse = Millis([&] {
        for (int k = 0; k < 100000; ++k)
            PduTextToBytes("03/00/00/00/0A 10 20 30 40 50");
    });
    // Milliseconds for 100,000 calls, turned into microseconds for one: 250 ms gives 2.5 us.
    std::printf("PDU text to bytes: %6.3f us each\n", dParse * 1000.0 / 100000);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication objApp(argc, argv);
    RegisterRuntimeMetaTypes();
    // The window asks the device runtime for the loop state, so it runs.
    CDeviceMgrThread objThread;
    objThread.start();
    // Polls every 10 ms until the thread reports that it has started, so the agent is not fetched
    // before then.
    while (!objThread.bStarted)
        QThread::msleep(10);
    CDeviceAgent::GetInstance();
    BenchSimulEdits();
    BenchFrameTestStore();
    objThread.quit();
    // Gives the thread up to 5 seconds to end before the locals are destroyed, the thread object
    // ahead of the application.
    objThread.wait(5000);
    return 0;
}
