// Register data <-> display text of data points: the documented examples in
// both directions, the configuration errors with their log lines, refused
// writes for values that cannot be written, and read-after-write round trips
// in every byte and word order.

#include "comm/dataconvt.h"

#include "app/byteorder.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QtTest>

#include <limits>

#include <cstring>

// Makes the struct usable as a test column, which stores its values through Qt's meta type system.
// The macro has to stand outside any namespace and before the first addColumn or QFETCH of the
// type.
Q_DECLARE_METATYPE(DEVICE_DATA_PARA_S)

namespace {

// Debug lines caught since the last init(). The tests compare the whole list, so an extra line
// fails a row just as a missing one does.
QStringList s_objLog;

// Keeps debug messages, the level at which the converters report configuration errors. Messages of
// other levels are dropped without being printed while this handler is installed.
void CaptureMessage(QtMsgType enType, const QMessageLogContext &, const QString &strMsg)
{
    if (enType == QtDebugMsg)
        s_objLog.append(strMsg);
}

QByteArray Hex(const char *szHex)
{
    return QByteArray::fromHex(szHex);
}

// A data point with the usual settings: whole registers, gain 1, offset 0,
// Modbus order, holding registers, no decimals.
struct Point
{
    // The setters below change this struct in place and return the same Point, so calls can be
    // chained in a row of a table.
    DEVICE_DATA_PARA_S stData;

    // The tables give protocol and show types as numbers. Protocol: 0 INT, 1 UINT, 2 Float, 3
    // Bytes, 4 BIT. Show: 0 Float, 1 Binary, 2 DEC, 3 HEX, 4 Bytes, 5 String, 6 Epoch, 7 Enum. The
    // size counts 16-bit registers, so Point(1, 2, 2) is a 32-bit UINT shown as DEC.
    Point(quint16 nPrtc, quint16 nShow, quint16 nSize)
    {
        // LogLine() has this name built in, so the two must change together.
        stData.Name = "P1";
        stData.PrtcTYPE = nPrtc;
        stData.ShowType = nShow;
        stData.Size = nSize;
        // The bit field covers the full size by default; Field() replaces this to pick out a part.
        stData.BitNum = quint16(16 * nSize);
        stData.BLOCK = DATA_BLOCK_HOLDING_REGS;
        stData.Gain = 1.0;
    }
    // The offset counts from the lowest bit of the whole value, not from the first byte: in 0008
    // the field (3, 1) is the one bit that is set.
    Point &Field(quint16 nOffset, quint16 nBits)
    {
        stData.BitOffset = nOffset;
        stData.BitNum = nBits;
        return *this;
    }
    // The shown value is raw * gain + offset, and a write solves this for raw. The offset falls
    // back to 0 when it is left out, even if an earlier call had set one.
    Point &Scale(double fGain, double fOffset = 0.0)
    {
        stData.Gain = fGain;
        stData.Offset = fOffset;
        return *this;
    }
    // 0, 0 is Modbus order. On a 32-bit number the first flag exchanges the two bytes inside each
    // register and the second the registers themselves, so with both set 3F800000 becomes
    // 0000803F.
    Point &Order(quint16 nByte, quint16 nWord)
    {
        stData.ByteOder = nByte;
        stData.WordOder = nWord;
        return *this;
    }
    Point &Decimals(quint16 nPoints)
    {
        stData.PointNum = nPoints;
        return *this;
    }
    Point &Block(quint16 nBlock)
    {
        stData.BLOCK = nBlock;
        return *this;
    }
    // Values 0 to 2 have a label. The rows that need a value without one use others, such as 7 or
    // 9.
    Point &Labels()
    {
        stData.ENUMS = {DATA_ENUM_ITEM_S{0, "Off", 0}, DATA_ENUM_ITEM_S{1, "On", 0}, DATA_ENUM_ITEM_S{2, "Fault", 0}};
        return *this;
    }
    // Hands out a copy. The rows still write DEVICE_DATA_PARA_S(...) around a Point, because the
    // stream operator of a test row takes the type as it finds it and would store a Point in a
    // column of the other type.
    operator DEVICE_DATA_PARA_S() const { return stData; }
};

// Rebuilds a line as qDebug() prints it, with a space between the parts and the QString name in
// quotes, for example: data_convt::ConvertDataFromPrtcINT Invalid Show Type Cfg: "P1" 4. The two
// texts go in with one arg() call, so a percent sign in one could not be taken for a place of the
// other.
QString LogLine(const char *szConversion, const char *szReason, int nNumber)
{
    return QString("data_convt::%1 %2 \"P1\" %3").arg(szConversion, szReason).arg(nNumber);
}

// The text is read as local time, so its seconds depend on the time zone of the machine. Working
// the bytes out at run time keeps the Epoch rows valid in other zones, where a fixed hex string
// would fail.
QByteArray LocalEpochBytes(const QString &strTime)
{
    const QDateTime objTime = QDateTime::fromString(strTime, "yyyy-MM-dd hh:mm:ss");
    return UInt32ToBytes(quint32(objTime.toSecsSinceEpoch()), 0, 0);
}

} // namespace

