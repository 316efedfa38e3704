// The Modbus codec: check sums against pymodbus, the function-code table,
// reply lengths, the request-block test and the request builders.

#include "comm/modbuscodec.h"
#include "comm/portcom.h"

#include "support/peerprocess.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a literal may hold a space, as
// "2B0E01810000 00" does further down. A mistyped character disappears the same way and leaves a
// shorter or shifted array, not an error.
QByteArray Hex(const char *szHex)
{
    return QByteArray::fromHex(szHex);
}

// Fits a QByteArray to the pointer-and-length form of the bitwise CRC, so that both CRC routines
// can be run over the same frame and compared.
quint16 Crc16Bitwise(const QByteArray &objData)
{
    return ModbusCRC16Bitwise(reinterpret_cast<const quint8 *>(objData.constData()), unsigned(objData.size()));
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills a table, and the slot of the same name without that ending then runs once for each row.
// QFETCH finds a column by its name and needs the type given to addColumn. Most tables therefore
// hold plain int, and the test body narrows to quint8 or quint16 at the call, which also allows -1
// as a marker.
class TestModbusCodec : public QObject
{
    Q_OBJECT
private slots:
    // An lrc of -1 means that the row makes no statement about the LRC. The crc column holds the
    // number itself, not the order on the wire: 0x0A84 goes out as 84 0A.
    void checkSumsOfKnownFrames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("crc");
        QTest::addColumn<int>("lrc");
        // 0x4B37 is the published check value of CRC-16/MODBUS for these nine ASCII digits, so
        // this row ties the routine to the standard independently of the other rows.
        QTest::newRow("check string") << QByteArray("123456789") << 0x4B37 << -1;
        QTest::newRow("read one register") << Hex("010300000001") << 0x0A84 << -1;
        // The LRC is the two's complement of the byte sum: 01 + 03 + 00 + 00 + 00 + 0A is 0E, and
        // 0x100 - 0x0E is 0xF2.
        QTest::newRow("read ten registers") << Hex("01030000000A") << 0xCDC5 << 0xF2;
        // With no bytes to process, the CRC stays at its start value 0xFFFF and the LRC at 0.
        QTest::newRow("empty") << QByteArray() << 0xFFFF << 0;
        QTest::newRow("zero byte") << Hex("00") << 0x40BF << 0;
    }

    void checkSumsOfKnownFrames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, crc);
        QFETCH(int, lrc);
        QCOMPARE(int(ModbusCRC16(frame)), crc);
        QCOMPARE(int(Crc16Bitwise(frame)), crc);
        // A real LRC lies between 0 and 255, so a negative number is free to mean that there is
        // nothing to compare.
        if (lrc >= 0)
            QCOMPARE(int(ModbusLRC(frame)), lrc);
    }

    // Running the CRC over a frame and its own check sum leaves 0, which lets a receiver check a
    // frame without splitting the CRC off. It holds just for the low byte first; with the two
    // bytes exchanged the remainder would in general not be 0.
    void frameWithItsCrcChecksToZero()
    {
        QByteArray objFrame = Hex("110300000002");
        const quint16 nCrc = ModbusCRC16(objFrame);
        objFrame += char(nCrc & 0xFF);
        objFrame += char(nCrc >> 8);
        QCOMPARE(ModbusCRC16(objFrame), quint16(0));
    }

    // pymodbus's own functions are the reference; it returns the CRC with the
    // first-sent byte high.
    void checkSumsMatchPymodbusOverRandomFrames()
    {
        // The fixed seed gives the same frames on every run, so a frame that fails can be met
        // again.
        QRandomGenerator objRand(20240501);
        QList<QByteArray> objFrames;
        QByteArray objInput;
        for (int i = 0; i < 5000; ++i) {
            // The upper bound of bounded() is excluded. The first 100 frames have 0 to 3 bytes,
            // which brings up empty and very short input often, and the others have 0 to 259.
            QByteArray objFrame(int(objRand.bounded(i < 100 ? 4 : 260)), '\0');
            for (char &c : objFrame)
                c = char(objRand.bounded(256));
            objFrames.append(objFrame);
            // One line of hex per frame. An empty frame still adds its line break, which keeps
            // line i of the answer in step with frame i.
            objInput += objFrame.toHex() + '\n';
        }

        QProcess objPeer;
        objPeer.start(peers::Python(), {peers::Script("modbus_checksums.py")});
        QVERIFY2(objPeer.waitForStarted(5000), "pymodbus checksum script did not start");
        objPeer.write(objInput);
        // Tells the child that its input has ended. A child that reads to the end of its input
        // would otherwise keep waiting, and the wait below would run into its 30 second limit.
        objPeer.closeWriteChannel();
        QVERIFY2(objPeer.waitForFinished(30000), "pymodbus checksum script did not finish");
        QVERIFY2(objPeer.exitCode() == 0, objPeer.readAllStandardError().constData());

        const QList<QByteArray> objLines = objPeer.readAllStandardOutput().split('\n');
        // Splitting at line breaks leaves an empty last element when the output ends in one, so
        // there may be more lines than frames but not fewer.
        QVERIFY(objLines.size() >= objFrames.size());
        for (int i = 0; i < objFrames.size(); ++i) {
            const QList<QByteArray> objParts = objLines[i].split(' ');
            QCOMPARE(objParts.size(), 2);
            // The peer's line holds two decimal numbers parted by one space, the CRC and then the
            // LRC.
            const quint16 nPeerCrc = objParts[0].toUShort();
            const quint16 nOurCrc = ModbusCRC16(objFrames[i]);
            // Our CRC has its bytes exchanged before the comparison: 0x0A84 becomes 0x840A, the
            // form with the first-sent byte high. The frame in hex is the failure message, ready
            // to be copied into a table row.
            QVERIFY2(quint16((nOurCrc << 8) | (nOurCrc >> 8)) == nPeerCrc, objFrames[i].toHex().constData());
            QCOMPARE(Crc16Bitwise(objFrames[i]), nOurCrc);
            QCOMPARE(int(ModbusLRC(objFrames[i])), objParts[1].toInt());
        }
    }

    // Nine bits need a second byte. The 65535 row guards the top of the range: adding 7 before
    // dividing gives 65542, which would wrap to 6 in 16 bits and yield 0 bytes in place of 8192.
    void bitCountsRoundUpToBytes_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("bytes");
        for (auto row : {std::pair<int, int>{0, 0}, {1, 1}, {8, 1}, {9, 2}, {1968, 246}, {2000, 250}, {65535, 8192}})
            QTest::addRow("%d", row.first) << row.first << row.second;
    }

    void bitCountsRoundUpToBytes()
    {
        QFETCH(int, bits);
        QFETCH(int, bytes);
        QCOMPARE(int(BitCountToByteCount(quint16(bits))), bytes);
    }

    // An unknown code gives block -1 and quantity 0. Block 0 is a real block, so a caller has to
    // test for the negative value and not for zero.
    void functionCodeTableLookups_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("maxQuantity");
        QTest::newRow("1") << 1 << 0 << 2000;
        QTest::newRow("2") << 2 << 1 << 2000;
        QTest::newRow("3") << 3 << 2 << 125;
        QTest::newRow("4") << 4 << 3 << 125;
        QTest::newRow("5") << 5 << 0 << 1;
        QTest::newRow("6") << 6 << 2 << 1;
        // The two multiple writes allow less than the reads, 1968 bits or 123 registers, both 246
        // bytes of values. Their request also carries address, quantity and byte count, and it has
        // to stay within the same PDU size.
        QTest::newRow("15") << 15 << 0 << 1968;
        QTest::newRow("16") << 16 << 2 << 123;
        QTest::newRow("0 unknown") << 0 << -1 << 0;
        QTest::newRow("7 unknown") << 7 << -1 << 0;
        // 0x83 is the exception form of code 3. It must not be looked up as code 3 with the top
        // bit ignored.
        QTest::newRow("0x83 unknown") << 0x83 << -1 << 0;
        QTest::newRow("255 unknown") << 255 << -1 << 0;
    }

    void functionCodeTableLookups()
    {
        QFETCH(int, code);
        QFETCH(int, block);
        QFETCH(int, maxQuantity);
        QCOMPARE(int(GetFuncCodeBlock(quint8(code))), block);
        QCOMPARE(int(GetFuncCodeMaxQuantity(quint8(code))), maxQuantity);
    }

    // For the four known blocks the read code is the block number plus one; 0 stands for no code.
    // An unknown block answers false to all three questions, so "not a bit block" does not mean
    // that it holds registers.
    void blocksMapToReadCodesAndAccess_data()
    {
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("readCode");
        QTest::addColumn<bool>("bit");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("registers");
        QTest::newRow("coils") << 0 << 1 << true << true << false;
        QTest::newRow("discrete inputs") << 1 << 2 << true << false << false;
        QTest::newRow("holding") << 2 << 3 << false << true << true;
        QTest::newRow("input") << 3 << 4 << false << false << true;
        QTest::newRow("4 unknown") << 4 << 0 << false << false << false;
        QTest::newRow("65535 unknown") << 65535 << 0 << false << false << false;
    }

    void blocksMapToReadCodesAndAccess()
    {
        QFETCH(int, block);
        QFETCH(int, readCode);
        QFETCH(bool, bit);
        QFETCH(bool, writable);
        QFETCH(bool, registers);
        QCOMPARE(int(GetReadFuncCode(quint16(block))), readCode);
        QCOMPARE(IsBitBlock(quint16(block)), bit);
        QCOMPARE(IsWritableBlock(quint16(block)), writable);
        QCOMPARE(IsRegisterBlock(quint16(block)), registers);
    }

    // An exception reply carries the request code with 0x80 added, so 3 is answered by 3 or 0x83.
    void replyCodesMatchRequestOrItsException_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("reply");
        QTest::addColumn<bool>("match");
        QTest::newRow("same") << 3 << 3 << true;
        QTest::newRow("exception") << 3 << 0x83 << true;
        QTest::newRow("other") << 3 << 4 << false;
        QTest::newRow("exception of other") << 3 << 0x84 << false;
        // The top bit is already set in 0x81, so it has no exception form. Flipping the bit, or
        // adding 0x80 in eight bits, would turn it into 0x01 and match wrongly.
        QTest::newRow("high request has no exception form") << 0x81 << 0x01 << false;
        QTest::newRow("high request same") << 0x90 << 0x90 << true;
    }

    void replyCodesMatchRequestOrItsException()
    {
        QFETCH(int, request);
        QFETCH(int, reply);
        QFETCH(bool, match);
        QCOMPARE(IsReplyFuncMatch(quint8(request), quint8(reply)), match);
    }

    // The question is whether a request that begins at start can be stretched to take in count
    // items from item on. The quantity needed is item - start + count, held against the limit of
    // the function code.
    void requestBlockLimits_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("out");
        // 150 - 100 + 75 is 125, the limit of code 3; one item more in the next row makes 126.
        QTest::newRow("fits 125") << 3 << 100 << 150 << 75 << false;
        QTest::newRow("126 too many") << 3 << 100 << 150 << 76 << true;
        // An item below the start has to be caught by itself, because 99 - 100 in unsigned 16 bits
        // would be 65535.
        QTest::newRow("before start") << 3 << 100 << 99 << 1 << true;
        // The end, start plus quantity, must stay within 65535. 65535 + 1 gives 65536 and is out,
        // while 65534 + 1 in the next row still passes.
        QTest::newRow("ends at 65536") << 1 << 65535 << 65535 << 1 << true;
        QTest::newRow("ends at 65535") << 1 << 65534 << 65534 << 1 << false;
        QTest::newRow("unknown code") << 7 << 0 << 0 << 1 << true;
        QTest::newRow("zero count") << 3 << 0 << 0 << 0 << false;
        QTest::newRow("coils 2000") << 1 << 0 << 1000 << 1000 << false;
        QTest::newRow("coils 2001") << 1 << 0 << 1000 << 1001 << true;
        QTest::newRow("huge count") << 16 << 0 << 0 << 65535 << true;
    }

    void requestBlockLimits()
    {
        QFETCH(int, code);
        QFETCH(int, start);
        QFETCH(int, item);
        QFETCH(int, count);
        QFETCH(bool, out);
        QCOMPARE(IsOutOfRequestBlock(quint8(code), quint16(start), quint16(item), quint16(count)), out);
    }

    // The data column is the request after its function code. The length counts the reply from its
    // function code on, without unit address or CRC, and 0xFFFF means that no length can be told.
    void expectedReplyLengths_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("reply");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("length");
        // Ten coils fill two bytes; function code and byte count make it 4.
        QTest::newRow("10 coils") << 1 << 1 << Hex("0000000A") << 4;
        QTest::newRow("16 inputs") << 2 << 2 << Hex("00000010") << 4;
        QTest::newRow("125 registers") << 3 << 3 << Hex("0000007D") << 252;
        QTest::newRow("input registers") << 4 << 4 << Hex("00000002") << 6;
        QTest::newRow("write coil") << 5 << 5 << Hex("0000FF00") << 5;
        QTest::newRow("write register") << 6 << 6 << Hex("00001234") << 5;
        QTest::newRow("write coils") << 15 << 15 << Hex("0000000A02CD01") << 5;
        QTest::newRow("write registers") << 16 << 16 << Hex("000000010200FF") << 5;
        QTest::newRow("exception") << 3 << 0x83 << Hex("00000001") << 2;
        QTest::newRow("unrelated code") << 3 << 7 << Hex("00000001") << 0xFFFF;
        QTest::newRow("exception of another code") << 3 << 0x84 << Hex("00000001") << 0xFFFF;
        QTest::newRow("short data") << 3 << 3 << Hex("000000") << 0xFFFF;
        // The request data is checked before the reply code here, so even an exception has no
        // length when the data is too short. GetReplyPduLength answers 2 in the like case below.
        QTest::newRow("short data exception") << 3 << 0x83 << QByteArray() << 0xFFFF;
        // 32766 registers give 2 * 32766 + 2 = 65534. One register more would give 65536, which 16
        // bits cannot hold.
        QTest::newRow("largest countable quantity") << 3 << 3 << Hex("00007FFE") << 0xFFFE;
        QTest::newRow("quantity beyond 16-bit length") << 4 << 4 << Hex("0000FFFF") << 0xFFFF;
        QTest::newRow("65535 coils") << 1 << 1 << Hex("0000FFFF") << 8194;
        QTest::newRow("mask write") << 22 << 22 << Hex("0004F2FF0025") << 7;
        // The read quantity 3 decides, not the write quantity 1: 2 + 2 * 3 is 8.
        QTest::newRow("read/write: by the read quantity") << 23 << 23 << Hex("000000030002000102000A") << 8;
    }

    void expectedReplyLengths()
    {
        QFETCH(int, request);
        QFETCH(int, reply);
        QFETCH(QByteArray, data);
        QFETCH(int, length);
        QCOMPARE(int(GetExpectedRespLength(quint8(request), quint8(reply), data)), length);
    }

    // Replies whose length only they carry: the length once the bytes so far
    // tell it, 0 before, 0xFFFF when nothing can.
    void replyLengthsFromTheReplySoFar_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<QByteArray>("requestData");
        QTest::addColumn<QByteArray>("replyPdu");
        QTest::addColumn<int>("length");
        QTest::newRow("nothing yet") << 17 << QByteArray() << QByteArray() << 0;
        QTest::newRow("server id: code only") << 17 << QByteArray() << Hex("11") << 0;
        // The byte count 5 plus the code and the count byte itself make 7.
        QTest::newRow("server id: by its byte count") << 17 << QByteArray() << Hex("1105") << 7;
        QTest::newRow("server id exception") << 17 << QByteArray() << Hex("91") << 2;
        // Seven header bytes, the last of them the object count 2, then two objects of id, length
        // and value: 7 + (2 + 7) + (2 + 3) is 21 bytes. The cuts below end before the object
        // count, inside the first value and right before the second object's header.
        const QByteArray objDeviceID = Hex("2B0E01810000020007") + "Korvant" + Hex("0103") + "abc";
        QTest::newRow("device id: header cut") << 43 << Hex("0E0100") << objDeviceID.left(6) << 0;
        QTest::newRow("device id: object cut") << 43 << Hex("0E0100") << objDeviceID.left(12) << 0;
        QTest::newRow("device id: second object header") << 43 << Hex("0E0100") << objDeviceID.left(16) << 0;
        QTest::newRow("device id: whole") << 43 << Hex("0E0100") << objDeviceID << objDeviceID.size();
        QTest::newRow("device id: no objects") << 43 << Hex("0E0100") << Hex("2B0E01810000 00") << 7;
        // The first object alone ends at 9 + 250 = 259 bytes, past the 253 a Modbus PDU may have.
        // The answer is to give up, although the second object's header is still incomplete and 0
        // would ask for more bytes.
        QTest::newRow("device id: past the largest PDU")
            << 43 << Hex("0E0100") << Hex("2B0E0181000002 00FA") + QByteArray(250, 'x') + Hex("01") << 0xFFFF;
        QTest::newRow("other interface") << 43 << Hex("0D0000") << Hex("2B0D") << 0xFFFF;
        QTest::newRow("fixed lengths as before") << 3 << Hex("00000002") << Hex("03") << 6;
        QTest::newRow("exception of a short request") << 3 << QByteArray() << Hex("83") << 2;
        QTest::newRow("unrelated code") << 3 << Hex("00000002") << Hex("07") << 0xFFFF;
    }

    void replyLengthsFromTheReplySoFar()
    {
        QFETCH(int, request);
        QFETCH(QByteArray, requestData);
        QFETCH(QByteArray, replyPdu);
        QFETCH(int, length);
        QCOMPARE(int(GetReplyPduLength(quint8(request), requestData, replyPdu.constData(), replyPdu.size())), length);
    }

    // These lengths cover the whole RTU frame with unit address and CRC. 0 means that more bytes
    // are needed before the length is known, and -1 that it cannot be known.
    void rtuRequestLengthsByLayout_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("length");
        QTest::newRow("unit only") << Hex("01") << 0;
        QTest::newRow("read") << Hex("0103") << 8;
        QTest::newRow("single write") << Hex("0105") << 8;
        QTest::newRow("registers write before its byte count") << Hex("011000000002") << 0;
        // Seven bytes up to and including the byte count, 4 bytes of values and 2 of CRC make 13.
        // In the next row the count 255 would lead to 264, past the 256 bytes of an RTU frame.
        QTest::newRow("registers write") << Hex("01100000000204") << 13;
        QTest::newRow("coils write, byte count past a frame") << Hex("010F000000FFFFFF") << -1;
        QTest::newRow("report server id") << Hex("0111") << 4;
        QTest::newRow("mask write") << Hex("0116") << 10;
        QTest::newRow("read/write before its byte count") << Hex("0117000000010000") << 0;
        // The byte count of this code stands after both address and quantity pairs, as the
        // eleventh byte: 11 + 2 + 2 is 15.
        QTest::newRow("read/write") << Hex("0117000000010000000102") << 15;
        QTest::newRow("device identification") << Hex("012B0E") << 7;
        QTest::newRow("encapsulated before its interface") << Hex("012B") << 0;
        QTest::newRow("other encapsulated interface") << Hex("012B0D") << -1;
        QTest::newRow("unknown code") << Hex("0141") << -1;
        QTest::newRow("exception form") << Hex("0183") << -1;
    }

    void rtuRequestLengthsByLayout()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, length);
        QCOMPARE(GetRtuRequestLength(frame.constData(), frame.size()), length);
    }

    // Address and quantity each go out high byte first. A quantity of 0 is written as it stands;
    // the builder does not refuse it.
    void requestDataIsBigEndian()
    {
        QCOMPARE(BuildReadRequestData(0x1234, 0x007D), Hex("1234007D"));
        QCOMPARE(BuildReadRequestData(0xFFFF, 0), Hex("FFFF0000"));
    }

    // For code 15 the values hold one byte per coil, of which bit 0 counts; for codes 6 and 16
    // they are register bytes copied as they are. An empty result means that the code is not a
    // write.
    void writeRequestData_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("start");
        QTest::addColumn<QByteArray>("values");
        QTest::addColumn<int>("bitOrder");
        QTest::addColumn<QByteArray>("data");
        const QByteArray objTen = Hex("01000101000001010100");
        // The first eight coils are 1 0 1 1 0 0 1 1. With the first in bit 0 that is 0xCD, with
        // the first in bit 7 it is 0xB3. The last two, 1 0, give 0x01 and 0x80.
        QTest::newRow("15 lsb first") << 15 << 0 << objTen << 0 << Hex("0000000A02CD01");
        QTest::newRow("15 msb first") << 15 << 0 << objTen << 1 << Hex("0000000A02B380");
        QTest::newRow("15 only bit 0 counts") << 15 << 0x10 << Hex("FE03") << 0 << Hex("001000020102");
        QTest::newRow("15 empty") << 15 << 1 << QByteArray() << 0 << Hex("0001000000");
        QTest::newRow("5 on") << 5 << 0x00AC << Hex("01") << 0 << Hex("00ACFF00");
        QTest::newRow("5 two") << 5 << 0x00AC << Hex("02") << 0 << Hex("00AC0000");
        // Code 5 writes one coil, so two value bytes do not count as on and give 0000.
        QTest::newRow("5 two bytes") << 5 << 0x00AC << Hex("0101") << 0 << Hex("00AC0000");
        QTest::newRow("5 empty") << 5 << 0x00AC << QByteArray() << 0 << Hex("00AC0000");
        QTest::newRow("6") << 6 << 1 << Hex("0003") << 0 << Hex("00010003");
        QTest::newRow("16") << 16 << 1 << Hex("000A0102") << 0 << Hex("0001000204000A0102");
        QTest::newRow("3 is no write") << 3 << 1 << Hex("0001") << 0 << QByteArray();
        QTest::newRow("unknown code") << 0x41 << 1 << Hex("0001") << 0 << QByteArray();
    }

    void writeRequestData()
    {
        QFETCH(int, code);
        QFETCH(int, start);
        QFETCH(QByteArray, values);
        QFETCH(int, bitOrder);
        QFETCH(QByteArray, data);
        QCOMPARE(BuildWriteRequestData(quint8(code), quint16(start), values, quint16(bitOrder)), data);
    }

    // The silences that end and break RTU frames on a line: 3.5 and 1.5
    // characters of the line's framing (start, data, parity and stop bits),
    // fixed above 19200 baud; a channel's own silence replaces the 3.5 and
    // scales the 1.5. Fast lines, where a pty's timing cannot show them, are
    // held to their figures here.
    void rtuLineSilencesFollowSpeedAndFraming_data()
    {
        // A streamed value must have exactly the type of its column, as nothing is converted on
        // the way. That is why the rows below spell out quint16(0), 0u and qint64(...).
        QTest::addColumn<qint32>("nBaud");
        QTest::addColumn<quint16>("nParity");
        QTest::addColumn<quint16>("nStopBit");
        QTest::addColumn<quint16>("nDataBit");
        QTest::addColumn<quint32>("nFrameSilenceMs");
        QTest::addColumn<qint64>("nCharGapUs");
        QTest::addColumn<qint64>("nFrameGapUs");
        // Ten bits at 9600 baud last 1041.67 us; 1.5 of them are 1562.5 and 3.5 are 3645.8,
        // rounded to the nearest microsecond.
        QTest::newRow("9600 8N1") << 9600 << quint16(0) << quint16(0) << quint16(0) << 0u << qint64(1563)
                                  << qint64(3646);
        QTest::newRow("9600 8E1, 11 bits") << 9600 << quint16(2) << quint16(0) << quint16(0) << 0u << qint64(1719)
                                           << qint64(4010);
        QTest::newRow("9600 8N2, 11 bits") << 9600 << quint16(0) << quint16(2) << quint16(0) << 0u << qint64(1719)
                                           << qint64(4010);
        // The settings are codes, not counts: data bit code 1 is 7 bits and stop bit code 1 is 1.5
        // bits. 1 + 7 + 1 + 1.5 is 10.5 bits, so the character length has to carry the half bit to
        // reach 1641 and 3828.
        QTest::newRow("9600 7O1.5") << 9600 << quint16(1) << quint16(1) << quint16(1) << 0u << qint64(1641)
                                    << qint64(3828);
        QTest::newRow("300 8N1") << 300 << quint16(0) << quint16(0) << quint16(0) << 0u << qint64(50000)
                                 << qint64(116667);
        // 19200 itself is still computed from the framing; the fixed 750 and 1750 us begin above
        // it.
        QTest::newRow("19200 8E1") << 19200 << quint16(2) << quint16(0) << quint16(0) << 0u << qint64(859)
                                   << qint64(2005);
        QTest::newRow("38400, fixed") << 38400 << quint16(0) << quint16(0) << quint16(0) << 0u << qint64(750)
                                      << qint64(1750);
        QTest::newRow("115200, fixed") << 115200 << quint16(2) << quint16(0) << quint16(0) << 0u << qint64(750)
                                       << qint64(1750);
        // The channel's 20 ms replace the fixed figure even on a fast line, and the shorter gap
        // keeps the ratio of 1.5 to 3.5: 20000 * 3 / 7 is 8571.
        QTest::newRow("115200, channel silence 20 ms") << 115200 << quint16(0) << quint16(0) << quint16(0) << 20u
                                                       << qint64(8571) << qint64(20000);
        QTest::newRow("9600, channel silence 7 ms") << 9600 << quint16(0) << quint16(0) << quint16(0) << 7u
                                                    << qint64(3000) << qint64(7000);
    }

    void rtuLineSilencesFollowSpeedAndFraming()
    {
        QFETCH(qint32, nBaud);
        QFETCH(quint16, nParity);
        QFETCH(quint16, nStopBit);
        QFETCH(quint16, nDataBit);
        QFETCH(quint32, nFrameSilenceMs);
        QFETCH(qint64, nCharGapUs);
        QFETCH(qint64, nFrameGapUs);
        COM_PORT_PARA_S stPara;
        stPara.Baund = nBaud;
        stPara.Parity = nParity;
        stPara.StopBit = nStopBit;
        stPara.DataBit = nDataBit;
        // The baud rate is passed beside the character length, since CharBits gives the bits of
        // one character and the time follows from both.
        const RTU_SILENCES_S stSilences =
            RtuLineSilences(nBaud, CPortCOM::CharBits(stPara), nFrameSilenceMs);
        QCOMPARE(stSilences.nCharGapUs, nCharGapUs);
        QCOMPARE(stSilences.nFrameGapUs, nFrameGapUs);
    }
};

// Runs the tests under a QCoreApplication, without a display. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestModbusCodec)
#include "tst_modbuscodec.moc"
