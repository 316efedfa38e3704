// The channel tools under load. The frame log takes 5,000 frame events per
// second over 3 channels, delivered queued from another thread as the port
// threads do, for the given span (default 60 s of traffic, replayed as fast
// as the window takes it): time per 100 ms tick, memory, and the saved
// file's line count against the events. The channel manager lists 999
// network channels and takes 1,000 state reports; link statistics count
// the frame load. Prints figures only.
//
// Usage: bench_channeltools [seconds of traffic, default 60]

#include "app/prompt.h"
#include "comm/portmgr.h"
#include "mainwin/dlglinkcount.h"
#include "mainwin/dlglinkframe.h"
#include "mainwin/dlglinkmgr.h"
#include "model/portparastore.h"
#include "widgets/kvtablewidget.h"

#include <QAction>
#include <QPushButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Drives three channel dialogs with signals emitted through the port manager from a producer
// thread, while the GUI thread runs the event loop and takes the time. Two semaphores pace the
// exchange: the GUI thread releases a burst, then processes events until the burst is reported
// done and its queue is drained. Each bench function sets up its own dialog and joins its producer
// before the captured locals go away. Application and meta types must be in place first, and the
// port manager is deleted last.
constexpr int EVENTS_PER_SECOND = 5000;
constexpr int TICKS_PER_SECOND = 10;
constexpr int EVENTS_PER_TICK = EVENTS_PER_SECOND / TICKS_PER_SECOND;
constexpr int NET_CHANNELS = 999;
constexpr int STATE_REPORTS = 1000;