// The tables drive data_convt in both directions: register bytes to text, text to register bytes,
// and round trips that feed one into the other. Alongside each result the tests check the captured
// log. A fault in the data or in the typed text gives "ERROR" or an empty array in silence, while
// a fault in the point's configuration also writes a log line.
class TestDataConvt : public QObject
{
    Q_OBJECT
private slots:
    // The handler is swapped in once for the whole run, and init() empties the list before each
    // test function and each row of a table, so a line logged by one row cannot fail the next.
    void initTestCase() { qInstallMessageHandler(CaptureMessage); }
    void init() { s_objLog.clear(); }
    // A null handler brings back Qt's default one, so that messages after the tests are printed
    // again.
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    // Two typed lists, so that both the signed and the unsigned form are called. The lowest qint64
    // is the hard case of the first, since its magnitude has no positive qint64; the second goes
    // beyond the signed range with 10000000000000000000 and the largest quint64.
    void decimalTextWritesWhatQStringNumberWrites()
    {
        // The fast writer of whole numbers against Qt's own, at the edges of every width.
        const QList<qint64> lstSigned = {0, 1, -1, 9, 10, -10, 99, 100, 32767, -32768, 65535, 2147483647,
                                         -2147483648LL, 4294967295LL, 1000000007, -999999999999LL,
                                         std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
        for (qint64 nValue : lstSigned)
            QCOMPARE(data_convt::DecimalText(nValue), QString::number(nValue));
        const QList<quint64> lstUnsigned = {0, 1, 10, 65535, 4294967295ULL, 10000000000000000000ULL,
                                            std::numeric_limits<quint64>::max()};
        for (quint64 nValue : lstUnsigned)
            QCOMPARE(data_convt::DecimalText(nValue), QString::number(nValue));
    }

    // The log column is empty where the conversion has to stay silent. Rows that expect "ERROR"
    // occur both with and without a log line, so the two columns have to be set separately.
    void registerDataShowsAsText_data()
    {
        QTest::addColumn<DEVICE_DATA_PARA_S>("point");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("log");
        const QString none;
        const QString error = "ERROR";

        // documented examples
        QTest::newRow("INT FFFF DEC") << DEVICE_DATA_PARA_S(Point(0, 2, 1)) << Hex("FFFF") << "-1" << none;
        // The prefix is a capital 0X and the digits are filled up to the width of the point, four
        // per register.
        QTest::newRow("INT FFFF HEX") << DEVICE_DATA_PARA_S(Point(0, 3, 1)) << Hex("FFFF") << "0XFFFF" << none;
        QTest::newRow("INT FFFF Binary") << DEVICE_DATA_PARA_S(Point(0, 1, 1)) << Hex("FFFF") << "1111 1111 1111 1111" << none;
        QTest::newRow("UINT FFFF DEC") << DEVICE_DATA_PARA_S(Point(1, 2, 1)) << Hex("FFFF") << "65535" << none;
        QTest::newRow("UINT FFFF HEX") << DEVICE_DATA_PARA_S(Point(1, 3, 1)) << Hex("FFFF") << "0XFFFF" << none;
        QTest::newRow("UINT FFFF Binary") << DEVICE_DATA_PARA_S(Point(1, 1, 1)) << Hex("FFFF") << "1111 1111 1111 1111" << none;
        // Bit 3 of 0008 is 1. In an INT field of one bit that bit is also the sign, so the value
        // is -1; as UINT the same field shows 1.
        QTest::newRow("INT 1-bit field DEC") << DEVICE_DATA_PARA_S(Point(0, 2, 1).Field(3, 1)) << Hex("0008") << "-1" << none;
        QTest::newRow("INT 1-bit field Float") << DEVICE_DATA_PARA_S(Point(0, 0, 1).Field(3, 1)) << Hex("0008") << "-1" << none;
        QTest::newRow("UINT 1-bit field DEC") << DEVICE_DATA_PARA_S(Point(1, 2, 1).Field(3, 1)) << Hex("0008") << "1" << none;
        QTest::newRow("INT 1-bit field Binary") << DEVICE_DATA_PARA_S(Point(0, 1, 1).Field(3, 1)) << Hex("0008") << "1" << none;
        QTest::newRow("UINT32 DEC") << DEVICE_DATA_PARA_S(Point(1, 2, 2)) << Hex("00000001") << "1" << none;
        // The registers 0000 and 0001 change places and give 00010000, which is 65536.
        QTest::newRow("UINT32 DEC word order") << DEVICE_DATA_PARA_S(Point(1, 2, 2).Order(0, 1)) << Hex("00000001") << "65536" << none;
        QTest::newRow("Float 1.00") << DEVICE_DATA_PARA_S(Point(2, 0, 2).Decimals(2)) << Hex("3F800000") << "1.00" << none;
        QTest::newRow("Float 1") << DEVICE_DATA_PARA_S(Point(2, 0, 2)) << Hex("3F800000") << "1" << none;
        // Two bytes for a point of two registers is a fault of the data, not of the configuration,
        // so nothing is logged.
        QTest::newRow("Float short data") << DEVICE_DATA_PARA_S(Point(2, 0, 2)) << Hex("3F80") << error << none;
        // The number in this line is the size in bytes, 6. The integer conversions below log the
        // size in registers, 3.
        QTest::newRow("Float of 6 bytes") << DEVICE_DATA_PARA_S(Point(2, 0, 3)) << Hex("000000000000") << error
                                          << LogLine("ConvertDataFromPrtcFLOAT", "Invalid Bytes Size Cfg:", 6);
        // 0x1388 is 5000, and times 10 it is 50000. An INT keeps the low 16 bits of that: 50000 -
        // 65536 is -15536. A UINT behaves differently and stops at the end of its range, see the
        // saturating rows below.
        QTest::newRow("INT gain 10 wraps") << DEVICE_DATA_PARA_S(Point(0, 2, 1).Scale(10)) << Hex("1388") << "-15536" << none;
        // The fraction is cut off and not rounded: 5 + 2.9 shows as 7.
        QTest::newRow("INT offset 2.9") << DEVICE_DATA_PARA_S(Point(0, 2, 1).Scale(1, 2.9)) << Hex("0005") << "7" << none;
        QTest::newRow("UINT size 3 Float") << DEVICE_DATA_PARA_S(Point(1, 0, 3)) << Hex("000000000001") << error
                                           << LogLine("ConvertDataFromPrtcUINTToFloatString", "Invalid Data Size Cfg:", 3);
        QTest::newRow("UINT size 3 DEC") << DEVICE_DATA_PARA_S(Point(1, 2, 3)) << Hex("000000000001") << error
                                         << LogLine("ConvertDataFromPrtcUINTToINTDECString", "Invalid Data Size Cfg:", 3);
        QTest::newRow("UINT size 3 HEX") << DEVICE_DATA_PARA_S(Point(1, 3, 3)) << Hex("000000000001") << error
                                         << LogLine("ConvertDataFromPrtcUINTToINTHEXString", "Invalid Data Size Cfg:", 3);
        QTest::newRow("UINT size 3 String") << DEVICE_DATA_PARA_S(Point(1, 5, 3)) << Hex("000000000001") << error
                                            << LogLine("ConvertDataFromPrtcUINTToRealString", "Invalid Data Size Cfg:", 3);
        // Three registers have no integer type of their own and fail in the four rows above.
        // Binary text works on the bits directly and takes the size as it is.
        QTest::newRow("UINT size 3 Binary") << DEVICE_DATA_PARA_S(Point(1, 1, 3)) << Hex("80000000000A")
                                            << "1000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 1010" << none;
        // Zero bytes are left out of the text, also between the letters.
        QTest::newRow("Bytes String") << DEVICE_DATA_PARA_S(Point(3, 5, 2)) << Hex("41004200") << "AB" << none;
        QTest::newRow("Bytes String byte order") << DEVICE_DATA_PARA_S(Point(3, 5, 2).Order(1, 0)) << Hex("00420041") << "AB" << none;
        // Register data has an even number of bytes. An odd count gives an empty text here,
        // neither "ERROR" nor a log line.
        QTest::newRow("Bytes String odd count") << DEVICE_DATA_PARA_S(Point(3, 5, 2)) << Hex("414243") << "" << none;
        // The text is the word "null", not a null QString. UnlabelledEnumNumber() is there to give
        // the number in its place.
        QTest::newRow("INT Enum no label") << DEVICE_DATA_PARA_S(Point(0, 7, 1).Labels()) << Hex("0009") << "null" << none;
        QTest::newRow("UINT Enum no label") << DEVICE_DATA_PARA_S(Point(1, 7, 1).Labels()) << Hex("0009") << "null" << none;

        // further shapes
        QTest::newRow("INT Enum label") << DEVICE_DATA_PARA_S(Point(0, 7, 1).Labels()) << Hex("0001") << "On" << none;
        // The label is looked up by the scaled value: raw 1 times 2 is 2, "Fault".
        QTest::newRow("Enum label of scaled value") << DEVICE_DATA_PARA_S(Point(1, 7, 1).Labels().Scale(2)) << Hex("0001") << "Fault" << none;
        // An Enum first gets its number through the DEC conversion, which is why the log line
        // names that function.
        QTest::newRow("Enum of a bad size") << DEVICE_DATA_PARA_S(Point(1, 7, 3).Labels()) << Hex("000000000000") << error
                                            << LogLine("ConvertDataFromPrtcUINTToINTDECString", "Invalid Data Size Cfg:", 3);
        QTest::newRow("HEX 32") << DEVICE_DATA_PARA_S(Point(1, 3, 2).Order(1, 1)) << Hex("0DF0ADBA") << "0XBAADF00D" << none;
        QTest::newRow("HEX 64") << DEVICE_DATA_PARA_S(Point(0, 3, 4)) << Hex("00000000000000AB") << "0X00000000000000AB" << none;
        // HEX shows the raw registers, so neither the field of four bits nor the gain of 3 changes
        // the text.
        QTest::newRow("HEX ignores field and gain") << DEVICE_DATA_PARA_S(Point(1, 3, 1).Field(4, 4).Scale(3)) << Hex("00F0") << "0X00F0" << none;
        QTest::newRow("UINT64 max") << DEVICE_DATA_PARA_S(Point(1, 2, 4)) << Hex("FFFFFFFFFFFFFFFF") << "18446744073709551615" << none;
        QTest::newRow("INT64 min") << DEVICE_DATA_PARA_S(Point(0, 2, 4)) << Hex("8000000000000000") << "-9223372036854775808" << none;
        // 2 * 1e30 is far beyond 32 bits and stops at 4294967295; the negative product in the next
        // row stops at 0.
        QTest::newRow("UINT32 scaled saturates") << DEVICE_DATA_PARA_S(Point(1, 2, 2).Scale(1e30)) << Hex("00000002") << "4294967295" << none;
        QTest::newRow("UINT32 negative saturates") << DEVICE_DATA_PARA_S(Point(1, 2, 2).Scale(-2)) << Hex("00000002") << "0" << none;
        QTest::newRow("INT64 scaled saturates") << DEVICE_DATA_PARA_S(Point(0, 2, 4).Scale(-1e300)) << Hex("0000000000000002")
                                                << "-9223372036854775808" << none;
        QTest::newRow("INT16 huge offset") << DEVICE_DATA_PARA_S(Point(0, 2, 1).Scale(1, 1e300)) << Hex("0001") << "0" << none;
        // Bits 4 to 7 of FFEF are 1110, which is -2 as a signed field. -2 * 0.5 + 1 is 0, shown
        // with one decimal.
        QTest::newRow("INT field Float scaled") << DEVICE_DATA_PARA_S(Point(0, 0, 1).Field(4, 4).Scale(0.5, 1).Decimals(1))
                                                << Hex("FFEF") << "0.0" << none;
        // The field takes bits 12 to 19 and so reaches across the border of the two registers:
        // 000AB000 shifted right by 12 is AB, 171.
        QTest::newRow("UINT field of 2 registers") << DEVICE_DATA_PARA_S(Point(1, 2, 2).Field(12, 8)) << Hex("000AB000") << "171" << none;
        // A size of 3 works once a narrower field is picked out of it. As INT in the next row the
        // same AB has its top bit set and is 171 - 256 = -85.
        QTest::newRow("size 3 field UINT") << DEVICE_DATA_PARA_S(Point(1, 2, 3).Field(4, 8)) << Hex("000000000AB0") << "171" << none;
        QTest::newRow("size 3 field INT") << DEVICE_DATA_PARA_S(Point(0, 2, 3).Field(4, 8)) << Hex("000000000AB0") << "-85" << none;
        // Logs the first bit past the field, 12 + 8 = 20, where the point has 16 bits. In the next
        // row 70 bits do fit into five registers but not into a 64-bit number.
        QTest::newRow("field beyond registers") << DEVICE_DATA_PARA_S(Point(1, 2, 1).Field(12, 8)) << Hex("FFFF") << error
                                                << LogLine("ConvertDataFromPrtcUINTToINTDECString", "Invalid Bit Field Cfg:", 20);
        QTest::newRow("size 5 field of 70 bits") << DEVICE_DATA_PARA_S(Point(1, 2, 5).Field(0, 70)) << QByteArray(10, '\0') << error
                                                 << LogLine("ConvertDataFromPrtcUINTToINTDECString", "Invalid Bit Field Cfg:", 70);
        QTest::newRow("INT wrong length") << DEVICE_DATA_PARA_S(Point(0, 2, 2)) << Hex("0001") << error << none;
        QTest::newRow("UINT String") << DEVICE_DATA_PARA_S(Point(1, 5, 2)) << Hex("41424344") << "ABCD" << none;
        QTest::newRow("Epoch of size 1") << DEVICE_DATA_PARA_S(Point(1, 6, 1)) << Hex("0001") << error << none;
        QTest::newRow("Epoch") << DEVICE_DATA_PARA_S(Point(1, 6, 2)) << LocalEpochBytes("2024-01-02 03:04:05")
                               << "2024-01-02 03:04:05" << none;
        // The show type is DEC, yet a Float point is still shown with its own decimals. Writing is
        // stricter: the same pair is a configuration error in textWritesRegisterData.
        QTest::newRow("Double") << DEVICE_DATA_PARA_S(Point(2, 2, 4).Decimals(3)) << Hex("3FF8000000000000") << "1.500" << none;
        QTest::newRow("Float scaled") << DEVICE_DATA_PARA_S(Point(2, 0, 2).Scale(2, 1).Decimals(2)) << Hex("3F800000") << "3.00" << none;
        QTest::newRow("Float NaN") << DEVICE_DATA_PARA_S(Point(2, 0, 2)) << Hex("7FC00000") << "nan" << none;
        // The scaled result is brought back to the point's single precision, where 1e300 becomes
        // infinite.
        QTest::newRow("Float overflows single after scaling") << DEVICE_DATA_PARA_S(Point(2, 0, 2).Scale(1e300))
                                                             << Hex("3F800000") << "inf" << none;
        // Each byte is followed by a space, the last one too. The round trip of Bytes text further
        // down depends on that.
        QTest::newRow("Bytes hex dump") << DEVICE_DATA_PARA_S(Point(3, 4, 2)) << Hex("0A0B0C0D") << "0A 0B 0C 0D " << none;
        QTest::newRow("Bytes as DEC") << DEVICE_DATA_PARA_S(Point(3, 2, 2)) << Hex("0A0B0C0D") << error
                                      << LogLine("ConvertDataFromPrtcBYTE", "Invalid Show Type Cfg:", 2);
        QTest::newRow("INT as Bytes") << DEVICE_DATA_PARA_S(Point(0, 4, 1)) << Hex("0001") << error
                                      << LogLine("ConvertDataFromPrtcINT", "Invalid Show Type Cfg:", 4);
        QTest::newRow("UINT show type 8") << DEVICE_DATA_PARA_S(Point(1, 8, 1)) << Hex("0001") << error
                                          << LogLine("ConvertDataFromPrtcUINT", "Invalid Show Type Cfg:", 8);
        // Protocol type BIT is not served by the register path; single bits go through
        // ConvertDataFromPrtcBIT().
        QTest::newRow("BIT through register path") << DEVICE_DATA_PARA_S(Point(4, 1, 1)) << Hex("01") << error
                                                   << LogLine("ConvertDataFromNetBytes", "Invalid Data Cfg:", 4);
        // The ten lowest bits of 0A03 are 10 0000 0011; bit 11, which is also set, lies outside
        // the field.
        QTest::newRow("coils as bits") << DEVICE_DATA_PARA_S(Point(1, 1, 1).Block(DATA_BLOCK_COILS).Field(0, 10))
                                       << Hex("0A03") << "10 0000 0011" << none;
    }

    void registerDataShowsAsText()
    {
        QFETCH(DEVICE_DATA_PARA_S, point);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QString, log);
        QCOMPARE(data_convt::ConvertDataFromNetBytes(point, bytes), text);
        // An empty log column stands for an empty list. A list holding one empty string would not
        // compare equal to it.
        QCOMPARE(s_objLog, log.isEmpty() ? QStringList() : QStringList(log));
    }

