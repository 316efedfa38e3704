// Byte and word order conversions, checked against the layout table and
// against libmodbus's float accessors, plus the hex text tools.

#include "app/byteorder.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cstring>
#include <limits>
#include <modbus.h>

namespace {

// Turns a hex literal into raw bytes, so expected streams can be written in wire order: "3412"
// gives the bytes 0x34, 0x12.
QByteArray Hex(const char *szHex)
{
    return QByteArray::fromHex(szHex);
}

// Copies the float's bit pattern into an integer of the same size. Comparing these patterns tells
// -0.0 from 0.0 and lets a NaN match itself, which a comparison of the float values cannot do.
quint32 FloatBits(float fValue)
{
    quint32 nBits;
    std::memcpy(&nBits, &fValue, sizeof nBits);
    return nBits;
}

// Registers as libmodbus holds them: the first byte of each pair is the high byte.
void BytesToRegs(const QByteArray &objBytes, uint16_t *pRegs)
{
    // The quint8 casts are needed because char may be signed: a low byte of 0xFF would otherwise
    // widen to -1 and set every bit of the high byte too. The caller must supply room for size() /
    // 2 registers.
    for (int i = 0; i < objBytes.size() / 2; ++i)
        pRegs[i] = uint16_t((quint8(objBytes[2 * i]) << 8) | quint8(objBytes[2 * i + 1]));
}

// Ties one byte and word order pair, as the converters under test take it, to the libmodbus getter
// and setter for the same layout.
struct FloatOrder
{
    const char *szName;
    quint16 nByteOrder;
    quint16 nWordOrder;
    float (*pGet)(const uint16_t *);
    void (*pSet)(float, uint16_t *);
};

// For the bytes 12 34 56 78, BADC is 34 12 78 56, a swap inside each register, and CDAB is 56 78
// 12 34, a swap of the registers. DCBA does both and so reverses all four bytes.
const FloatOrder s_stFloatOrders[] = {
    {"ABCD", 0, 0, modbus_get_float_abcd, modbus_set_float_abcd},
    {"BADC", 1, 0, modbus_get_float_badc, modbus_set_float_badc},
    {"CDAB", 0, 1, modbus_get_float_cdab, modbus_set_float_cdab},
    {"DCBA", 1, 1, modbus_get_float_dcba, modbus_set_float_dcba},
};

// libmodbus 3.1.6 swaps the two bytes of each register in its float setters
// (its getters are right, so its own setters and getters disagree). Detect
// that with a known value and undo it, so the setters still serve as a
// reference for the word order.
void PeerSetFloat(const FloatOrder &stOrder, float fValue, uint16_t *pRegs)
{
    uint16_t aProbe[2];
    // 1.0f is 0x3F800000, and its bytes 3F and 80 differ, so a byte swap shows up when the value
    // is read back. A value such as 0.0f would look the same either way.
    stOrder.pSet(1.0f, aProbe);
    const bool bSwapsBytes = stOrder.pGet(aProbe) != 1.0f;
    stOrder.pSet(fValue, pRegs);
    // The swap is undone only when the probe found one, so a libmodbus whose setters and getters
    // agree is used unchanged.
    if (bSwapsBytes) {
        for (int i = 0; i < 2; ++i)
            pRegs[i] = uint16_t((pRegs[i] << 8) | (pRegs[i] >> 8));
    }
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row and fetches its columns by name.
class TestByteOrder : public QObject
{
    Q_OBJECT
private slots:
    void valuesAreLaidOutByByteAndWordOrder_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<quint64>("value");
        QTest::addColumn<quint16>("byteOrder");
        QTest::addColumn<quint16>("wordOrder");
        QTest::addColumn<QByteArray>("stream");

        QTest::newRow("16 big") << 16 << quint64(0x1234) << quint16(0) << quint16(0) << Hex("1234");
        QTest::newRow("16 little") << 16 << quint64(0x1234) << quint16(1) << quint16(0) << Hex("3412");
        // The 16-bit converters take no word order, so a set flag in this column must leave the
        // result at 1234.
        QTest::newRow("16 word order ignored") << 16 << quint64(0x1234) << quint16(0) << quint16(1) << Hex("1234");
        QTest::newRow("32 modbus") << 32 << quint64(0x12345678) << quint16(0) << quint16(0) << Hex("12345678");
        QTest::newRow("32 byte swap") << 32 << quint64(0x12345678) << quint16(1) << quint16(0) << Hex("34127856");
        QTest::newRow("32 word swap") << 32 << quint64(0x12345678) << quint16(0) << quint16(1) << Hex("56781234");
        QTest::newRow("32 both") << 32 << quint64(0x12345678) << quint16(1) << quint16(1) << Hex("78563412");
        // These converters treat a flag of 2 like 1, unlike ReorderWordBytes, whose own table
        // expects 2 to change nothing.
        QTest::newRow("32 flag 2 acts as 1") << 32 << quint64(0x12345678) << quint16(2) << quint16(2) << Hex("78563412");
        QTest::newRow("64 modbus") << 64 << quint64(0x0102030405060708) << quint16(0) << quint16(0) << Hex("0102030405060708");
        QTest::newRow("64 byte swap") << 64 << quint64(0x0102030405060708) << quint16(1) << quint16(0) << Hex("0201040306050807");
        // Word order reverses all four registers, not just neighbours: 0102 0304 0506 0708 becomes
        // 0708 0506 0304 0102.
        QTest::newRow("64 word swap") << 64 << quint64(0x0102030405060708) << quint16(0) << quint16(1) << Hex("0708050603040102");
        QTest::newRow("64 both") << 64 << quint64(0x0102030405060708) << quint16(1) << quint16(1) << Hex("0807060504030201");
    }

    void valuesAreLaidOutByByteAndWordOrder()
    {
        QFETCH(int, width);
        QFETCH(quint64, value);
        QFETCH(quint16, byteOrder);
        QFETCH(quint16, wordOrder);
        QFETCH(QByteArray, stream);

        // Each row is checked in both directions. Narrow results are widened to quint64 because
        // QCOMPARE wants both sides to have the same type.
        switch (width) {
        case 16:
            QCOMPARE(UShortToBytes(quint16(value), byteOrder), stream);
            QCOMPARE(quint64(BytesToUShort(stream, byteOrder)), value);
            break;
        case 32:
            QCOMPARE(UInt32ToBytes(quint32(value), byteOrder, wordOrder), stream);
            QCOMPARE(quint64(BytesToUInt32(stream, byteOrder, wordOrder)), value);
            break;
        default:
            QCOMPARE(UInt64ToBytes(value, byteOrder, wordOrder), stream);
            QCOMPARE(BytesToUInt64(stream, byteOrder, wordOrder), value);
        }
    }

    void floatsAndDoublesUseTheirIeeePattern()
    {
        QCOMPARE(UInt32ToBytes(FloatBits(1.0f), 0, 0), Hex("3F800000"));
        QCOMPARE(BytesToFloat(Hex("3F800000"), 0, 0), 1.0f);
        QCOMPARE(BytesToFloat(Hex("00003F80"), 0, 1), 1.0f);
        QCOMPARE(BytesToDouble(Hex("3FF0000000000000"), 0, 0), 1.0);
        // With both flags set the stream is the exact reverse of 3FF0000000000000, the pattern of
        // 1.0.
        QCOMPARE(BytesToDouble(Hex("000000000000F03F"), 1, 1), 1.0);
    }

    // No row has a valid length of 2, 4 or 8 bytes. The bytes are all FF, so a reader that used
    // part of the input would not return zero.
    void readersGiveZeroForWrongLengths_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("1") << Hex("FF");
        QTest::newRow("3") << Hex("FFFFFF");
        QTest::newRow("5") << Hex("FFFFFFFFFF");
        QTest::newRow("7") << Hex("FFFFFFFFFFFFFF");
        QTest::newRow("9") << Hex("FFFFFFFFFFFFFFFFFF");
    }

