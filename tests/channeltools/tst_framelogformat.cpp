// The text of the frame log: bytes by framing, kind texts and colours, the
// event line, its escaped coloured form and the log file's name.

#include "app/syspara.h"
#include "mainwin/framelogformat.h"
#include "support/languagescope.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>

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
    void peerBytesNeverActAsMarkup_data();
    void peerBytesNeverActAsMarkup();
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
    QTest::newRow("unknown framing reads as RTU") << objRtu << 9 << false << "01 03 00 00 00 0a c5 cd";
    QTest::newRow("empty frame") << QByteArray() << 0 << false << "";
    QTest::newRow("ASCII in pairs") << QByteArray(":01030000000AF2\r\n") << 1 << false
                                    << ": 01 03 00 00 00 0A F2 /r/n";
    QTest::newRow("ASCII odd count keeps last single") << QByteArray(":010\r\n") << 1 << false << ": 01 0/r/n";
    QTest::newRow("ASCII raw bytes") << QByteArray(":01\r\n") << 1 << true << "3a 30 31 0d 0a";
    QTest::newRow("TCP header in brackets")
        << QByteArray::fromHex("00010000000601030000000a") << 2 << false << "[00 01 00 00 00 06] 01 03 00 00 00 0a";
    QTest::newRow("TCP async") << QByteArray::fromHex("000100000006") << 3 << false << "[00 01 00 00 00 06]";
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
    QTest::newRow("send failed") << 3 << "SEND[Failed]:" << "#FF0000";
    QTest::newRow("time-out") << 5 << "RECV[Timeout]:" << "#FF0000";
    QTest::newRow("protocol error") << 9 << "RECV[Protocol Error]:" << "#FF0000";
    QTest::newRow("kind 11") << 11 << "Unknown Type:" << "#FF0000";
    QTest::newRow("kind 255") << 255 << "Unknown Type:" << "#FF0000";
    QTest::newRow("negative kind") << -1 << "Unknown Type:" << "#FF0000";
}

void TestFrameLogFormat::kindsHaveTheirTextAndColour()
{
    QFETCH(int, nKind);
    QFETCH(QString, strText);
    QFETCH(QString, strColor);
    LanguageScope objEnglish(1);
    QCOMPARE(FrameKindText(nKind), strText);
    QCOMPARE(GetFrameKindColor(nKind), strColor);
}

void TestFrameLogFormat::lineReadsTimeChannelKindAndData()
{
    LanguageScope objEnglish(1);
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
    QTest::newRow("top of range") << 65535 << "Invalid";
}

void TestFrameLogFormat::stateLineCarriesOnlyTheStateText()
{
    QFETCH(int, nState);
    QFETCH(QString, strText);
    LanguageScope objEnglish(1);
    const qint64 nTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10)).toMSecsSinceEpoch();
    QCOMPARE(FrameLogLine(nTime, "NET001", FRAME_KIND_STATE, FrameStateText(quint16(nState))),
             "[2024-05-06 07:08:09-010]NET001-" + strText);
}

void TestFrameLogFormat::peerBytesNeverActAsMarkup_data()
{
    QTest::addColumn<QString>("strLine");
    QTest::addColumn<QString>("strShown");

    QTest::newRow("plain") << "COM3-SEND:01" << "COM3-SEND:01";
    QTest::newRow("less-than and ampersand") << "NET1-RECV:: <b>&amp;" << "NET1-RECV:: <b>&amp;";
    QTest::newRow("closing font tag") << "x</font><font color=\"#FFFFFF\">hidden"
                                      << "x</font><font color=\"#FFFFFF\">hidden";
    QTest::newRow("line break markup") << "a<br>b" << "a<br>b";
    QTest::newRow("NUL shown as replacement") << QString("a") + QChar(0) + "b" << QString("a") + QChar(0xFFFD) + "b";
    QTest::newRow("invalid UTF-8 decoded") << QString::fromUtf8("st\xff\xfe") << QString::fromUtf8("st\xff\xfe");
}

void TestFrameLogFormat::peerBytesNeverActAsMarkup()
{
    QFETCH(QString, strLine);
    QFETCH(QString, strShown);
    const QString strHtml = ColouredFrameLine(strLine, 2);
    QVERIFY(strHtml.startsWith("< font color = \"#006400\">"));
    QVERIFY(strHtml.endsWith("</font><br>"));
    QCOMPARE(strHtml.count("<br>"), 1);

    QTextDocument objDoc;
    objDoc.setHtml(strHtml);
    QCOMPARE(objDoc.toPlainText().trimmed(), strShown);
    // The whole line keeps the colour of its kind.
    const QTextCharFormat objFormat = objDoc.begin().begin().fragment().charFormat();
    QCOMPARE(objFormat.foreground().color(), QColor("#006400"));
}

void TestFrameLogFormat::logFileNamedByFolderAndSecond()
{
    const QDateTime objTime(QDate(2025, 1, 2), QTime(3, 4, 5, 678));
    QCOMPARE(FrameLogFileName("/tmp/logs", objTime), QString("/tmp/logs/KorvantFrameLog(2025-01-02 03_04_05).txt"));
}

QTEST_GUILESS_MAIN(TestFrameLogFormat)
#include "tst_framelogformat.moc"
