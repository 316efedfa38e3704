// A register map of 10,000 data points imported into a simulated slave as a
// user does it: the file read and split, the preview planned and shown,
// Import pressed, the points stored, their initial values handed to the
// slave and the table showing every row. Also the export of the same
// points, and the reading of the file alone beside Python's csv module
// reading it (the peer's figure and the ratio). Then the files the import
// refuses (32 MB of short lines, in UTF-8 and in UTF-16, one line of 32 MB,
// 32 MB of bytes that are no text, a file past 32 MB) and a map with a cell
// of 10 MB: the time from the file chosen to the refusal shown (or the
// preview), and the process's peak resident size meanwhile. Medians of
// interleaved rounds. Prints figures only; run it pinned as well
// (taskset -c 6,7 bench_regmap).

#include "../benchdeviceruntime.h"
#include "../benchpeak.h"
#include "../benchtimings.h"
#include "app/prompt.h"
#include "app/syspara.h"
#include "devcfg/dlgdevicedatamb.h"
#include "devcfg/dlgimportregmap.h"
#include "devcfg/regmapexport.h"
#include "devcfg/regmapimport.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "model/projectstore.h"
#include "widgets/kvtablewidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

constexpr int MAP_POINTS = 10000;
constexpr int ROUNDS = 5;

// A map of every common type, a few thousand registers apart per area.
QByteArray MapFile()
{
    static const char *const Types[] = {"uint16", "int16", "float32", "int32", "uint32", "float64"};
    static const int Sizes[] = {1, 1, 2, 2, 2, 4};
    static const char *const Orders[] = {"AB", "BA", "CDAB", "ABCD", "DCBA", "GHEFCDAB"};
    QByteArray baMap = "Name,Area,Address,Data Type,Byte Order,Scale,Unit,Initial Value,Description\r\n";
    int nAddr = 0;
    for (int i = 0; i < MAP_POINTS; ++i) {
        const int nType = i % 6;
        baMap += QString("Point %1,Holding Register,%2,%3,%4,%5,kPa,%6,\"Sensor %1, line %7\"\r\n")
                     .arg(i)
                     .arg(nAddr)
                     .arg(Types[nType], Orders[nType])
                     .arg(nType < 2 ? "0.1" : "1")
                     .arg(i % 100)
                     .arg(i / 100)
                     .toUtf8();
        nAddr += Sizes[nType];
    }
    return baMap;
}

// Files the import refuses whole, and one whose preview refuses a line.
struct HEAVY_FILE_S
{
    const char *pszName;
    QByteArray baFile;
};

QByteArray Utf16Le(const QByteArray &baAscii)
{
    QByteArray baOut;
    baOut.reserve(2 * baAscii.size() + 2);
    baOut.append("\xFF\xFE");
    for (const char ch : baAscii)
        baOut.append(ch).append('\0');
    return baOut;
}

std::vector<HEAVY_FILE_S> HeavyFiles()
{
    constexpr int LIMIT = 32 * 1024 * 1024;
    QByteArray baShort = "Name,Area,Address\n";
    baShort.reserve(LIMIT);
    while (baShort.size() < LIMIT - 8)
        baShort += "P,HR,1\n";
    QByteArray baShortUtf16 = Utf16Le(baShort.left(LIMIT / 2 - 16));
    QByteArray baOneLine = "Name,Area,Address" + QByteArray(LIMIT - 32, ',') + "\n";
    QByteArray baNoText(LIMIT - 1, '\0');
    quint32 nSeed = 12345;
    for (char &ch : baNoText) {
        nSeed = nSeed * 1103515245u + 12345u;
        ch = char(nSeed >> 24);
    }
    QByteArray baTooLarge = baShort + QByteArray(64, '\n');
    QByteArray baBigCell = "Name,Area,Address,Unit\nBig,HR,0," + QByteArray(10 * 1024 * 1024, 'u') + "\nSmall,HR,1,m\n";
    return {{"32 MB of short lines", baShort},
            {"16 MB of short lines in UTF-16", baShortUtf16},
            {"one line of 32 MB", baOneLine},
            {"32 MB that is no text", baNoText},
            {"past 32 MB", baTooLarge},
            {"a cell of 10 MB (previewed)", baBigCell}};
}

