// The text of the frame log: bytes by framing, kind texts and colours, the
// event line and its time, the line as the view shows it and the log
// file's name.

#include "app/syspara.h"
#include "mainwin/framelogformat.h"
#include "support/languagescope.h"

#include <QtTest>

#include <ctime>

// Pins the exact wording of the frame log by comparing the formatting functions with literal
// texts. In the table-driven tests a slot ending in _data fills rows, and Qt Test then runs the
// slot of the same name once per row. Whole log lines are built from the smaller pieces: a frame
// or state text is formatted first and then passed to FrameLogLine. Slots that compare translated
// words hold a LanguageScope, and the time test switches the process-wide time zone, so those
// results depend on state set up before the call.
class TestFrameLogFormat : public QObject
{
    Q_OBJECT

private slots:
    void framesReadByTheirFraming_data();
    void framesReadByTheirFraming();
    void kindsHaveTheirTextAndColour_data();
    void kindsHaveTheirTextAndColour();
    void lineReadsTimeChannelKindAndData();
    void stateLineCarriesOnlyTheStateText_data();
    void stateLineCarriesOnlyTheStateText();
    void timeTextIsLocalTimeToTheMillisecond_data();
    void timeTextIsLocalTimeToTheMillisecond();
    void viewTextKeepsEachLineOnOneLine_data();
    void viewTextKeepsEachLineOnOneLine();
    void logFileNamedByFolderAndSecond();
};

void TestFrameLogFormat::framesReadByTheirFraming_data()
{
    QTest::addColumn<QByteArray>("objData");
    QTest::addColumn<int>("nTransMode");
    QTest::addColumn<bool>("bRaw");
    QTest::addColumn<QString>("strText");

    const QByteArray objRtu = QByteArray::fromHex("01030000000ac5cd");
    QTest::newRow("RTU") << objRtu << 0 << false << "01 03 00 00 00 0a c5 cd";
    // Framing values 0 to 3 have rows of their own; any value outside them, here 9, must fall back
    // to the plain hex form.
    QTest::newRow("unknown framing reads as RTU") << objRtu << 9 << false << "01 03 00 00 00 0a c5 cd";
    QTest::newRow("empty frame") << QByteArray() << 0 << false << "";
    // The colon stands alone, the characters follow in twos, and the line end is spelled out as
    // the four characters /r/n. A blank follows each full pair, so there is one before /r/n here
    // but none after the lone 0 in the next row.
    QTest::newRow("ASCII in pairs") << QByteArray(":01030000000AF2\r\n") << 1 << false
                                    << ": 01 03 00 00 00 0A F2 /r/n";
    QTest::newRow("ASCII odd count keeps last single") << QByteArray(":010\r\n") << 1 << false << ": 01 0/r/n";
    // Raw mode shows the character codes instead: the colon is 3a, the digits 0 and 1 are 30 and
    // 31, and the line end is 0d 0a.
    QTest::newRow("ASCII raw bytes") << QByteArray(":01\r\n") << 1 << true << "3a 30 31 0d 0a";
    // The brackets hold the first six bytes. The unit number 01 is the seventh and already belongs
    // to the part after them.
    QTest::newRow("TCP header in brackets")
        << QByteArray::fromHex("00010000000601030000000a") << 2 << false << "[00 01 00 00 00 06] 01 03 00 00 00 0a";
    QTest::newRow("TCP async") << QByteArray::fromHex("000100000006") << 3 << false << "[00 01 00 00 00 06]";
    // Six bytes take 17 characters (6 * 2 digits + 5 blanks). Three bytes fill 8, so 9 blanks
    // follow to keep the closing bracket in the same column.
    QTest::newRow("TCP short frame padded") << QByteArray::fromHex("000102") << 2 << false
                                            << "[00 01 02         ]";
    QTest::newRow("TCP empty frame padded") << QByteArray() << 2 << false << "[                 ]";
    QTest::newRow("TCP raw has no brackets") << QByteArray::fromHex("000102") << 2 << true << "00 01 02";
}

void TestFrameLogFormat::framesReadByTheirFraming()
{
    QFETCH(QByteArray, objData);
    QFETCH(int, nTransMode);
    QFETCH(bool, bRaw);
    QFETCH(QString, strText);
    QCOMPARE(FormatFrameBytes(objData, quint16(nTransMode), bRaw), strText);
}

