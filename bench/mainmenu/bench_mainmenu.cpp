// The tools window's heavy work: text to hexadecimal bytes at the largest
// text it takes (16,777,215 characters), the CRC of a 1 GiB file read in
// pieces with the process's memory before and after, and the byte dump of a
// 64 MiB file beside xxd's dump of the same file.

#include "comm/modbuscodec.h"
#include "mainwin/commtoolrules.h"
#include "mainwin/dlgcommtools.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>

#include <cstdio>

namespace {

// A figure of /proc/self/status in kB, -1 when it cannot be read.
qint64 StatusKb(const char *pKey)
{
    QFile objStatus("/proc/self/status");
    if (!objStatus.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &objLine : objStatus.readAll().split('\n')) {
        if (objLine.startsWith(pKey))
            return objLine.mid(int(qstrlen(pKey))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

bool WritePatternFile(const QString &strPath, qint64 nSize)
{
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::WriteOnly))
        return false;
    QByteArray objBlock(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < objBlock.size(); ++i)
        objBlock[i] = char((i * 131) >> 3);
    for (qint64 nDone = 0; nDone < nSize; nDone += objBlock.size()) {
        if (objFile.write(objBlock.constData(), qMin<qint64>(objBlock.size(), nSize - nDone)) < 0)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication objApp(argc, argv);
    QTemporaryDir objDir;
    if (!objDir.isValid())
        return 1;

    // Text to hexadecimal bytes, the rule alone and with the tools window's box.
    const QString strText(TEXT_TO_BYTES_LIMIT - 1, QChar('K'));
    QElapsedTimer objTimer;
    objTimer.start();
    const QString strHex = TextToHexBytes(strText);
    const double fRuleMs = objTimer.nsecsElapsed() / 1e6;
    std::printf("text to hex, %d characters: %.0f ms (%.1f M characters/s), %d characters out\n",
                strText.size(), fRuleMs, strText.size() / fRuleMs / 1e3, strHex.size());
    {
        CDlgCommTools objTools;
        auto *pBox = objTools.findChild<QTextEdit *>();
        pBox->setPlainText(strText);
        objTimer.restart();
        QMetaObject::invokeMethod(&objTools, "slConvToBytes");
        std::printf("text to hex in the tools window (box filled with the result): %.0f ms\n",
                    objTimer.nsecsElapsed() / 1e6);
    }

    // CRC of a 1 GiB file, streamed.
    const QString strBig = objDir.filePath("big.bin");
    const qint64 nBig = qint64(1) << 30;
    if (!WritePatternFile(strBig, nBig))
        return 1;
    const qint64 nRssBefore = StatusKb("VmRSS:");
    objTimer.restart();
    const FILE_CRC_S stCrc = ComputeFileCrc(strBig);
    const double fCrcS = objTimer.nsecsElapsed() / 1e9;
    const qint64 nRssAfter = StatusKb("VmRSS:");
    std::printf("CRC of a 1 GiB file: %.2f s (%.0f MiB/s), CRC 0X%.4X, size %lld; resident memory %lld kB "
                "before, %lld kB after\n",
                fCrcS, 1024 / fCrcS, unsigned(stCrc.nCrc), static_cast<long long>(stCrc.nSize),
                static_cast<long long>(nRssBefore), static_cast<long long>(nRssAfter));
    // The bit-by-bit CRC over 64 MiB, for comparison with the table.
    {
        QByteArray objBlock(64 << 20, '\x5A');
        objTimer.restart();
        const quint16 nBitwise =
            ModbusCRC16Bitwise(reinterpret_cast<const quint8 *>(objBlock.constData()), unsigned(objBlock.size()));
        const double fBitS = objTimer.nsecsElapsed() / 1e9;
        objTimer.restart();
        const quint16 nTable = ModbusCRC16(objBlock);
        const double fTableS = objTimer.nsecsElapsed() / 1e9;
        std::printf("64 MiB in memory: bit by bit %.0f MiB/s, table %.0f MiB/s (same CRC: %s)\n", 64 / fBitS,
                    64 / fTableS, nBitwise == nTable ? "yes" : "NO");
    }
    QFile::remove(strBig);

    // The byte dump of 64 MiB beside xxd.
    const QString strSource = objDir.filePath("dump.bin");
    if (!WritePatternFile(strSource, qint64(64) << 20))
        return 1;
    objTimer.restart();
    const HEX_DUMP_EN enDump = WriteHexDump(strSource, HexDumpPath(strSource));
    const double fDumpS = objTimer.nsecsElapsed() / 1e9;
    std::printf("byte dump of 64 MiB: %.2f s (%.0f MiB/s)%s\n", fDumpS, 64 / fDumpS,
                enDump == HEX_DUMP_OK ? "" : " FAILED");
    const QString strXxd = QStandardPaths::findExecutable("xxd");
    if (!strXxd.isEmpty()) {
        QProcess objXxd;
        objXxd.setStandardOutputFile(objDir.filePath("xxd.txt"));
        objTimer.restart();
        objXxd.start(strXxd, {"-p", "-c", "16", strSource});
        objXxd.waitForFinished(-1);
        const double fXxdS = objTimer.nsecsElapsed() / 1e9;
        std::printf("xxd -p -c 16 of the same file: %.2f s (%.0f MiB/s); ratio xxd/ours %.2f\n", fXxdS, 64 / fXxdS,
                    fXxdS / fDumpS);
    }
    return 0;
}
