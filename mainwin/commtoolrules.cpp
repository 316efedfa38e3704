/*
 * Converts between typed text, 32-bit values and dates, and reads files to checksum or dump them,
 * in free functions that keep nothing between calls. Readers of text either fall back to a fixed
 * value or return false and leave the output argument untouched. The quint32 is the common form:
 * decimal, hexadecimal and float text are all turned into it or out of it. Both file functions
 * loop over one reused input buffer, and a dump reaches its target only through the final commit.
 */
#include "mainwin/commtoolrules.h"

#include "app/byteorder.h"
#include "comm/modbuscodec.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace {

constexpr qint64 READ_CHUNK = 1 << 20;
constexpr int DUMP_LINE_BYTES = 16;
const char HEX_DIGITS[] = "0123456789ABCDEF";

QString WithoutBlanks(const QString &strText)
{
    QString strOut;
    strOut.reserve(strText.size());
    for (QChar c : strText) {
        if (!c.isSpace())
            strOut.append(c);
    }
    return strOut;
}

} // namespace

quint32 EpochSecsOf(const QDateTime &objTime)
{
    if (!objTime.isValid())
        return EPOCH_OUT_OF_RANGE;
    const qint64 nSecs = objTime.toSecsSinceEpoch();
    // Checked in 64 bits before the cast, which would wrap 4294967296 to 0.
    if (nSecs < 0 || nSecs > qint64(EPOCH_OUT_OF_RANGE))
        return EPOCH_OUT_OF_RANGE;
    return quint32(nSecs);
}

QDateTime DateTimeOfEpoch(quint32 nSecs)
{
    // Widening to a signed 64-bit value keeps counts above 2147483647 positive, so dates past
    // January 2038 come out right.
    return QDateTime::fromSecsSinceEpoch(qint64(nSecs), Qt::UTC);
}

quint32 ReadEpochDec(const QString &strText)
{
    bool bOk = false;
    const qulonglong nValue = strText.trimmed().toULongLong(&bOk, 10);
    return (bOk && nValue <= EPOCH_OUT_OF_RANGE) ? quint32(nValue) : 0;
}

bool ReadHex32(const QString &strText, quint32 &nValue)
{
    // Blanks go first, so a prefix split by one ("0 x1F") is still recognised.
    QString strHex = WithoutBlanks(strText);
    if (strHex.startsWith("0x", Qt::CaseInsensitive))
        strHex.remove(0, 2);
    // Digits only: toUInt would also take a sign or blanks.
    if (strHex.isEmpty())
        return false;
    for (QChar c : qAsConst(strHex)) {
        if (HexDigitValue(c.unicode()) < 0)
            return false;
    }
    // Leading zeros are no part of the value ("0X000000012" is 0x12).
    int nFirst = 0;
    // Stops at the last digit, so "0000" keeps one zero and reads as 0.
    while (nFirst < strHex.size() - 1 && strHex.at(nFirst) == '0')
        ++nFirst;
    if (strHex.size() - nFirst > 8)
        return false;
    // At most eight checked digits are left, so the conversion cannot fail and needs no success
    // flag.
    nValue = strHex.midRef(nFirst).toUInt(nullptr, 16);
    return true;
}

bool ReadDec32(const QString &strText, quint32 &nValue)
{
    bool bOk = false;
    const qlonglong nRead = strText.trimmed().toLongLong(&bOk, 10);
    if (!bOk || nRead < -2147483648LL || nRead > 4294967295LL)
        return false;
    // The cast works modulo 2^32: "-1" gives 4294967295, "-2147483648" gives 2147483648.
    nValue = quint32(nRead);
    return true;
}

float ReadFloat(const QString &strText)
{
    bool bOk = false;
    const float fValue = strText.trimmed().toFloat(&bOk);
    return bOk ? fValue : 0.0f;
}

quint32 FloatToBits(float fValue)
{
    quint32 nBits = 0;
    // Copies the representation, since reading a float through an integer pointer is undefined
    // behaviour; 1.0f gives 0x3F800000.
    std::memcpy(&nBits, &fValue, sizeof nBits);
    return nBits;
}

float BitsToFloat(quint32 nBits)
{
    float fValue = 0;
    std::memcpy(&fValue, &nBits, sizeof fValue);
    return fValue;
}

QString EpochHexText(quint32 nValue)
{
    // Padded to eight digits, unlike BitsHexText: 18 gives "0X00000012" here and "0X12" there.
    return QString::asprintf("0X%.8X", nValue);
}

QString BitsHexText(quint32 nValue)
{
    // C's "%#X": an upper-case prefix, and none for zero (Qt's asprintf
    // writes "0x").
    return nValue == 0 ? QString("0") : QString::asprintf("0X%X", nValue);
}