void TestFrameLogFormat::kindsHaveTheirTextAndColour_data()
{
    QTest::addColumn<int>("nKind");
    QTest::addColumn<QString>("strText");
    QTest::addColumn<QString>("strColor");

    QTest::newRow("error") << 0 << "ERR:" << "#800080";
    QTest::newRow("sent") << 1 << "SEND:" << "#0000FF";
    QTest::newRow("received") << 2 << "RECV:" << "#006400";
    // Kinds 0 to 2 have their own colours; from here on each row expects red, whether the kind is
    // known or not.
    QTest::newRow("send failed") << 3 << "SEND[Failed]:" << "#FF0000";
    QTest::newRow("time-out") << 5 << "RECV[Timeout]:" << "#FF0000";
    QTest::newRow("protocol error") << 9 << "RECV[Protocol Error]:" << "#FF0000";
    QTest::newRow("kind 11") << 11 << "Unknown Type:" << "#FF0000";
    QTest::newRow("kind 255") << 255 << "Unknown Type:" << "#FF0000";
    // Kinds are signed, so a lookup has to be bounded below as well as above.
    QTest::newRow("negative kind") << -1 << "Unknown Type:" << "#FF0000";
}

void TestFrameLogFormat::kindsHaveTheirTextAndColour()
{
    QFETCH(int, nKind);
    QFETCH(QString, strText);
    QFETCH(QString, strColor);
    // A named object lives until the slot ends. An unnamed temporary would be destroyed before the
    // comparisons ran.
    LanguageScope objEnglish(1);
    QCOMPARE(FrameKindText(nKind), strText);
    QCOMPARE(GetFrameKindColor(nKind), strColor);
}

void TestFrameLogFormat::lineReadsTimeChannelKindAndData()
{
    LanguageScope objEnglish(1);
    // Built as local time and printed as local time, so the expected text holds in any time zone.
    // The 10 ms must appear as 010.
    const qint64 nTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10)).toMSecsSinceEpoch();
    const QString strData = FormatFrameBytes(QByteArray::fromHex("01030000000ac5cd"), 0, false);
    QCOMPARE(FrameLogLine(nTime, "COM3", 1, strData), QString("[2024-05-06 07:08:09-010]COM3-SEND:01 03 00 00 00 0a c5 cd"));
    QCOMPARE(FrameLogLine(nTime, "COM3", 12, "01"), QString("[2024-05-06 07:08:09-010]COM3-Unknown Type:01"));
}

void TestFrameLogFormat::stateLineCarriesOnlyTheStateText_data()
{
    QTest::addColumn<int>("nState");
    QTest::addColumn<QString>("strText");
    QTest::newRow("connecting") << 0 << "Connecting";
    QTest::newRow("connected") << 1 << "Connected";
    QTest::newRow("closed") << 2 << "Closed";
    QTest::newRow("fault") << 3 << "Fault";
    QTest::newRow("other") << 4 << "Invalid";
    // The largest quint16, so the cast in the test keeps the value unchanged.
    QTest::newRow("top of range") << 65535 << "Invalid";
}

void TestFrameLogFormat::stateLineCarriesOnlyTheStateText()
{
    QFETCH(int, nState);
    QFETCH(QString, strText);
    LanguageScope objEnglish(1);
    const qint64 nTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10)).toMSecsSinceEpoch();
    // A state line has no kind text and no colon: the state follows the dash directly, as in
    // NET001-Connected.
    QCOMPARE(FrameLogLine(nTime, "NET001", FRAME_KIND_STATE, FrameStateText(quint16(nState))),
             "[2024-05-06 07:08:09-010]NET001-" + strText);
}