    // The "null" of an Enum value without a label is what the services get;
    // tables and chips show the value's number in its place.
    void unlabelledEnumValueShowsItsNumber_data()
    {
        // A null QString in the shown column means that there is no replacement and the stored
        // text is to be used.
        QTest::addColumn<DEVICE_DATA_PARA_S>("point");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("INT without label") << DEVICE_DATA_PARA_S(Point(0, 7, 1).Labels()) << Hex("0009") << "null" << "9";
        QTest::newRow("INT negative") << DEVICE_DATA_PARA_S(Point(0, 7, 1).Labels()) << Hex("FFFE") << "null" << "-2";
        // The number is the scaled one, 9 * 2, the same value that was looked up among the labels.
        QTest::newRow("UINT scaled") << DEVICE_DATA_PARA_S(Point(1, 7, 1).Labels().Scale(2)) << Hex("0009") << "null"
                                     << "18";
        QTest::newRow("with a label") << DEVICE_DATA_PARA_S(Point(0, 7, 1).Labels()) << Hex("0001") << "On" << QString();
        QTest::newRow("a DEC point is its own number") << DEVICE_DATA_PARA_S(Point(0, 2, 1)) << Hex("0009") << "9"
                                                       << QString();
    }

    void unlabelledEnumValueShowsItsNumber()
    {
        QFETCH(DEVICE_DATA_PARA_S, point);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        const QString strText = data_convt::ConvertDataFromNetBytes(point, bytes);
        QCOMPARE(strText, stored);
        // Takes the text already converted as well as the bytes, so that the function can tell
        // whether a label was found.
        const QString strShown = data_convt::UnlabelledEnumNumber(point, bytes, strText);
        QCOMPARE(strShown, shown);
        // QCOMPARE treats a null and an empty QString as equal, so the difference callers depend
        // on needs this check of its own.
        QCOMPARE(strShown.isNull(), shown.isNull());
    }

