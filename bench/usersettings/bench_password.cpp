// The cost of one password check as the user dialog makes it: one
// verification of a stored administrator password, and the administrator
// login when a master password is also set (the master is tried first, so a
// login with the administrator password verifies twice). The peer figure is
// Python's hashlib doing the same derivation in a process of its own.
//
// Usage: bench_password [runs per figure, default 5]

#include "app/passwordhash.h"
#include "app/syspara.h"
#include "mainwin/dlgusermgr.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Median milliseconds of nRuns calls.
double MedianMs(int nRuns, const std::function<void()> &fnBody)
{
    std::vector<double> vecMs;
    for (int i = 0; i < nRuns; ++i) {
        QElapsedTimer objTimer;
        objTimer.start();
        fnBody();
        vecMs.push_back(double(objTimer.nsecsElapsed()) / 1e6);
    }
    std::sort(vecMs.begin(), vecMs.end());
    return vecMs[vecMs.size() / 2];
}

// Milliseconds of one derivation by python3's hashlib, timed inside Python;
// negative when python3 is not there.
double PeerMs(int nRuns)
{
    QProcess objPython;
    objPython.start("/usr/bin/python3",
                    {"-c",
                     "import hashlib, os, sys, time, statistics\n"
                     "n = int(sys.argv[1]); runs = int(sys.argv[2]); salt = os.urandom(16); t = []\n"
                     "for _ in range(runs):\n"
                     "    s = time.perf_counter(); hashlib.pbkdf2_hmac('sha256', b'benchpw', salt, n, 32)\n"
                     "    t.append((time.perf_counter() - s) * 1000)\n"
                     "print(statistics.median(t))\n",
                     QString::number(PASSWORD_HASH_ITERATIONS), QString::number(nRuns)});
    if (!objPython.waitForFinished(120000) || objPython.exitCode() != 0)
        return -1.0;
    return objPython.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication objApp(argc, argv);
    const int nRuns = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    const QString strStored = HashPassword("benchpw");
    volatile bool bSink = false;
    const double fVerifyMs = MedianMs(nRuns, [&] { bSink = VerifyPasswordHash(strStored, "benchpw"); });
    const double fHashMs = MedianMs(nRuns, [&] { bSink = !HashPassword("benchpw").isEmpty(); });

    SetAdminPassword("benchpw");
    SetMasterPassword("masterpw");
    const double fLoginMs = MedianMs(nRuns, [&] { bSink = CDlgUserMgr::CheckAdminPassword("benchpw"); });
    (void)bSink;

    std::printf("PBKDF2-SHA256, %d iterations, median of %d runs\n", PASSWORD_HASH_ITERATIONS, nRuns);
    std::printf("  verify one password:                     %7.1f ms\n", fVerifyMs);
    std::printf("  hash a new password:                     %7.1f ms\n", fHashMs);
    std::printf("  admin login with a master password set:  %7.1f ms\n", fLoginMs);
    const double fPeerMs = PeerMs(nRuns);
    if (fPeerMs > 0)
        std::printf("  peer (python3 hashlib), one derivation:  %7.1f ms   ratio %.2f\n", fPeerMs,
                    fVerifyMs / fPeerMs);
    else
        std::printf("  peer (python3 hashlib): not available\n");
    return 0;
}