QString UnsignedText(quint32 nValue)
{
    return QString::number(nValue);
}

QString FloatText(float fValue)
{
    return QString::asprintf("%f", double(fValue));
}

QString TextToHexBytes(const QString &strText)
{
    const int nCount = strText.size();
    // Prefilled with blanks, so the loop writes two digits per group of three and the separator is
    // already there, after the last byte too.
    QByteArray objOut(nCount * 3, ' ');
    char *pOut = objOut.data();
    const QChar *pIn = strText.constData();
    for (int i = 0; i < nCount; ++i) {
        const ushort nCode = pIn[i].unicode();
        const uchar nByte = nCode > 0xFF ? 0 : uchar(nCode);
        pOut[3 * i] = HEX_DIGITS[nByte >> 4];
        pOut[3 * i + 1] = HEX_DIGITS[nByte & 0x0F];
    }
    return QString::fromLatin1(objOut);
}

QString HexBytesToText(const QString &strHex)
{
    QByteArray objBytes = HexStrToByteArray(strHex);
    for (char &c : objBytes) {
        // Without the cast, a signed char would make bytes from 0x80 up negative and blank out
        // multi-byte UTF-8 sequences.
        if (uchar(c) < 0x20 && c != '\n')
            c = ' ';
    }
    return QString::fromUtf8(objBytes);
}

FILE_CRC_S ComputeFileCrc(const QString &strPath)
{
    FILE_CRC_S stResult;
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::ReadOnly))
        return stResult;
    QByteArray objChunk(int(READ_CHUNK), Qt::Uninitialized);
    quint16 nCrc = 0xFFFF;
    qint64 nSize = 0;
    for (;;) {
        const qint64 nRead = objFile.read(objChunk.data(), READ_CHUNK);
        // The partial sum is dropped: stResult still holds its defaults, with bRead false.
        if (nRead < 0)
            return stResult;
        if (nRead == 0)
            break;
        // Carrying the CRC from chunk to chunk gives the same result as one pass; an empty file
        // keeps the start value 0xFFFF with bRead true.
        nCrc = ModbusCRC16Continue(nCrc, objChunk.constData(), nRead);
        nSize += nRead;
    }
    stResult.bRead = true;
    stResult.nSize = nSize;
    stResult.nCrc = nCrc;
    return stResult;
}

QString HexDumpPath(const QString &strSource)
{
    return strSource + "_Bytes.txt";
}

HEX_DUMP_EN WriteHexDump(const QString &strSource, const QString &strTarget)
{
    QFile objSource(strSource);
    if (!objSource.open(QIODevice::ReadOnly))
        return HEX_DUMP_NO_SOURCE;
    // QSaveFile writes to a temporary file and replaces the target on commit, so the early returns
    // leave an earlier dump alone.
    QSaveFile objTarget(strTarget);
    if (!objTarget.open(QIODevice::WriteOnly | QIODevice::Text))
        return HEX_DUMP_NO_TARGET;

    // A 16-byte line takes 49 characters: 16 groups of three and the break.
    constexpr qint64 nChunk = DUMP_LINE_BYTES * 4096;
    QByteArray objIn(int(nChunk), Qt::Uninitialized);
    QByteArray objOut;
    objOut.reserve(int(nChunk / DUMP_LINE_BYTES) * (DUMP_LINE_BYTES * 3 + 1));
    for (;;) {
        // Whole chunks keep the lines of 16 bytes aligned across reads.
        qint64 nFilled = 0;
        // A read may return less than asked, and a chunk ending early would break its last line
        // short in the middle of the dump.
        while (nFilled < nChunk) {
            const qint64 nRead = objSource.read(objIn.data() + nFilled, nChunk - nFilled);
            if (nRead < 0) {
                objTarget.cancelWriting();
                return HEX_DUMP_NO_SOURCE;
            }
            if (nRead == 0)
                break;
            nFilled += nRead;
        }
        if (nFilled == 0)
            break;
        objOut.clear();
        for (qint64 i = 0; i < nFilled; ++i) {
            const uchar nByte = uchar(objIn.at(int(i)));
            objOut.append(HEX_DIGITS[nByte >> 4]);
            objOut.append(HEX_DIGITS[nByte & 0x0F]);
            objOut.append(' ');
            if ((i + 1) % DUMP_LINE_BYTES == 0 || i + 1 == nFilled)
                objOut.append('\n');
        }
        if (objTarget.write(objOut) != objOut.size()) {
            objTarget.cancelWriting();
            return HEX_DUMP_NO_TARGET;
        }
        // A partly filled chunk means the source has ended; a size that is an exact multiple of
        // the chunk leaves through the empty read above instead.
        if (nFilled < nChunk)
            break;
    }
    return objTarget.commit() ? HEX_DUMP_OK : HEX_DUMP_NO_TARGET;
}