    void readersGiveZeroForWrongLengths()
    {
        QFETCH(QByteArray, bytes);
        // Two bytes are a valid length for BytesToUShort alone, so this guard lets such a row be
        // added for the other readers.
        if (bytes.size() != 2)
            QCOMPARE(BytesToUShort(bytes, 0), quint16(0));
        QCOMPARE(BytesToUInt32(bytes, 1, 1), 0u);
        QCOMPARE(BytesToFloat(bytes, 0, 0), 0.0f);
        QCOMPARE(BytesToUInt64(bytes, 0, 1), quint64(0));
        QCOMPARE(BytesToDouble(bytes, 1, 0), 0.0);
    }

    // libmodbus names the layouts by the order of the float's bytes A (most
    // significant) to D on the wire.
    void floatLayoutsMatchLibmodbus()
    {
        // The fixed seed makes every run test the same values, so a failure can be repeated.
        QRandomGenerator objRand(4711);
        QList<float> objValues = {0.0f, -0.0f, 1.0f, -1.5f, 3.14159f, 1e-40f, std::numeric_limits<float>::max(),
                                  std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
        // Random bit patterns, rather than random numbers, also reach subnormals, huge exponents
        // and NaNs with varied payloads.
        for (int i = 0; i < 5000; ++i) {
            const quint32 nBits = objRand.generate();
            float fValue;
            std::memcpy(&fValue, &nBits, sizeof fValue);
            objValues.append(fValue);
        }

        for (const FloatOrder &stOrder : s_stFloatOrders) {
            for (float fValue : qAsConst(objValues)) {
                uint16_t aPeerRegs[2] = {0, 0};
                PeerSetFloat(stOrder, fValue, aPeerRegs);
                uint16_t aOurRegs[2];
                const QByteArray objOurs = UInt32ToBytes(FloatBits(fValue), stOrder.nByteOrder, stOrder.nWordOrder);
                BytesToRegs(objOurs, aOurRegs);
                // The written registers are compared first, so a wrong layout is reported as "set"
                // before reading is tried. The message gives the float as eight hex digits.
                QVERIFY2(aOurRegs[0] == aPeerRegs[0] && aOurRegs[1] == aPeerRegs[1],
                         qPrintable(QString("%1 set %2").arg(stOrder.szName).arg(FloatBits(fValue), 8, 16, QChar('0'))));

                const float fPeer = stOrder.pGet(aPeerRegs);
                const float fOurs = BytesToFloat(objOurs, stOrder.nByteOrder, stOrder.nWordOrder);
                // Compared as bits, since a NaN read correctly by both sides would still be
                // unequal as a float.
                QVERIFY2(FloatBits(fPeer) == FloatBits(fOurs),
                         qPrintable(QString("%1 get %2").arg(stOrder.szName).arg(FloatBits(fValue), 8, 16, QChar('0'))));
            }
        }
    }

    void readInvertsWriteInEveryLayout()
    {
        QRandomGenerator objRand(99);
        for (int i = 0; i < 2000; ++i) {
            // One 64-bit random value serves all three widths; the casts keep its low 32 and low
            // 16 bits.
            const quint64 nValue = objRand.generate64();
            for (quint16 nByte : {0, 1}) {
                for (quint16 nWord : {0, 1}) {
                    QCOMPARE(BytesToUInt64(UInt64ToBytes(nValue, nByte, nWord), nByte, nWord), nValue);
                    QCOMPARE(BytesToUInt32(UInt32ToBytes(quint32(nValue), nByte, nWord), nByte, nWord), quint32(nValue));
                    QCOMPARE(BytesToUShort(UShortToBytes(quint16(nValue), nByte), nByte), quint16(nValue));
                }
            }
        }
    }

    // Given a value's bytes with the most significant first, ReorderWordBytes must produce what
    // the integer writers do: 12345678 with only the byte flag set becomes 34127856.
    void reorderWordBytesMatchesTheFixedLayouts()
    {
        for (quint16 nByte : {0, 1}) {
            for (quint16 nWord : {0, 1}) {
                QCOMPARE(ReorderWordBytes(Hex("12345678"), nByte, nWord), UInt32ToBytes(0x12345678, nByte, nWord));
                QCOMPARE(ReorderWordBytes(Hex("0102030405060708"), nByte, nWord),
                         UInt64ToBytes(0x0102030405060708, nByte, nWord));
            }
        }
    }

    void reorderWordBytesHandlesOddShapes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<quint16>("swap");
        QTest::addColumn<quint16>("reverse");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("2 bytes both") << Hex("1234") << quint16(1) << quint16(1) << Hex("3412");
        // An odd length does not split into whole words. The swap flag then reverses the entire
        // array, while the reverse flag alone, in the next row, leaves it as it is.
        QTest::newRow("3 bytes swap") << Hex("010203") << quint16(1) << quint16(0) << Hex("030201");
        QTest::newRow("3 bytes reverse") << Hex("010203") << quint16(0) << quint16(1) << Hex("010203");
        QTest::newRow("6 bytes reverse") << Hex("010203040506") << quint16(0) << quint16(1) << Hex("050603040102");
        QTest::newRow("flag 2 does nothing") << Hex("12345678") << quint16(2) << quint16(2) << Hex("12345678");
        // Both flags are set here, so swapping inside each of the five words and reversing their
        // order adds up to a full reversal.
        QTest::newRow("10 bytes swap") << Hex("00010203040506070809") << quint16(1) << quint16(1)
                                       << Hex("09080706050403020100");
        QTest::newRow("empty") << QByteArray() << quint16(1) << quint16(1) << QByteArray();
    }

