// Figures of the main window: building it with stand-in pages (alone, and
// up to its first paint), and queueing 100 toasts, which must cost the
// caller next to nothing however long they take to show.

#include "app/msgbox.h"
#include "app/platform/applook.h"
#include "app/platform/snackbar.h"
#include "bench/benchtimings.h"
#include "mainwin/wtmainwidget.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The toast lines in main write the same 44 out in their format strings, so a new width has to be
// set there too or the columns part.
constexpr int NAME_WIDTH = 44;
constexpr int ROUNDS = 20;
constexpr int TOASTS = 100;

} // namespace

int main(int argc, char *argv[])
{
    // Done before QApplication is built, because its constructor picks the platform plugin from
    // this variable. A value set by the caller is kept, so the figures can also be taken on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    InstallFontSubstitutes();
    ApplyApplicationFont();
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    std::vector<double> lstBuild;
    std::vector<double> lstFirstPaint;
    for (int i = 0; i < ROUNDS; ++i) {
        QElapsedTimer objTimer;
        objTimer.start();
        auto *pWindow = new CWTMainWidget;
        // The clock is read but not restarted, so the first-paint figure taken below includes this
        // construction time.
        lstBuild.push_back(objTimer.nsecsElapsed() / 1e6);
        pWindow->resize(1230, 760);
        pWindow->show();
        // grab() renders the window into a pixmap before it returns, so the paint is timed without
        // waiting for the event loop to deliver one.
        pWindow->grab();
        lstFirstPaint.push_back(objTimer.nsecsElapsed() / 1e6);
        // Both readings are taken by now, so neither the teardown nor the events handled after it
        // count in a figure.
        delete pWindow;
        QApplication::processEvents();
    }
    std::printf("Main window with stand-in pages, %d rounds\n", ROUNDS);
    PrintTimings("construction", SummariseTimings(lstBuild), NAME_WIDTH);
    PrintTimings("construction, show and first paint", SummariseTimings(lstFirstPaint), NAME_WIDTH);

    CWTMainWidget objWindow;
    objWindow.resize(1230, 760);
    objWindow.show();
    QApplication::processEvents();
    std::vector<double> lstToastUs;
    QElapsedTimer objTotal;
    objTotal.start();
    // The loop itself runs no event processing between calls. Each reading includes formatting the
    // text, and the total also holds the loop's own bookkeeping.
    for (int i = 0; i < TOASTS; ++i) {
        QElapsedTimer objTimer;
        objTimer.start();
        ShowToast(QString("Notice %1 of %2").arg(i + 1).arg(TOASTS));
        lstToastUs.push_back(objTimer.nsecsElapsed() / 1e3);
    }
    const double fTotalMs = objTotal.nsecsElapsed() / 1e6;
    std::sort(lstToastUs.begin(), lstToastUs.end());
    std::printf("\n%d queued toasts\n", TOASTS);
    std::printf("%-44s %8.2f ms\n", "caller time for all", fTotalMs);
    // The list is sorted, so front and back are the extremes. With 100 values the median shown is
    // index 50, the upper of the two middle ones.
    std::printf("%-44s min %8.1f us  median %8.1f us  max %8.1f us\n", "one ShowToast call", lstToastUs.front(),
                lstToastUs[lstToastUs.size() / 2], lstToastUs.back());
    // Prints -1 when there is no snackbar object, which keeps that case apart from an empty queue.
    std::printf("%-44s %8d\n", "notices waiting after the calls", g_pSnackbar ? g_pSnackbar->pendingCount() : -1);
    return 0;
}