    // These rows hand over one bit as a number, not register bytes. Binary and Enum are the
    // displays that work for it; DEC is a configuration error.
    void bitDataShowsAsText_data()
    {
        QTest::addColumn<DEVICE_DATA_PARA_S>("point");
        QTest::addColumn<int>("bit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("log");
        QTest::newRow("binary 1") << DEVICE_DATA_PARA_S(Point(4, 1, 1)) << 1 << "1" << QString();
        QTest::newRow("binary 0") << DEVICE_DATA_PARA_S(Point(4, 1, 1)) << 0 << "0" << QString();
        QTest::newRow("label") << DEVICE_DATA_PARA_S(Point(4, 7, 1).Labels()) << 1 << "On" << QString();
        // A BIT point shown as Enum but without a label list is reported as a wrong show type.
        // Register points with labels give "null" for an unknown value and log nothing.
        QTest::newRow("no label") << DEVICE_DATA_PARA_S(Point(4, 7, 1)) << 1 << "ERROR"
                                  << LogLine("ConvertDataFromPrtcBIT", "Invalid Show Type Cfg:", 7);
        QTest::newRow("DEC display") << DEVICE_DATA_PARA_S(Point(4, 2, 1)) << 1 << "ERROR"
                                     << LogLine("ConvertDataFromPrtcBIT", "Invalid Show Type Cfg:", 2);
    }

    void bitDataShowsAsText()
    {
        QFETCH(DEVICE_DATA_PARA_S, point);
        QFETCH(int, bit);
        QFETCH(QString, text);
        QFETCH(QString, log);
        QCOMPARE(data_convt::ConvertDataFromPrtcBIT(point, quint8(bit)), text);
        QCOMPARE(s_objLog, log.isEmpty() ? QStringList() : QStringList(log));
    }

    // The groups of four are counted from the right, so a short group stands in front. A width
    // below the number of digits drops leading ones and a larger width fills up with zeros.
    void bitTextsAreGroupedByFour_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::newRow("byte width 8") << "00001010" << 8 << "0000 1010";
        QTest::newRow("byte width 6") << "00001010" << 6 << "00 1010";
        QTest::newRow("byte width 12") << "00001010" << 12 << "0000 0000 1010";
        // Characters other than 0 and 1 are dropped, which leaves 101. Width 0 still gives one
        // digit, the last; width 6 in the next row gives 00 0101.
        QTest::newRow("junk width 0") << "1 0 2 1" << 0 << "1";
        QTest::newRow("junk width 6") << "1 0 2 1" << 6 << "00 0101";
        QTest::newRow("empty") << "" << 3 << "000";
    }

    void bitTextsAreGroupedByFour()
    {
        QFETCH(QString, digits);
        QFETCH(int, width);
        QFETCH(QString, text);
        QCOMPARE(data_convt::FormatBinaryString(digits, width), text);
        // The rows with these digits spell the byte 0A, so the conversion from bytes has to give
        // the same text as the one from digits.
        if (digits == "00001010")
            QCOMPARE(data_convt::ConvertBytesToBinaryString(Hex("0A"), width), text);
    }

    // A text that cannot be read gives 0, which a caller cannot tell from a real zero.
    void displayTextsReadAsNumbers_data()
    {
        QTest::addColumn<DEVICE_DATA_PARA_S>("point");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("binary") << DEVICE_DATA_PARA_S(Point(1, 1, 1)) << "0000 1010" << 10.0;
        QTest::newRow("hex") << DEVICE_DATA_PARA_S(Point(1, 3, 1)) << "0X00FF" << 255.0;
        // A double cannot hold 2^64 - 1 exactly. Both the result and the literal round to 2^64, so
        // they agree.
        QTest::newRow("hex 64-bit pattern") << DEVICE_DATA_PARA_S(Point(1, 3, 4)) << "0XFFFFFFFFFFFFFFFF" << 18446744073709551615.0;
        QTest::newRow("dec") << DEVICE_DATA_PARA_S(Point(0, 2, 1)) << "-12" << -12.0;
        // DEC takes whole numbers and reads 1.5 as 0. The Enum row below takes 12.5, so the
        // point's show type decides how a text is parsed.
        QTest::newRow("dec with fraction") << DEVICE_DATA_PARA_S(Point(0, 2, 1)) << "1.5" << 0.0;
        QTest::newRow("enum number") << DEVICE_DATA_PARA_S(Point(0, 7, 1)) << "12.5" << 12.5;
        QTest::newRow("enum label") << DEVICE_DATA_PARA_S(Point(0, 7, 1)) << "On" << 0.0;
        QTest::newRow("float") << DEVICE_DATA_PARA_S(Point(2, 0, 2)) << "-3.25" << -3.25;
        // A one and 69 zeros are 2^69. Binary text is not held to 64 bits here, and a power of two
        // is exact in a double.
        QTest::newRow("70 binary digits") << DEVICE_DATA_PARA_S(Point(1, 1, 1)) << "1" + QString(69, '0') << 590295810358705651712.0;
    }