void TestFrameLogFormat::timeTextIsLocalTimeToTheMillisecond_data()
{
    QTest::addColumn<QString>("strZone");
    QTest::addColumn<QList<qint64>>("lstTimes");

    // At this instant Berlin clocks jump from 02:00 to 03:00: one millisecond earlier reads
    // 01:59:59-999, the instant itself 03:00:00-000.
    const qint64 nSpring = QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
    // Here they go back from 03:00 to 02:00, so 02:59:59-999 is followed by 02:00:00-000.
    const qint64 nAutumn = QDateTime(QDate(2024, 10, 27), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
    // The order within a list matters. These times read 07:08:09-010, 07:08:09-999, 07:08:10-000
    // and then 07:08:09-500, so text kept from an earlier call for another second would show up as
    // a mismatch.
    QTest::newRow("one second, then the next") << "UTC" << QList<qint64>{1714979289010, 1714979289999, 1714979290000,
                                                                         1714979289500};
    // Division must round down, not towards zero: -1 is 23:59:59-999 on the last day of 1969, and
    // -1001 is 23:59:58-999.
    QTest::newRow("before 1970") << "UTC" << QList<qint64>{-1, -1000, -1001, -999};
    // Lines in the second before and after a change of the clock, and back.
    QTest::newRow("summer time begins") << "Europe/Berlin"
                                        << QList<qint64>{nSpring - 1, nSpring, nSpring + 1, nSpring - 1000};
    QTest::newRow("summer time ends") << "Europe/Berlin"
                                      << QList<qint64>{nAutumn - 1, nAutumn, nAutumn + 999, nAutumn - 1};
}

void TestFrameLogFormat::timeTextIsLocalTimeToTheMillisecond()
{
    QFETCH(QString, strZone);
    QFETCH(QList<qint64>, lstTimes);
    const QByteArray objOldZone = qgetenv("TZ");
    qputenv("TZ", strZone.toLatin1());
    // Makes the C library read the new TZ; this has to come before the first conversion.
    tzset();
    for (qint64 nTime : lstTimes) {
        // Qt's own conversion under the same zone is the reference, so no local times need to be
        // written out in the table.
        const QString strExpected =
            QDateTime::fromMSecsSinceEpoch(nTime).toString(QStringLiteral("[yyyy-MM-dd hh:mm:ss-zzz]"));
        QCOMPARE(FrameTimeText(nTime), strExpected);
    }
    // A null array means TZ was not set at all. Testing for empty instead would mix that up with a
    // variable set to an empty text, which the C library treats differently.
    if (objOldZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", objOldZone);
    tzset();
}

void TestFrameLogFormat::viewTextKeepsEachLineOnOneLine_data()
{
    QTest::addColumn<QString>("strLine");
    QTest::addColumn<QString>("strShown");

    const QString strBad(QChar(0xFFFD));
    QTest::newRow("plain") << "COM3-SEND:01" << "COM3-SEND:01";
    // Markup passes through unescaped, so whatever displays the result has to take it as plain
    // text.
    QTest::newRow("markup stays text") << "x</font><font color=\"#FFFFFF\">a<br>b"
                                       << "x</font><font color=\"#FFFFFF\">a<br>b";
    // The NUL is added as a QChar because a C string literal would end at it.
    QTest::newRow("NUL") << QString("a") + QChar(0) + "b" << "a" + strBad + "b";
    // Each line-breaking character is replaced by one U+FFFD, so the text keeps its length.
    QTest::newRow("line feed and carriage return") << "a\nb\rc" << "a" + strBad + "b" + strBad + "c";
    QTest::newRow("separators") << QString("a") + QChar(QChar::LineSeparator) + "b" + QChar(QChar::ParagraphSeparator)
                                << "a" + strBad + "b" + strBad;
    // Decoding has already turned the bad bytes into replacement characters; the view text must
    // leave those as they are.
    QTest::newRow("invalid UTF-8 decoded") << QString::fromUtf8("st\xff\xfe") << QString::fromUtf8("st\xff\xfe");
}

void TestFrameLogFormat::viewTextKeepsEachLineOnOneLine()
{
    QFETCH(QString, strLine);
    QFETCH(QString, strShown);
    QCOMPARE(FrameViewText(strLine), strShown);
}

void TestFrameLogFormat::logFileNamedByFolderAndSecond()
{
    const QDateTime objTime(QDate(2025, 1, 2), QTime(3, 4, 5, 678));
    // The time uses underscores because Windows allows no colon in file names. The 678 ms are
    // dropped, not rounded up to second 06.
    QCOMPARE(FrameLogFileName("/tmp/logs", objTime), QString("/tmp/logs/KorvantFrameLog(2025-01-02 03_04_05).txt"));
}

// Starts a QCoreApplication only, so the test runs without a display. The moc include below is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFrameLogFormat)
#include "tst_framelogformat.moc"