double Ms(const QElapsedTimer &objTimer)
{
    return double(objTimer.nsecsElapsed()) / 1e6;
}

// Milliseconds Python's csv module takes to read the file (timed inside
// Python, best of the rounds); negative without python3.
double PythonCsvMs(const QString &strPath)
{
    QProcess objPython;
    objPython.start("/usr/bin/python3",
                    {"-c",
                     "import csv, sys, time\n"
                     "best = 1e9\n"
                     "for _ in range(int(sys.argv[2])):\n"
                     "    t = time.perf_counter()\n"
                     "    with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                     "        rows = list(csv.reader(f))\n"
                     "    best = min(best, time.perf_counter() - t)\n"
                     "print(best * 1000)\n",
                     strPath, QString::number(ROUNDS)});
    if (!objPython.waitForFinished(60000) || objPython.exitCode() != 0)
        return -1.0;
    return objPython.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    BenchDeviceRuntime objRuntime;

    QTemporaryDir objDir;
    const QString strPath = objDir.filePath("map.csv");
    QFile objFile(strPath);
    const QByteArray baMap = MapFile();
    if (!objFile.open(QIODevice::WriteOnly) || objFile.write(baMap) != baMap.size())
        return 1;
    objFile.close();

    QList<quint32> lstNew;
    AddDeviceCfgs({"NET3"}, lstNew, DEV_TYPE_MB_SLAVE, 1, 1);
    const quint32 nSlave = lstNew.value(0);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.UpdateUserRights();
    objTable.resize(1400, 800);
    objTable.show();
    objTable.SetCurrDevice(nSlave);
    QApplication::processEvents();

    // The heavy files first, into the slave with no points, each chosen as a
    // user does; the preview, if any, cancelled.
    std::vector<HEAVY_FILE_S> vecHeavy = HeavyFiles();
    std::vector<std::vector<double>> vecHeavyMs(vecHeavy.size()), vecHeavyCpu(vecHeavy.size()),
        vecHeavyPeak(vecHeavy.size());
    std::vector<int> vecPreviewed(vecHeavy.size(), 0);
    int nHeavy = 0;
    SetPromptResponder([&](const PROMPT_REQUEST_S &stRequest, PROMPT_ANSWER_S &stAnswer) {
        if (stRequest.enKind == PROMPT_OPEN_FILE) {
            stAnswer.strPath = objDir.filePath(QString("heavy-%1.csv").arg(nHeavy));
            return true;
        }
        if (stRequest.enKind == PROMPT_DIALOG) {
            vecPreviewed[size_t(nHeavy)] = 1;
            stAnswer.nCode = QDialog::Rejected;
            return true;
        }
        return false;
    });
    // Written, then let go: the process holds no file while it reads one.
    for (size_t i = 0; i < vecHeavy.size(); ++i) {
        QFile objHeavy(objDir.filePath(QString("heavy-%1.csv").arg(i)));
        if (!objHeavy.open(QIODevice::WriteOnly) || objHeavy.write(vecHeavy[i].baFile) != vecHeavy[i].baFile.size())
            return 1;
        vecHeavy[i].baFile = QByteArray();
    }
    const double fResidentBefore = StatusMiB("VmRSS:");
    for (int nRound = 0; nRound < ROUNDS; ++nRound) {
        for (size_t i = 0; i < vecHeavy.size(); ++i) {
            nHeavy = int(i);
            const PEAK_FIGURE_S stFigure = MeasurePeak([&] { objTable.slImportRegMap(); });
            QApplication::processEvents();
            vecHeavyMs[i].push_back(stFigure.fMs);
            vecHeavyCpu[i].push_back(stFigure.fCpuMs);
            vecHeavyPeak[i].push_back(stFigure.fPeakMiB);
        }
    }
    SetPromptResponder({});

    // The user's answers: the file, then Import in the preview.
    double fPreviewMs = 0.0;
    QElapsedTimer objTimer;
    SetPromptResponder([&](const PROMPT_REQUEST_S &stRequest, PROMPT_ANSWER_S &stAnswer) {
        if (stRequest.enKind == PROMPT_OPEN_FILE) {
            stAnswer.strPath = strPath;
            return true;
        }
        if (stRequest.enKind == PROMPT_DIALOG) {
            // The preview was built and planned before it was asked to run.
            fPreviewMs = Ms(objTimer);
            if (auto *pReplace = stRequest.pDialog->findChild<QAbstractButton *>("replaceButton"))
                pReplace->click();
            stAnswer.nCode = QDialog::Accepted;
            return true;
        }
        return false;
    });

    std::vector<double> vecImport, vecPreview, vecRead, vecExport;
    int nRows = 0;
    for (int nRound = 0; nRound < ROUNDS; ++nRound) {
        objTimer.start();
        objTable.slImportRegMap();
        // Every row is in the table when the action returns.
        nRows = objTable.Table()->rowCount();
        vecImport.push_back(Ms(objTimer));
        vecPreview.push_back(fPreviewMs);

        objTimer.restart();
        CRegMapImport objMap;
        objMap.ReadBytes(baMap);
        vecRead.push_back(Ms(objTimer));

        QList<DEVICE_DATA_PARA_S> lstPoints;
        GetDeviceDataCfgs(nSlave, lstPoints);
        objTimer.restart();
        const QByteArray baOut = RegMapFileBytes(RegMapExportText(DEV_TYPE_MB_SLAVE, 0, lstPoints));
        vecExport.push_back(Ms(objTimer));
        if (baOut.isEmpty())
            return 1;
    }
    SetPromptResponder({});

    std::printf("Register map of %d points into a simulated slave (%d rows in the table after each import)\n",
                MAP_POINTS, nRows);
    PrintTimings("  import: file to every row shown", SummariseTimings(vecImport), 44);
    PrintTimings("    of which read, planned and previewed", SummariseTimings(vecPreview), 44);
    PrintTimings("  export of the points to CSV text", SummariseTimings(vecExport), 44);
    const BenchTimings stRead = SummariseTimings(vecRead);
    PrintTimings("  the file decoded and split (ours)", stRead, 44);
    const double fPython = PythonCsvMs(strPath);
    if (fPython > 0)
        std::printf("  %-42s best %8.2f ms  (ours best %.2f ms, ratio %.2f)\n", "the file read by Python's csv module",
                    fPython, stRead.fMin, stRead.fMin / fPython);
    else
        std::printf("  Python's csv module: python3 not found\n");

    std::printf("Files the import refuses: file chosen to refusal shown (the preview for the last), and the\n"
                "process's peak resident size meanwhile (%.0f MiB resident before)\n",
                fResidentBefore);
    for (size_t i = 0; i < vecHeavy.size(); ++i) {
        const BenchTimings stMs = SummariseTimings(vecHeavyMs[i]);
        const BenchTimings stCpu = SummariseTimings(vecHeavyCpu[i]);
        const BenchTimings stPeak = SummariseTimings(vecHeavyPeak[i]);
        std::printf("  %-30s %s median %7.1f ms (CPU %7.1f ms)  max %7.1f ms   peak median %6.1f MiB  max %6.1f MiB\n",
                    vecHeavy[i].pszName, vecPreviewed[i] ? "previewed" : "refused  ", stMs.fMedian, stCpu.fMedian,
                    stMs.fMax, stPeak.fMedian, stPeak.fMax);
    }
    return 0;
}