    void displayTextsReadAsNumbers()
    {
        QFETCH(DEVICE_DATA_PARA_S, point);
        QFETCH(QString, text);
        QFETCH(double, number);
        QCOMPARE(data_convt::ConvertShowStringToDouble(point, text), number);
    }

    // An empty array is the sign of a refused write: nothing is cut or clamped to make a number
    // fit. The read direction does wrap and saturate, so the two sides have different rules for
    // values out of range.
    void textWritesRegisterData_data()
    {
        QTest::addColumn<DEVICE_DATA_PARA_S>("point");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("log");
        // QCOMPARE sees no difference between a null and an empty QByteArray, so this stands for
        // both.
        const QByteArray refused;
        const QString none;

        // documented examples (refusals where the value cannot be written as typed)
        QTest::newRow("INT DEC -1") << DEVICE_DATA_PARA_S(Point(0, 2, 1)) << "-1" << Hex("FFFF") << none;
        QTest::newRow("INT HEX FFFF") << DEVICE_DATA_PARA_S(Point(0, 3, 1)) << "FFFF" << Hex("FFFF") << none;
        QTest::newRow("INT HEX 0XFFFF") << DEVICE_DATA_PARA_S(Point(0, 3, 1)) << "0XFFFF" << Hex("FFFF") << none;
        QTest::newRow("INT DEC 40000 does not fit") << DEVICE_DATA_PARA_S(Point(0, 2, 1)) << "40000" << refused << none;
        QTest::newRow("UINT DEC -1 does not fit") << DEVICE_DATA_PARA_S(Point(1, 2, 1)) << "-1" << refused << none;
        QTest::newRow("UINT DEC 65535") << DEVICE_DATA_PARA_S(Point(1, 2, 1)) << "65535" << Hex("FFFF") << none;
        // 12.34 / 0.1 is 123.4, rounded to 123, which is 7B.
        QTest::newRow("gain 0.1 Float 12.34") << DEVICE_DATA_PARA_S(Point(0, 0, 1).Scale(0.1)) << "12.34" << Hex("007B") << none;
        // -0.05 / 0.1 is -0.5. Halves round away from zero, so the raw value is -1 and not 0.
        QTest::newRow("gain 0.1 Float -0.05") << DEVICE_DATA_PARA_S(Point(0, 0, 1).Scale(0.1)) << "-0.05" << Hex("FFFF") << none;
        // With a gain of 0 there is no raw value to solve for. Binary, a few rows down, is written
        // without scaling and so still works.
        QTest::newRow("gain 0 Float") << DEVICE_DATA_PARA_S(Point(0, 0, 1).Scale(0)) << "1" << refused << none;
        QTest::newRow("gain 0 DEC") << DEVICE_DATA_PARA_S(Point(0, 2, 1).Scale(0)) << "1" << refused << none;
        QTest::newRow("gain 0 HEX") << DEVICE_DATA_PARA_S(Point(1, 3, 1).Scale(0)) << "1" << refused << none;
        QTest::newRow("gain 0 Enum") << DEVICE_DATA_PARA_S(Point(0, 7, 1).Scale(0).Labels()) << "On" << refused << none;
        QTest::newRow("gain 0 Float point") << DEVICE_DATA_PARA_S(Point(2, 0, 2).Scale(0)) << "1" << refused << none;
        QTest::newRow("gain 0 Binary unscaled") << DEVICE_DATA_PARA_S(Point(1, 1, 1).Scale(0)) << "11" << Hex("0003") << none;
        // (10 - 0.5) / 0.5 is 19, or 13 in hex.
        QTest::newRow("INT gain .5 offset .5") << DEVICE_DATA_PARA_S(Point(0, 2, 1).Scale(0.5, 0.5)) << "10" << Hex("0013") << none;
        // For a UINT the offset loses its fraction first: (10 - 0) / 0.5 is 20, or 14 in hex. The
        // same settings thus give another raw value than for an INT.
        QTest::newRow("UINT gain .5 offset .5") << DEVICE_DATA_PARA_S(Point(1, 2, 1).Scale(0.5, 0.5)) << "10" << Hex("0014") << none;
        QTest::newRow("Float 1") << DEVICE_DATA_PARA_S(Point(2, 0, 2)) << "1" << Hex("3F800000") << none;
        QTest::newRow("Float 1 both orders") << DEVICE_DATA_PARA_S(Point(2, 0, 2).Order(1, 1)) << "1" << Hex("0000803F") << none;
        QTest::newRow("Float size 3") << DEVICE_DATA_PARA_S(Point(2, 0, 3)) << "1" << refused
                                      << LogLine("ConvertDataFromFloatStringToFloatData", "Error Data Conveter:", 6);
        // Four bits of ones are shifted up by 4. The bits outside the field come out as 0, as the
        // function gets no current register content to merge with.
        QTest::newRow("INT field DEC -1") << DEVICE_DATA_PARA_S(Point(0, 2, 1).Field(4, 4)) << "-1" << Hex("00F0") << none;
        QTest::newRow("UINT field 255 does not fit") << DEVICE_DATA_PARA_S(Point(1, 2, 1).Field(4, 4)) << "255" << refused << none;
        QTest::newRow("UINT field 15") << DEVICE_DATA_PARA_S(Point(1, 2, 1).Field(4, 4)) << "15" << Hex("00F0") << none;
        // Four signed bits hold -8 to 7, so 8 is refused although its pattern would fit into the
        // field.
        QTest::newRow("INT field DEC 8 does not fit") << DEVICE_DATA_PARA_S(Point(0, 2, 1).Field(4, 4)) << "8" << refused << none;
        QTest::newRow("Binary field") << DEVICE_DATA_PARA_S(Point(1, 1, 1).Field(4, 4)) << "1010" << Hex("00A0") << none;
        QTest::newRow("coil 1") << DEVICE_DATA_PARA_S(Point(4, 1, 1).Block(0)) << "1" << Hex("01") << none;
        // Coils are packed eight to a byte, so nine digits need a second byte, where the single
        // coil above needs one.
        QTest::newRow("coils 9 digits") << DEVICE_DATA_PARA_S(Point(4, 1, 1).Block(0)) << "1 0000 0001" << Hex("0101") << none;
        QTest::newRow("coils empty") << DEVICE_DATA_PARA_S(Point(4, 1, 1).Block(0)) << "" << refused << none;
        QTest::newRow("Bytes spaced") << DEVICE_DATA_PARA_S(Point(3, 4, 2)) << "0A 0B 0C 0D" << Hex("0A0B0C0D") << none;
        QTest::newRow("Bytes packed") << DEVICE_DATA_PARA_S(Point(3, 4, 2)) << " 0a0B0C0D " << Hex("0A0B0C0D") << none;
        // The text has to give exactly two bytes per register; three bytes are not filled up to
        // four.
        QTest::newRow("Bytes short") << DEVICE_DATA_PARA_S(Point(3, 4, 2)) << "0A0B0C" << refused << none;
        // The hex text is checked strictly. QByteArray::fromHex would skip the x or the junk, and
        // a number parser would accept a sign, so neither could refuse these rows alone.
        QTest::newRow("Bytes 0x") << DEVICE_DATA_PARA_S(Point(3, 4, 2)) << "0x0A0B0C0D" << refused << none;
        QTest::newRow("Bytes junk") << DEVICE_DATA_PARA_S(Point(3, 4, 2)) << "zz zz zz zz" << refused << none;
        QTest::newRow("Bytes signs") << DEVICE_DATA_PARA_S(Point(3, 4, 2)) << "+A-B0C0D" << refused << none;
        QTest::newRow("Bytes of UINT point") << DEVICE_DATA_PARA_S(Point(1, 4, 2)) << "0A0B0C0D" << refused << none;
        // Text in a Bytes point starts at the first byte and is filled up with zeros behind. In a
        // UINT point it forms the low end of the number, so the same "AB" gives 00004142.
        QTest::newRow("String bytes") << DEVICE_DATA_PARA_S(Point(3, 5, 2)) << "AB" << Hex("41420000") << none;
        QTest::newRow("String bytes byte order") << DEVICE_DATA_PARA_S(Point(3, 5, 2).Order(1, 0)) << "AB" << Hex("42410000") << none;
        // A field of 8 bits has room for one letter, and the rest of the text is cut off. Strings
        // are the exception to the rule that what does not fit is refused.
        QTest::newRow("String bytes 8 bits") << DEVICE_DATA_PARA_S(Point(3, 5, 2).Field(0, 8)) << "AB" << Hex("41000000") << none;
        QTest::newRow("String UINT") << DEVICE_DATA_PARA_S(Point(1, 5, 2)) << "AB" << Hex("00004142") << none;
        QTest::newRow("String empty") << DEVICE_DATA_PARA_S(Point(1, 5, 2)) << "" << Hex("00000000") << none;
        QTest::newRow("String of INT point") << DEVICE_DATA_PARA_S(Point(0, 5, 2)) << "AB" << refused << none;
        // The field asks for 64 bits but the point has two registers, so the text ends after four
        // letters.
        QTest::newRow("String stays in its registers") << DEVICE_DATA_PARA_S(Point(3, 5, 2).Field(0, 64)) << "ABCDEFGH"
                                                       << Hex("41424344") << none;
        QTest::newRow("String UINT offset beyond") << DEVICE_DATA_PARA_S(Point(1, 5, 2).Field(40, 8)) << "A" << refused << none;
        QTest::newRow("Epoch unreadable") << DEVICE_DATA_PARA_S(Point(1, 6, 2)) << "yesterday" << refused << none;
        QTest::newRow("Epoch size 1") << DEVICE_DATA_PARA_S(Point(1, 6, 1)) << "2024-01-02 03:04:05" << refused << none;
        QTest::newRow("Epoch") << DEVICE_DATA_PARA_S(Point(1, 6, 2)) << "2024-01-02 03:04:05"
                               << LocalEpochBytes("2024-01-02 03:04:05") << none;
        // The time is kept as unsigned 32-bit seconds since 1970, which run out in 2106. Times on
        // either side are refused and do not wrap around.
        QTest::newRow("Epoch before 1970") << DEVICE_DATA_PARA_S(Point(1, 6, 2)) << "1960-01-01 00:00:00" << refused << none;
        QTest::newRow("Epoch after 2106") << DEVICE_DATA_PARA_S(Point(1, 6, 2)) << "2107-01-01 00:00:00" << refused << none;
        QTest::newRow("Enum unknown") << DEVICE_DATA_PARA_S(Point(0, 7, 1).Labels()) << "Maybe" << refused << none;
        // A number without a label goes as that number; a slave keeps it.
        QTest::newRow("Enum INT number") << DEVICE_DATA_PARA_S(Point(0, 7, 1).Labels()) << " 7 " << Hex("0007") << none;
        // The sign is kept: -2 in 16 bits is FFFE. The UINT row with 70000 shows that a typed
        // number is still held to the width.
        QTest::newRow("Enum INT negative number") << DEVICE_DATA_PARA_S(Point(0, 7, 1).Labels()) << "-2" << Hex("FFFE") << none;
        QTest::newRow("Enum UINT number") << DEVICE_DATA_PARA_S(Point(1, 7, 1).Labels()) << "9" << Hex("0009") << none;
        QTest::newRow("Enum UINT number too big") << DEVICE_DATA_PARA_S(Point(1, 7, 1).Labels()) << "70000" << refused << none;
        // A BIT point takes its labels and no numbers, unlike INT and UINT.
        QTest::newRow("Enum BIT number") << DEVICE_DATA_PARA_S(Point(4, 7, 1).Labels()) << "1" << refused << none;
        QTest::newRow("Enum BIT") << DEVICE_DATA_PARA_S(Point(4, 7, 1).Labels()) << "On" << Hex("01") << none;
        QTest::newRow("Enum INT") << DEVICE_DATA_PARA_S(Point(0, 7, 1).Labels()) << "Fault" << Hex("0002") << none;
        // The label gives the scaled value 2, and dividing by the gain of 2 gives raw 1.
        QTest::newRow("Enum scaled") << DEVICE_DATA_PARA_S(Point(1, 7, 1).Labels().Scale(2)) << "Fault" << Hex("0001") << none;
        QTest::newRow("Enum Float point") << DEVICE_DATA_PARA_S(Point(2, 7, 2).Labels()) << "On" << refused
                                          << LogLine("ConvertDataFromShowEnum", "Error Data Prtc Type:", 2);

        // configuration errors
        QTest::newRow("show type 9") << DEVICE_DATA_PARA_S(Point(0, 9, 1)) << "1" << refused
                                     << LogLine("ConvertDataFromStringToNet", "Error Data Show Type:", 9);
        QTest::newRow("Float display of Bytes") << DEVICE_DATA_PARA_S(Point(3, 0, 2)) << "1" << refused
                                                << LogLine("ConvertDataFromFloatString", "Error Data PrtcType:", 3);
        QTest::newRow("DEC display of Float") << DEVICE_DATA_PARA_S(Point(2, 2, 2)) << "1" << refused
                                              << LogLine("ConvertDataFromINTString", "Error Data Prtc Type:", 2);
        QTest::newRow("DEC of size 3") << DEVICE_DATA_PARA_S(Point(0, 2, 3)) << "1" << refused
                                       << LogLine("ConvertDataFromINTStringToIntData", "Error Data Conveter:", 3);
        QTest::newRow("Float display of UINT size 3") << DEVICE_DATA_PARA_S(Point(1, 0, 3)) << "1" << refused
                                                      << LogLine("ConvertDataFromFloatStringToUintData", "Error Data Conveter:", 3);
        QTest::newRow("field beyond registers") << DEVICE_DATA_PARA_S(Point(1, 2, 1).Field(12, 8)) << "1" << refused
                                                << LogLine("ConvertDataFromINTStringToUintData", "Error Bit Field Cfg:", 20);
        // Three registers have 48 bits, so a field of 50 is refused even though the text is a
        // single digit.
        QTest::newRow("Binary beyond registers") << DEVICE_DATA_PARA_S(Point(1, 1, 3).Field(0, 50)) << "1" << refused
                                                 << LogLine("ConvertDataFromBinaryString", "Error Bit Field Cfg:", 50);

        // other shapes
        QTest::newRow("size 3 field") << DEVICE_DATA_PARA_S(Point(1, 2, 3).Field(4, 8)) << "171" << Hex("000000000AB0") << none;
        QTest::newRow("size 3 Binary") << DEVICE_DATA_PARA_S(Point(1, 1, 3)) << "1 0000 0001" << Hex("000000000101") << none;
        // 305419896 is 0x12345678; exchanging the bytes inside each register gives 34 12 78 56.
        QTest::newRow("UINT32 orders") << DEVICE_DATA_PARA_S(Point(1, 2, 2).Order(1, 0)) << "305419896" << Hex("34127856") << none;
        QTest::newRow("INT64 min") << DEVICE_DATA_PARA_S(Point(0, 2, 4)) << "-9223372036854775808" << Hex("8000000000000000") << none;
        QTest::newRow("UINT64 max HEX") << DEVICE_DATA_PARA_S(Point(1, 3, 4)) << "0XFFFFFFFFFFFFFFFF" << Hex("FFFFFFFFFFFFFFFF") << none;
        QTest::newRow("Double") << DEVICE_DATA_PARA_S(Point(2, 0, 4).Scale(2)) << "3" << Hex("3FF8000000000000") << none;
        // Rounding comes before the range check: 32767.4 becomes 32767 and fits, while 32767.5
        // becomes 32768 and is refused.
        QTest::newRow("Float rounds to nearest") << DEVICE_DATA_PARA_S(Point(0, 0, 1)) << "32767.4" << Hex("7FFF") << none;
        QTest::newRow("Float rounds past the width") << DEVICE_DATA_PARA_S(Point(0, 0, 1)) << "32767.5" << refused << none;
        QTest::newRow("UINT Float negative") << DEVICE_DATA_PARA_S(Point(1, 0, 2)) << "-1" << refused << none;
        // 1e19 lies between the largest signed and the largest unsigned 64-bit number, so the INT
        // refuses it and the UINT in the next row takes it.
        QTest::newRow("INT64 Float beyond") << DEVICE_DATA_PARA_S(Point(0, 0, 4)) << "1e19" << refused << none;
        QTest::newRow("UINT64 Float") << DEVICE_DATA_PARA_S(Point(1, 0, 4)) << "1e19" << Hex("8AC7230489E80000") << none;
        // The range check applies to the raw value: 20000 would fit, but 20000 / 0.5 is 40000.
        QTest::newRow("scaled past the width") << DEVICE_DATA_PARA_S(Point(0, 2, 1).Scale(0.5)) << "20000" << refused << none;
        QTest::newRow("UINT below offset") << DEVICE_DATA_PARA_S(Point(1, 2, 1).Scale(1, 100)) << "50" << refused << none;
        // The offset is cut to -100 before use, so the raw value is 50 + 100 = 150, or 96 in hex.
        QTest::newRow("UINT negative offset") << DEVICE_DATA_PARA_S(Point(1, 2, 1).Scale(1, -100.7)) << "50" << Hex("0096") << none;
        // A negative gain turns the direction round: (90 - 100) / -0.5 is 20.
        QTest::newRow("UINT negative gain") << DEVICE_DATA_PARA_S(Point(1, 2, 1).Scale(-0.5, 100)) << "90" << Hex("0014") << none;
        QTest::newRow("INT offset huge") << DEVICE_DATA_PARA_S(Point(0, 2, 1).Scale(1, 1e300)) << "1" << refused << none;
        QTest::newRow("gain NaN") << DEVICE_DATA_PARA_S(Point(0, 0, 1).Scale(qQNaN())) << "1" << refused << none;
        QTest::newRow("gain inf") << DEVICE_DATA_PARA_S(Point(0, 0, 1).Scale(qInf())) << "1" << refused << none;
        QTest::newRow("DEC with spaces") << DEVICE_DATA_PARA_S(Point(0, 2, 1)) << " 12 " << Hex("000C") << none;

        // unreadable and unwritable texts
        QTest::newRow("DEC junk") << DEVICE_DATA_PARA_S(Point(0, 2, 1)) << "12a" << refused << none;
        QTest::newRow("DEC empty") << DEVICE_DATA_PARA_S(Point(0, 2, 1)) << "" << refused << none;
        // DEC does not round a typed fraction away; the Float display is the one that does.
        QTest::newRow("DEC fraction") << DEVICE_DATA_PARA_S(Point(0, 2, 1)) << "1.5" << refused << none;
        QTest::newRow("HEX junk") << DEVICE_DATA_PARA_S(Point(1, 3, 1)) << "0XZZ" << refused << none;
        QTest::newRow("HEX too wide") << DEVICE_DATA_PARA_S(Point(1, 3, 1)) << "0X10000" << refused << none;
        QTest::newRow("Float junk") << DEVICE_DATA_PARA_S(Point(0, 0, 1)) << "abc" << refused << none;
        QTest::newRow("Float NaN to INT") << DEVICE_DATA_PARA_S(Point(0, 0, 2)) << "nan" << refused << none;
        QTest::newRow("Float inf to INT") << DEVICE_DATA_PARA_S(Point(0, 0, 2)) << "inf" << refused << none;
        QTest::newRow("Float NaN") << DEVICE_DATA_PARA_S(Point(2, 0, 2)) << "nan" << refused << none;
        QTest::newRow("Float -inf") << DEVICE_DATA_PARA_S(Point(2, 0, 4)) << "-inf" << refused << none;
        QTest::newRow("Float beyond single") << DEVICE_DATA_PARA_S(Point(2, 0, 2)) << "1e39" << refused << none;
        // 1e35 fits a single, but 1e35 / 1e-5 is 1e40 and does not. What counts is the value to be
        // sent.
        QTest::newRow("Float beyond single after scaling") << DEVICE_DATA_PARA_S(Point(2, 0, 2).Scale(1e-5)) << "1e35" << refused << none;
        QTest::newRow("Double beyond") << DEVICE_DATA_PARA_S(Point(2, 0, 4)) << "1e309" << refused << none;
        QTest::newRow("huge DEC") << DEVICE_DATA_PARA_S(Point(0, 2, 4)) << QString(100000, '9') << refused << none;
        QTest::newRow("huge Float") << DEVICE_DATA_PARA_S(Point(0, 0, 4)) << QString(100000, '9') << refused << none;
        // 65 ones need more than 64 bits.
        QTest::newRow("huge Binary") << DEVICE_DATA_PARA_S(Point(1, 1, 4)) << QString(65, '1') << refused << none;
        // Leading zeros do not count towards the width, so the length of the text alone is no
        // reason to refuse it.
        QTest::newRow("long zero Binary") << DEVICE_DATA_PARA_S(Point(1, 1, 1)) << QString(100000, '0') + "1" << Hex("0001") << none;
        QTest::newRow("Binary without digits") << DEVICE_DATA_PARA_S(Point(1, 1, 1)) << "abc" << refused << none;
        QTest::newRow("Binary too wide") << DEVICE_DATA_PARA_S(Point(1, 1, 1)) << "1 0000 0000 0000 0000" << refused << none;
    }