// Reads one figure from the process status, taking the first word after the key: "VmRSS:   5120
// kB" gives 5120. An unreadable file or an absent key gives -1, so it can't be mistaken for a real
// size.
long StatusKb(const char *pKey)
{
    QFile objFile("/proc/self/status");
    if (!objFile.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &objLine : objFile.readAll().split('\n')) {
        if (objLine.startsWith(pKey))
            return objLine.mid(int(qstrlen(pKey))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Runs fnBurst in its own thread once per release of the start semaphore
// and releases the done semaphore after each burst.
class BurstThread : public QThread
{
public:
    // The callback runs in the new thread, so whatever it captures by reference must stay alive
    // until wait() has returned. The thread ends after nBursts bursts; with fewer releases of
    // objStart it stays blocked and wait() never returns.
    BurstThread(int nBursts, std::function<void(int)> fnBurst) : m_nBursts(nBursts), m_fnBurst(std::move(fnBurst)) {}
    QSemaphore objStart;
    QSemaphore objDone;

protected:
    void run() override
    {
        for (int i = 0; i < m_nBursts; ++i) {
            objStart.acquire();
            m_fnBurst(i);
            objDone.release();
        }
    }

private:
    int m_nBursts;
    std::function<void(int)> m_fnBurst;
};

// Lets the GUI thread take every queued event of the burst.
void WaitBurst(BurstThread &objThread)
{
    // Waits at most 1 ms at a time, so events are handled while the burst is still being emitted
    // and the queue doesn't have to hold all of it.
    while (!objThread.objDone.tryAcquire(1, 1))
        QCoreApplication::processEvents();
    // The signals were emitted before objDone was released, so the rest of the burst is already
    // queued here and this last pass picks it up.
    QCoreApplication::processEvents();
}

void BenchFrameLog(int nSeconds)
{
    QTemporaryDir objDir;
    // Answers the prompts in place of a user, with the temporary directory as the path. The lambda
    // refers to objDir, which is why the responder is replaced again before this function ends.
    SetPromptResponder([&](const PROMPT_REQUEST_S &, PROMPT_ANSWER_S &stAnswer) {
        stAnswer.strPath = objDir.path();
        return true;
    });
    for (int i = 0; i < 3; ++i) {
        NET_LINK_PARA_S stPara;
        GetNetLinkCfg(QString("NET%1").arg(i + 1, 3, 10, QChar('0')), stPara);
        // The middle channel gets a different mode from the outer two, and the ports are 1502,
        // 1503 and 1504, so no two channels share one.
        stPara.TransMode = quint16(i == 1 ? 0 : 2);
        stPara.LocalPortID = quint16(1502 + i);
        SetNetLinkCfg(stPara);
    }
    CDlgLinkFrame objDlg;
    objDlg.resize(900, 400);
    objDlg.show();
    objDlg.SaveAction()->trigger();
    // Fetched while saving is on, because the file is opened again by this path after the dialog
    // has stopped.
    const QString strPath = objDlg.LogFilePath();

    const QStringList objChannels{"NET001", "NET002", "NET003"};
    const QByteArray objRequest = QByteArray::fromHex("00010000000601030000000a");
    const QByteArray objReply = QByteArray::fromHex("000100000017011414000a0014001e00280032003c00460050005a0064");
    const int nTicks = nSeconds * TICKS_PER_SECOND;
    BurstThread objProducer(nTicks, [&](int) {
        CPortMgr *pMgr = CPortMgr::GetInstance();
        const qint64 nNow = QDateTime::currentMSecsSinceEpoch();
        // Events go round the three channels, and request and reply swap after each round: 0 to 2
        // are requests for NET001 to NET003, 3 to 5 their replies. The pattern starts afresh with
        // each burst.
        for (int i = 0; i < EVENTS_PER_TICK; ++i)
            emit pMgr->siRecvDataRaw(objChannels.at(i % 3), 1, LINK_PROC_ERR_EN(1 + (i / 3) % 2), nNow,
                                     (i / 3) % 2 == 0 ? objRequest : objReply);
    });
    objProducer.start();

    const long nRssStart = StatusKb("VmRSS:");
    QVector<double> objTickMs;
    // Space for all ticks is taken up front, so the list doesn't reallocate during the run.
    objTickMs.reserve(nTicks);
    QElapsedTimer objTimer;
    for (int nTick = 0; nTick < nTicks; ++nTick) {
        objTimer.start();
        objProducer.objStart.release();
        WaitBurst(objProducer);
        // Called directly inside the timed span, so a tick's figure includes this step as well as
        // taking the events.
        objDlg.slTimerSaveCheck();
        objTickMs << double(objTimer.nsecsElapsed()) / 1e6;
    }
    objProducer.wait();
    const long nRssEnd = StatusKb("VmRSS:");
    // The second trigger of the same action comes before the file is read, so the line count is
    // taken after saving has been switched off.
    objDlg.SaveAction()->trigger();
    SetPromptResponder({});

    QFile objFile(strPath);
    objFile.open(QIODevice::ReadOnly);
    const QByteArray objSaved = objFile.readAll();
    const int nLines = objSaved.count("\r\n");
    // Sorted for the percentiles. With 600 ticks the median is index 300 and the 99th percentile
    // index 594; the caller passes at least one second, so there are never fewer than 10 entries.
    std::sort(objTickMs.begin(), objTickMs.end());
    double fSum = 0;
    for (double fMs : qAsConst(objTickMs))
        fSum += fMs;
    std::printf("frame log: %d events over %d s of traffic (%d per 100 ms tick, 3 channels)\n",
                nTicks * EVENTS_PER_TICK, nSeconds, EVENTS_PER_TICK);
    std::printf("  time per tick: mean %.2f ms, median %.2f ms, 99th %.2f ms, max %.2f ms (budget 100 ms)\n",
                fSum / objTickMs.size(), objTickMs.at(objTickMs.size() / 2),
                objTickMs.at(int(objTickMs.size() * 0.99)), objTickMs.last());
    std::printf("  memory: RSS %ld kB at start, %ld kB at end, peak %ld kB\n", nRssStart, nRssEnd,
                StatusKb("VmHWM:"));
    std::printf("  file: %d lines for %d events (%s), %lld bytes\n", nLines, nTicks * EVENTS_PER_TICK,
                nLines == nTicks * EVENTS_PER_TICK ? "equal" : "DIFFERENT", qint64(objSaved.size()));
    // The channels are removed again, since the next bench stores its own under the same names.
    for (const QString &strName : objChannels)
        DeleteNetLinkCfg(strName);
}

void BenchLinkMgr()
{
    for (int i = 1; i <= NET_CHANNELS; ++i) {
        NET_LINK_PARA_S stPara;
        GetNetLinkCfg(QString::asprintf("NET%03d", i), stPara);
        SetNetLinkCfg(stPara);
    }
    QElapsedTimer objTimer;
    // Started before the dialog is constructed, so the listing time covers construction, show, the
    // switch to network channels and the events that follow.
    objTimer.start();
    CDlgLinkMgr objDlg;
    objDlg.show();
    objDlg.NetAction()->trigger();
    QCoreApplication::processEvents();
    std::printf("channel manager: %d network channels listed in %.1f ms (%d rows)\n", NET_CHANNELS,
                double(objTimer.nsecsElapsed()) / 1e6, objDlg.Table()->rowCount());

    BurstThread objReporter(1, [](int) {
        CPortMgr *pMgr = CPortMgr::GetInstance();
        for (int i = 0; i < STATE_REPORTS; ++i)
            emit pMgr->siPortState(QString::asprintf("NET%03d", 1 + (i * 37) % NET_CHANNELS), quint16(i % 4), 0);
    });
    objReporter.start();
    // Restarted after the thread is started but before the burst is released, so the burst and its
    // handling are timed.
    objTimer.start();
    objReporter.objStart.release();
    WaitBurst(objReporter);
    objReporter.wait();
    const double fMs = double(objTimer.nsecsElapsed()) / 1e6;
    // 1,000 reports are one second of load, so milliseconds / 10 is the share in percent: 50 ms
    // gives 5 %.
    std::printf("  %d state reports taken in %.1f ms: %.0f reports/s possible (load 1,000/s uses %.1f%% of the GUI thread)\n",
                STATE_REPORTS, fMs, STATE_REPORTS / (fMs / 1000.0), fMs / 10.0);
    for (int i = 1; i <= NET_CHANNELS; ++i)
        DeleteNetLinkCfg(QString::asprintf("NET%03d", i));
}

// Link statistics counting the same load with Auto-Refresh on: each event
// refreshes its channel's row.
void BenchLinkCount()
{
    CDlgLinkCount objDlg;
    objDlg.show();
    objDlg.StartButton()->click();
    // 20,000 events, four seconds of the load, sent as a single burst.
    const int nEvents = EVENTS_PER_SECOND * 4;
    BurstThread objProducer(1, [&](int) {
        CPortMgr *pMgr = CPortMgr::GetInstance();
        for (int i = 0; i < nEvents; ++i)
            emit pMgr->siRecvDataRaw(QString::asprintf("NET%03d", 1 + i % 3), 1, LINK_PROC_ERR_EN(1 + i % 2), 0,
                                     QByteArray());
    });
    objProducer.start();
    QElapsedTimer objTimer;
    objTimer.start();
    objProducer.objStart.release();
    WaitBurst(objProducer);
    objProducer.wait();
    const double fMs = double(objTimer.nsecsElapsed()) / 1e6;
    // Four seconds are 4,000 ms, so the share in percent is milliseconds / 40: 200 ms gives 5 %.
    std::printf("link statistics: %d events counted in %.1f ms: %.0f events/s possible (load 5,000/s uses %.1f%% "
                "of the GUI thread)\n",
                nEvents, fMs, nEvents / (fMs / 1000.0), fMs / 40.0);
}

} // namespace

int main(int argc, char *argv[])
{
    // A platform set in the environment is kept, so the dialogs can also be run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    // Signals queued between threads need their argument types registered, so this precedes the
    // first burst.
    RegisterRuntimeMetaTypes();
    // Text that is no number converts to 0 and is raised to 1, which keeps the tick list from
    // being empty.
    const int nSeconds = argc > 1 ? qMax(1, QString(argv[1]).toInt()) : 60;
    BenchFrameLog(nSeconds);
    BenchLinkMgr();
    BenchLinkCount();
    // The dialogs were locals of the bench functions and are gone by now, while the application
    // object still exists.
    CPortMgr::DeleteInstance();
    return 0;
}