    void reorderWordBytesHandlesOddShapes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(quint16, swap);
        QFETCH(quint16, reverse);
        QFETCH(QByteArray, expected);
        QCOMPARE(ReorderWordBytes(bytes, swap, reverse), expected);
    }

    void hexTextIsParsedTolerantly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        // An odd digit count is padded on the left: 1A2 is read as 01 A2, not 1A 02.
        QTest::newRow("prefix and odd count") << "0x1A2" << Hex("01A2");
        QTest::newRow("outer spaces") << "  1a 2b \n" << Hex("1A2B");
        // A prefix in mid-text must go as a whole. If only the X were dropped, the digits 0102003
        // would remain and give 00 10 20 03.
        QTest::newRow("separators") << "01,02;0X03" << Hex("010203");
        QTest::newRow("no digits") << "xyz" << QByteArray();
        QTest::newRow("empty") << "" << QByteArray();
        // The first character is a full-width digit one. It is dropped like a separator, leaving
        // the single digit 2, which is padded to 02.
        QTest::newRow("non-ascii digits dropped") << QString::fromUtf8("１2") << Hex("02");
        QTest::newRow("frame") << "01 03 00 00 00 0A C5 CD" << Hex("01030000000AC5CD");
    }

    void hexTextIsParsedTolerantly()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(HexStrToByteArray(text), expected);
    }

    void hexDumpHasTwoDigitsAndASpacePerByte()
    {
        QCOMPARE(ByteArrayToHexStr(QByteArray()), QString());
        // The space follows every byte, the last one included, so the text is always three
        // characters per byte.
        QCOMPARE(ByteArrayToHexStr(Hex("05")), QString("05 "));
        QCOMPARE(ByteArrayToHexStr(Hex("01AB00FF")), QString("01 AB 00 FF "));

        QRandomGenerator objRand(7);
        QByteArray objBytes(1000, '\0');
        for (char &c : objBytes)
            c = char(objRand.bounded(256));
        // The round trip relies on the parser skipping the spaces that the dump puts in.
        QCOMPARE(HexStrToByteArray(ByteArrayToHexStr(objBytes)), objBytes);
    }

    void valuesRenderAsCharacters()
    {
        QCOMPARE(UShortToCharText(0x4142), QString("AB"));
        // The zero high byte must stay as a NUL character instead of ending or shortening the
        // text, hence the checks on length and on each character.
        const QString strZero = UShortToCharText(0x0041);
        QCOMPARE(strZero.size(), 2);
        QCOMPARE(strZero[0], QChar(0));
        QCOMPARE(strZero[1], QChar('A'));
        QCOMPARE(UInt32ToCharText(0x41424344), QString("ABCD"));
        // E9 must become one Latin-1 character. The literal is split because F is a hex digit and
        // would otherwise be taken into the \xE9 escape.
        QCOMPARE(UInt64ToCharText(0x41424344E9464748ull), QString::fromLatin1("ABCD\xE9" "FGH"));
    }

    void byteToolsKeepLengthsRight()
    {
        // Zero bytes are removed wherever they stand, here at the start and in the middle.
        QCOMPARE(RemoveZeroBytes(Hex("00410042")), Hex("4142"));
        QCOMPARE(ReverseBytes(QByteArray()), QByteArray());
        QCOMPARE(ReverseBytes(Hex("010203")), Hex("030201"));
        QByteArray objBytes = Hex("0102FF");
        // Works in place: the contents become zero but the length stays at three.
        ZeroFillByteArray(objBytes);
        QCOMPARE(objBytes, QByteArray(3, '\0'));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestByteOrder)
#include "tst_byteorder.moc"
