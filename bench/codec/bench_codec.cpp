// Throughput of the check sums (table CRC-16 against the bitwise form and
// against pymodbus's computeCRC from the same run) and of the value
// conversions in both directions. Prints figures only; nothing is asserted.
//
// Usage: bench_codec [seconds per figure, default 0.5]

#include "bench/benchrate.h"
#include "comm/dataconvt.h"
#include "comm/modbuscodec.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>
#include <functional>

namespace {

// Times check sums and value conversions by passing small lambdas through Rate, which applies the
// common time budget. For each frame size the table and bitwise CRC run over the same random
// bytes, and a Python child process times its own CRC on a frame of equal length. The conversion
// part describes sample points, reads each one's bytes into text and writes that text back. Rates
// come as calls per second and are scaled when printed.
double g_fSeconds = 0.5;
// Volatile, so the compiler has to keep the calls whose results are added here.
volatile quint32 g_nSink = 0;

double Rate(const std::function<void()> &fnBody)
{
    return CallRate(fnBody, g_fSeconds);
}

// pymodbus's computeCRC over a frame of nBytes, in calls per second; 0 when
// the interpreter or the module is missing.
double PeerCrcRate(int nBytes)
{
    // autorange picks a call count n and its time t. If t is below the budget, the script times a
    // longer run and scales it back to n calls, so n / t stays calls per second. Example: n = 1000
    // in 0.25 s with a budget of 0.5 s leads to a run of 2001 calls.
    const QString strScript = QString(
        "import timeit, os\n"
        "from pymodbus.utilities import computeCRC\n"
        "data = os.urandom(%1)\n"
        "n, t = timeit.Timer(lambda: computeCRC(data)).autorange()\n"
        "if t < %2:\n"
        "    t = timeit.Timer(lambda: computeCRC(data)).timeit(int(n * %2 / t) + 1) / (int(n * %2 / t) + 1) * n\n"
        "print(n / t)\n").arg(nBytes).arg(g_fSeconds);
    QProcess objPeer;
    objPeer.start("/usr/bin/python3", {"-c", strScript});
    // A process that doesn't start or takes more than 60 s also ends up as 0, which the caller
    // treats as no figure.
    if (!objPeer.waitForFinished(60000) || objPeer.exitCode() != 0)
        return 0.0;
    return objPeer.readAllStandardOutput().trimmed().toDouble();
}

// Describes a holding register point for the conversions. nSize counts 16-bit registers, so BitNum
// becomes 16 for size 1 and 64 for size 4. Gain and offset differ from 1 and 0, so that scaling
// has something to do.
DEVICE_DATA_PARA_S MakePoint(quint16 nPrtc, quint16 nShow, quint16 nSize, quint16 nPoints = 0)
{
    DEVICE_DATA_PARA_S stData;
    stData.Name = "bench";
    stData.PrtcTYPE = nPrtc;
    stData.ShowType = nShow;
    stData.Size = nSize;
    stData.BitNum = quint16(16 * nSize);
    stData.BLOCK = DATA_BLOCK_HOLDING_REGS;
    stData.Gain = 0.1;
    stData.Offset = 5;
    stData.PointNum = nPoints;
    stData.ByteOder = 1;
    stData.WordOder = 1;
    return stData;
}

} // namespace

int main(int argc, char *argv[])
{
    // QProcess needs an application object, so this comes before the first peer run.
    QCoreApplication objApp(argc, argv);
    if (argc > 1)
        g_fSeconds = QString(argv[1]).toDouble();

    std::printf("CRC-16 throughput (MB/s)\n");
    std::printf("%8s %12s %12s %8s %12s %12s\n", "bytes", "table", "bitwise", "ratio", "pymodbus", "ratio");
    for (int nBytes : {8, 256, 4096}) {
        QByteArray objFrame(nBytes, '\0');
        for (char &c : objFrame)
            c = char(QRandomGenerator::global()->bounded(256));
        // Taken after the frame is filled; the frame must not change while the pointer is in use,
        // as QByteArray may then move its data.
        const auto *pData = reinterpret_cast<const quint8 *>(objFrame.constData());
        const double fTable = Rate([&] { g_nSink += ModbusCRC16(objFrame); });
        const double fBitwise = Rate([&] { g_nSink += ModbusCRC16Bitwise(pData, unsigned(nBytes)); });
        const double fPeer = PeerCrcRate(nBytes);
        // Megabytes per call: 1,000,000 calls/s on 256 bytes is 256 MB/s.
        const double fMB = nBytes / 1e6;
        // The frames are equally long, so the ratio of call rates is also the ratio of
        // throughputs. A peer rate of 0 prints as ratio 0 and is not divided by.
        std::printf("%8d %12.1f %12.1f %8.1f %12.2f %12.1f\n", nBytes, fTable * fMB, fBitwise * fMB, fTable / fBitwise,
                    fPeer * fMB, fPeer > 0 ? fTable / fPeer : 0.0);
    }
    {
        const QByteArray objFrame(256, '\x5A');
        std::printf("LRC over 256 bytes: %.1f MB/s\n\n", Rate([&] { g_nSink += ModbusLRC(objFrame); }) * 256 / 1e6);
    }

    // One sample point with its raw bytes, two for each register of the point's size.
    struct Case
    {
        const char *szName;
        DEVICE_DATA_PARA_S stPoint;
        QByteArray objBytes;
    };
    const Case aCases[] = {
        {"INT16 DEC", MakePoint(PRTC_TYPE_INT, SHOW_TYPE_DEC, 1), QByteArray::fromHex("FFF0")},
        {"UINT32 Float", MakePoint(PRTC_TYPE_UINT, SHOW_TYPE_FLOAT, 2, 2), QByteArray::fromHex("12345678")},
        {"Float32", MakePoint(PRTC_TYPE_FLOAT, SHOW_TYPE_FLOAT, 2, 3), QByteArray::fromHex("0000803F")},
        {"Double", MakePoint(PRTC_TYPE_FLOAT, SHOW_TYPE_FLOAT, 4, 6), QByteArray::fromHex("000000000000F83F")},
        {"UINT16 HEX", MakePoint(PRTC_TYPE_UINT, SHOW_TYPE_HEX, 1), QByteArray::fromHex("ABCD")},
        {"UINT32 Binary", MakePoint(PRTC_TYPE_UINT, SHOW_TYPE_BINARY, 2), QByteArray::fromHex("0F0F0F0F")},
    };
    std::printf("Conversions (million per second)\n");
    std::printf("%-16s %10s %10s\n", "point", "read", "write");
    for (const Case &stCase : aCases) {
        // Converted once outside the timing, so the write direction gets text in the very form the
        // read direction produces for this point.
        const QString strText = data_convt::ConvertDataFromNetBytes(stCase.stPoint, stCase.objBytes);
        const double fRead = Rate([&] {
            g_nSink += quint32(data_convt::ConvertDataFromNetBytes(stCase.stPoint, stCase.objBytes).size());
        });
        const double fWrite = Rate([&] {
            g_nSink += quint32(data_convt::ConvertDataFromStringToNet(stCase.stPoint, strText).size());
        });
        std::printf("%-16s %10.2f %10.2f\n", stCase.szName, fRead / 1e6, fWrite / 1e6);
    }
    return 0;
}