    void textWritesRegisterData()
    {
        QFETCH(DEVICE_DATA_PARA_S, point);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, log);
        QCOMPARE(data_convt::ConvertDataFromStringToNet(point, text), bytes);
        QCOMPARE(s_objLog, log.isEmpty() ? QStringList() : QStringList(log));
    }

    // Raw data shown and written back give the same data, for every layout the
    // displays show without loss.
    void shownValuesWriteBackInEveryOrder_data()
    {
        // A row is made for each kind in the four combinations of byte and word order.
        QTest::addColumn<DEVICE_DATA_PARA_S>("point");
        const struct
        {
            const char *szName;
            Point objPoint;
        } aKinds[] = {
            {"INT16 DEC", Point(0, 2, 1)},   {"UINT16 DEC", Point(1, 2, 1)}, {"INT32 DEC", Point(0, 2, 2)},
            {"UINT32 DEC", Point(1, 2, 2)},  {"INT64 DEC", Point(0, 2, 4)},  {"UINT64 DEC", Point(1, 2, 4)},
            {"INT16 HEX", Point(0, 3, 1)},   {"INT32 HEX", Point(0, 3, 2)},  {"UINT64 HEX", Point(1, 3, 4)},
            {"UINT32 Binary", Point(1, 1, 2)}, {"INT64 Binary", Point(0, 1, 4)},
            {"INT32 Float", Point(0, 0, 2)}, {"UINT16 Float", Point(1, 0, 1)},
            {"INT32 offset", Point(0, 2, 2).Scale(1, -7)}, {"INT16 Enum", Point(0, 7, 1).Labels()},
        };
        for (const auto &stKind : aKinds) {
            for (quint16 nByte : {0, 1}) {
                for (quint16 nWord : {0, 1}) {
                    // A copy, because Order() changes the Point it is called on and the entries of
                    // the table are const.
                    Point objPoint = stKind.objPoint;
                    QTest::addRow("%s %d%d", stKind.szName, nByte, nWord) << DEVICE_DATA_PARA_S(objPoint.Order(nByte, nWord));
                }
            }
        }
    }

    void shownValuesWriteBackInEveryOrder()
    {
        QFETCH(DEVICE_DATA_PARA_S, point);
        QRandomGenerator objRand(uint(qHash(QTest::currentDataTag())));
        for (int i = 0; i < 500; ++i) {
            QByteArray objBytes(2 * point.Size, '\0');
            // Random bytes reach all bit patterns of a size, including negative numbers and large
            // unsigned ones.
            for (char &c : objBytes)
                c = char(objRand.bounded(256));
            if (point.ShowType == SHOW_TYPE_ENUM) {
                // Just the three labelled values can come back; another value would show as
                // "null", which is no text to write. The kind has one register, so the word order
                // has no effect on its bytes.
                objBytes = UShortToBytes(quint16(objRand.bounded(3)), point.ByteOder);
            } else if (point.ShowType == SHOW_TYPE_FLOAT || point.Offset != 0) {
                // Keep within what the double and the offset leave exact.
                objBytes[point.WordOder ? objBytes.size() - 2 : 0] = 0;
                // The two bytes cleared make up the most significant register, which comes first
                // in normal word order and last when the words are exchanged. As both go to 0, the
                // byte order does not matter. An INT32 then stays below 65536, well clear of the
                // ends where an offset of -7 would wrap.
                objBytes[point.WordOder ? objBytes.size() - 1 : 1] = 0;
            }
            const QString strText = data_convt::ConvertDataFromNetBytes(point, objBytes);
            QVERIFY2(data_convt::ConvertDataFromStringToNet(point, strText) == objBytes,
                     qPrintable(strText + " from " + objBytes.toHex()));
        }
        // Checked after the loop: in 500 rounds neither direction may have reported a
        // configuration error.
        QVERIFY(s_objLog.isEmpty());
    }

    // Texts written and read back give the same text.
    void writtenTextsReadBackInEveryOrder_data()
    {
        QTest::addColumn<DEVICE_DATA_PARA_S>("point");
        QTest::addColumn<QString>("text");
        // The texts have to be in the form the display itself writes, or the comparison would fail
        // on spelling: two decimals, digits in groups of four, a space after the last hex byte.
        // The numbers are chosen at the edges of their fields, such as -64 for seven signed bits
        // and 1048575, 2^20 - 1, for twenty unsigned ones.
        const struct
        {
            const char *szName;
            Point objPoint;
            const char *szText;
        } aCases[] = {
            {"float", Point(2, 0, 2).Decimals(2), "-1234.25"},
            {"float scaled", Point(2, 0, 2).Decimals(1).Scale(0.5, 10), "20.5"},
            {"double", Point(2, 0, 4).Decimals(6), "3.141593"},
            {"INT scaled", Point(0, 0, 2).Decimals(1).Scale(0.1), "-12.3"},
            {"UINT64 big", Point(1, 2, 4), "18446744073709551615"},
            {"INT field", Point(0, 2, 2).Field(5, 7), "-64"},
            {"UINT field", Point(1, 2, 4).Field(33, 20), "1048575"},
            {"Binary field", Point(1, 1, 2).Field(17, 6), "10 1101"},
            {"String", Point(1, 5, 4), "Korvant1"},
            {"Bytes String", Point(3, 5, 4), "Modbus"},
            {"Bytes", Point(3, 4, 2), "DE AD BE EF "},
            {"Epoch", Point(1, 6, 2), "2030-06-15 12:00:01"},
            {"Enum", Point(1, 7, 2).Labels(), "Fault"},
        };
        for (const auto &stCase : aCases) {
            for (quint16 nByte : {0, 1}) {
                for (quint16 nWord : {0, 1}) {
                    Point objPoint = stCase.objPoint;
                    QTest::addRow("%s %d%d", stCase.szName, nByte, nWord)
                        << DEVICE_DATA_PARA_S(objPoint.Order(nByte, nWord)) << QString(stCase.szText);
                }
            }
        }
    }

    void writtenTextsReadBackInEveryOrder()
    {
        QFETCH(DEVICE_DATA_PARA_S, point);
        QFETCH(QString, text);
        const QByteArray objBytes = data_convt::ConvertDataFromStringToNet(point, text);
        // A refused write gives an empty array, so this stops the row before the text is read back
        // and points at the direction that failed.
        QCOMPARE(objBytes.size(), 2 * point.Size);
        QCOMPARE(data_convt::ConvertDataFromNetBytes(point, objBytes), text);
        QVERIFY(s_objLog.isEmpty());
    }
};

// No display is needed, because the conversions give plain text and bytes. As in the codec test,
// the moc output has to be included after the class.
QTEST_GUILESS_MAIN(TestDataConvt)
#include "tst_dataconvt.moc"
