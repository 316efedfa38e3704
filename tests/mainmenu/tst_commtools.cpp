// The tools window and its conversions: epoch seconds, float bit patterns,
// text and hexadecimal bytes, the CRC and size of bytes and of files read in
// pieces, and the byte dump checked against an independent dump (xxd).

#include "app/msgtable.h"
#include "app/platform/desktopopener.h"
#include "app/platform/snackbar.h"
#include "app/msgbox.h"
#include "comm/modbuscodec.h"
#include "mainwin/commtoolrules.h"
#include "mainwin/dlgcommtools.h"
#include "mainwin/dlgfilesel.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace {

// Reads the text as a plain clock time and marks it as UTC, so the expected second counts hold in
// whatever time zone the test runs.
QDateTime Utc(const QString &strText)
{
    QDateTime objTime = QDateTime::fromString(strText, "yyyy-MM-dd hh:mm:ss");
    // Relabels the same clock reading as UTC without shifting it: "1970-01-02 00:00:00" stays
    // midnight and stands for second 86400.
    objTime.setTimeSpec(Qt::UTC);
    return objTime;
}

// Replaces the file's content. The check macros return from this helper only: a failed open or
// write is recorded, but the calling test goes on. The file is flushed and closed when objFile
// leaves scope, so the caller can read it back at once.
void WriteFile(const QString &strPath, const QByteArray &objBytes)
{
    QFile objFile(strPath);
    QVERIFY(objFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(objFile.write(objBytes), qint64(objBytes.size()));
}

// Fills the bytes from their index, so a case can build the same content twice. The i / 251 term
// keeps large blocks from repeating: byte 0 is 0, while byte 1 << 20 is 81 (1048576 / 251 = 4177,
// and 4177 & 0xFF = 81). A piece read twice therefore differs from the right content. Sizes above
// about 16 million would overflow the int product.
QByteArray Pattern(int nSize)
{
    QByteArray objBytes(nSize, Qt::Uninitialized);
    for (int i = 0; i < nSize; ++i)
        objBytes[i] = char((i * 131 + i / 251) & 0xFF);
    return objBytes;
}

// Looks the field up by its object name, at any depth in the dialog. An unknown name gives
// nullptr, which the callers dereference unchecked, so renaming a field in the dialog means
// renaming it here.
QLineEdit *Field(CDlgCommTools &objTools, const char *pName)
{
    return objTools.findChild<QLineEdit *>(pName);
}

// Finds a button by its "role" property instead of its caption, which changes with the language.
// The first match wins; no match gives nullptr.
QPushButton *Button(CDlgCommTools &objTools, const char *pRole)
{
    for (QPushButton *pButton : objTools.findChildren<QPushButton *>()) {
        if (pButton->property("role").toString() == pRole)
            return pButton;
    }
    return nullptr;
}

// Types the text as a user would, so the field's textEdited handler runs.
void Type(QLineEdit *pEdit, const QString &strText)
{
    pEdit->selectAll();
    QTest::keyClick(pEdit, Qt::Key_Delete);
    // Each key raises textEdited on its own, so the handler also sees every unfinished text, such
    // as "3" and "3F" on the way to "3F C0 00 00". The cases check only the state after the last
    // key.
    QTest::keyClicks(pEdit, strText);
}

// An absent snackbar and an empty message read the same here, so an empty result means only that
// no notice can be seen.
QString CurrentToast()
{
    return g_pSnackbar ? g_pSnackbar->currentMessage() : QString();
}

} // namespace

// Qt Test runs each slot once per row of the _data slot of the same name, with cleanup() after
// every row. Some cases call the conversion functions directly; the others build a new
// CDlgCommTools and work it through its fields and buttons. What cases share is the temporary
// folder, the toast host and the process-wide snackbar and desktop opener.
class TstCommTools : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so files written by one row are still there for the next.
    // Cases keep apart by using their own file names.
    QTemporaryDir m_objDir;
    // A widget as a member needs the application object to exist first; QTEST_MAIN creates that
    // before the test object.
    QWidget m_objToastHost;

private slots:
    void initTestCase()
    {
        InitGuiTestLook();
        // A failure in initTestCase() keeps all the cases from running, so none of them writes to
        // a folder that was never made.
        QVERIFY(m_objDir.isValid());
        m_objToastHost.resize(600, 200);
        CreateSnackbar(&m_objToastHost);
    }

    void cleanup()
    {
        // Two cases install an opener that holds a reference to a local list. It has to be dropped
        // here, which also happens after a failed check has left the case early, or a later export
        // could write to a list that is gone.
        SetDesktopOpener(DesktopOpener());
        // A fresh toast per case, so the current notice is the case's own.
        CreateSnackbar(&m_objToastHost);
    }

    void epochSecondsOfDateTimes_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<quint32>("secs");
        QTest::newRow("the epoch") << Utc("1970-01-01 00:00:00") << 0u;
        QTest::newRow("a day later") << Utc("1970-01-02 00:00:00") << 86400u;
        // 4294967295 is the largest quint32. The row one second later expects the same number,
        // where plain wrapping would give 0.
        QTest::newRow("last second") << Utc("2106-02-07 06:28:15") << 4294967295u;
        QTest::newRow("before 1970") << Utc("1969-12-31 23:59:59") << 4294967295u;
        QTest::newRow("after 2106") << Utc("2106-02-07 06:28:16") << 4294967295u;
        // Midnight at one hour east of UTC is 23:00 UTC the day before: 946684800 - 3600 =
        // 946681200.
        QTest::newRow("local time counts as its UTC instant")
            << QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::OffsetFromUTC, 3600) << 946681200u;
    }
    void epochSecondsOfDateTimes()
    {
        QFETCH(QDateTime, time);
        QFETCH(quint32, secs);
        QCOMPARE(EpochSecsOf(time), secs);
    }

    // The three readers differ in what they refuse. Hexadecimal takes blanks and a prefix but no
    // sign, decimal takes -2147483648 to 4294967295, and the epoch reader refuses nothing and
    // turns unusable text into 0.
    void numberTexts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<quint32>("value");
        QTest::newRow("hex with blanks") << "hex" << "3F C0 00 00" << true << 0x3FC00000u;
        QTest::newRow("hex with prefix") << "hex" << "0X3FC00000" << true << 0x3FC00000u;
        QTest::newRow("hex lower prefix") << "hex" << "0xff" << true << 0xFFu;
        // Nine digits, yet readable: the limit is on the value, not on the number of digits.
        QTest::newRow("hex leading zeros") << "hex" << "0X000000012" << true << 0x12u;
        QTest::newRow("hex largest") << "hex" << "FFFFFFFF" << true << 0xFFFFFFFFu;
        // Without its blanks this is 0x100000000, one more than 32 bits can hold.
        QTest::newRow("hex above FFFFFFFF") << "hex" << "1 0000 0000" << false << 0u;
        QTest::newRow("hex not hex") << "hex" << "3G" << false << 0u;
        QTest::newRow("hex sign") << "hex" << "-1" << false << 0u;
        QTest::newRow("hex empty") << "hex" << " " << false << 0u;
        QTest::newRow("hex prefix only") << "hex" << "0X" << false << 0u;
        QTest::newRow("dec largest") << "dec" << "4294967295" << true << 4294967295u;
        QTest::newRow("dec above") << "dec" << "4294967296" << false << 0u;
        // A negative number stands for its two's complement bits, so -1 and 4294967295 give the
        // same value.
        QTest::newRow("dec -1") << "dec" << "-1" << true << 0xFFFFFFFFu;
        QTest::newRow("dec lowest") << "dec" << "-2147483648" << true << 0x80000000u;
        QTest::newRow("dec below") << "dec" << "-2147483649" << false << 0u;
        QTest::newRow("dec letters") << "dec" << "12a" << false << 0u;
        QTest::newRow("epoch largest") << "epoch" << "4294967295" << true << 4294967295u;
        QTest::newRow("epoch above reads 0") << "epoch" << "4294967296" << true << 0u;
        QTest::newRow("epoch negative reads 0") << "epoch" << "-5" << true << 0u;
        QTest::newRow("epoch text reads 0") << "epoch" << "abc" << true << 0u;
    }
    void numberTexts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(quint32, value);
        quint32 nRead = 0;
        // Stays true for the epoch rows, because ReadEpochDec() has no way to report a failure.
        bool bRead = true;
        if (kind == "hex")
            bRead = ReadHex32(text, nRead);
        else if (kind == "dec")
            bRead = ReadDec32(text, nRead);
        else
            nRead = ReadEpochDec(text);
        QCOMPARE(bRead, readable);
        // For refused text only the return value is checked; the 0 in those rows merely fills the
        // column.
        if (readable)
            QCOMPARE(nRead, value);
    }

    void textAndHexBytes_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        // Every byte is followed by a blank, the last one too, so the expected text ends in one.
        QTest::newRow("letters") << "toHex" << "AB" << "41 42 ";
        QTest::newRow("Latin-1 letter") << "toHex" << QString::fromUtf8("é") << "E9 ";
        // A character with no Latin-1 code becomes the byte 00 and the text after it is still
        // converted.
        QTest::newRow("outside Latin-1") << "toHex" << QString::fromUtf8("中a") << "00 61 ";
        QTest::newRow("empty") << "toHex" << "" << "";
        QTest::newRow("control byte as blank") << "toText" << "41 00 42" << "A B";
        QTest::newRow("line feed kept") << "toText" << "41 0A 42" << "A\nB";
        QTest::newRow("carriage return as blank") << "toText" << "41 0D 42" << "A B";
        // Bytes are read as UTF-8 although text is written as Latin-1, so beyond ASCII the two
        // directions are not inverses: "é" gives E9, which alone is no complete UTF-8 sequence.
        QTest::newRow("UTF-8") << "toText" << "E4 B8 AD" << QString::fromUtf8("中");
        QTest::newRow("no hex at all") << "toText" << "zz" << "";
    }
    void textAndHexBytes()
    {
        QFETCH(QString, direction);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QCOMPARE(direction == "toHex" ? TextToHexBytes(input) : HexBytesToText(input), output);
    }

    void fileCrcIsReadInPieces_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("six bytes") << 6;
        // Leaves 17 bytes after the first 1 << 20, while the next row ends exactly on a multiple.
        // The CRC has to carry on from piece to piece in both.
        QTest::newRow("past one piece") << (1 << 20) + 17;
        QTest::newRow("three pieces") << 3 * (1 << 20);
    }
    void fileCrcIsReadInPieces()
    {
        QFETCH(int, size);
        const QByteArray objBytes = Pattern(size);
        const QString strPath = m_objDir.filePath(QString("crc-%1.bin").arg(size));
        WriteFile(strPath, objBytes);
        const FILE_CRC_S stResult = ComputeFileCrc(strPath);
        QVERIFY(stResult.bRead);
        QCOMPARE(stResult.nSize, qint64(size));
        QCOMPARE(stResult.nCrc, ModbusCRC16(objBytes));
        // Checks against the bitwise calculation as well, so an error in ModbusCRC16() cannot hide
        // by being on both sides of the comparison.
        QCOMPARE(stResult.nCrc, ModbusCRC16Bitwise(reinterpret_cast<const quint8 *>(objBytes.constData()),
                                                   unsigned(objBytes.size())));
        // With no bytes the CRC keeps its start value 0xFFFF. This tells an empty file from an
        // unreadable one, which gives 0.
        if (size == 0)
            QCOMPARE(stResult.nCrc, quint16(0xFFFF));
    }

    void unreadableFilesGiveNoCrc_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "missing.bin";
        QTest::newRow("a folder") << "folder";
    }
    void unreadableFilesGiveNoCrc()
    {
        QFETCH(QString, name);
        const QString strPath = m_objDir.filePath(name);
        // A folder exists under the given path but cannot be read as a file, so testing for
        // existence alone would not be enough.
        if (name == "folder")
            QVERIFY(QDir().mkpath(strPath));
        const FILE_CRC_S stResult = ComputeFileCrc(strPath);
        // bRead is what marks the failure: a size of 0 is also right for an empty file.
        QVERIFY(!stResult.bRead);
        QCOMPARE(stResult.nSize, qint64(0));
        QCOMPARE(stResult.nCrc, quint16(0));
        QCOMPARE(WriteHexDump(strPath, HexDumpPath(strPath)), HEX_DUMP_NO_SOURCE);
    }

    void epochFieldsSettleEachOther_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dec");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("time");
        QTest::newRow("decimal largest") << "epoch10Edit" << "4294967295" << "4294967295" << "0XFFFFFFFF"
                                         << "2106-02-07 06:28:15";
        // 0x00015180 is 86400, one day. The edited field itself is rewritten too, to a prefix and
        // eight digits.
        QTest::newRow("hex with blanks") << "epoch16Edit" << "0X 0001 5180" << "86400" << "0X00015180"
                                         << "1970-01-02 00:00:00";
        QTest::newRow("hex unreadable") << "epoch16Edit" << "xyz" << "0" << "0X00000000"
                                        << "1970-01-01 00:00:00";
        QTest::newRow("decimal too large") << "epoch10Edit" << "99999999999" << "0" << "0X00000000"
                                           << "1970-01-01 00:00:00";
    }
    void epochFieldsSettleEachOther()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, dec);
        QFETCH(QString, hex);
        QFETCH(QString, time);
        CDlgCommTools objTools;
        // Start elsewhere, so every field has to change.
        Field(objTools, "epoch10Edit")->setText("12345");
        // setText() raises no textEdited, so this passes only if the epoch fields also react to
        // changes made by the program, unlike the value fields, which are tested by typing.
        Field(objTools, qPrintable(field))->setText(text);
        QCOMPARE(Field(objTools, "epoch10Edit")->text(), dec);
        QCOMPARE(Field(objTools, "epoch16Edit")->text(), hex);
        // Compares the clock reading shown, not the instant, so the rows need the edit to work in
        // UTC.
        QCOMPARE(objTools.findChild<QDateTimeEdit *>()->dateTime().toString("yyyy-MM-dd hh:mm:ss"), time);
    }

    void dateBefore1970CannotBeChosen()
    {
        CDlgCommTools objTools;
        auto *pEdit = objTools.findChild<QDateTimeEdit *>();
        // A date below the range is moved up to the epoch instead of being passed on as a negative
        // count.
        pEdit->setDateTime(Utc("1960-05-01 00:00:00"));
        QCOMPARE(pEdit->dateTime(), Utc("1970-01-01 00:00:00"));
        QCOMPARE(Field(objTools, "epoch10Edit")->text(), QString("0"));
        pEdit->setDateTime(Utc("2001-09-09 01:46:40"));
        QCOMPARE(Field(objTools, "epoch10Edit")->text(), QString("1000000000"));
        QCOMPARE(Field(objTools, "epoch16Edit")->text(), QString("0X3B9ACA00"));
    }

    // An empty expectation means "not checked" and stands in the column of the field being typed
    // into, whose text is compared with the input instead.
    void valueFieldsConvertTheUsersEdit_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("floatText");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("dec");
        // 0x3FC00000 has exponent bits 127 and the top fraction bit set, so it is 1.5 as a float
        // and 1069547520 as an unsigned number.
        QTest::newRow("hex 3F C0 00 00") << "value16Edit" << "3F C0 00 00" << "1.500000" << "" << "1069547520";
        // Zero looks different by route: unreadable hexadecimal gives "0.0", while an unusable
        // decimal gives "0.000000".
        QTest::newRow("hex not hex") << "value16Edit" << "hello" << "0.0" << "" << "0";
        QTest::newRow("hex above FFFFFFFF") << "value16Edit" << "1FFFFFFFF" << "0.0" << "" << "0";
        QTest::newRow("float 1.5") << "floatEdit" << "1.5" << "" << "0X3FC00000" << "1069547520";
        QTest::newRow("float zero") << "floatEdit" << "0" << "" << "0" << "0";
        QTest::newRow("float unreadable") << "floatEdit" << "abc" << "" << "0" << "0";
        QTest::newRow("float negative") << "floatEdit" << "-1.5" << "" << "0XBFC00000" << "3217031168";
        // -1077936128 + 4294967296 = 3217031168, so this row and the next name the same bits,
        // 0xBFC00000. Both spellings must be accepted, though the dialog itself writes the
        // unsigned one.
        QTest::newRow("dec negative") << "value10Edit" << "-1077936128" << "-1.500000" << "0XBFC00000" << "";
        QTest::newRow("dec unsigned of a negative float")
            << "value10Edit" << "3217031168" << "-1.500000" << "0XBFC00000" << "";
        QTest::newRow("hex of a negative float") << "value16Edit" << "0XBFC00000" << "-1.500000" << "" << "3217031168";
        QTest::newRow("dec out of range") << "value10Edit" << "5000000000" << "0.000000" << "0" << "";
    }
    void valueFieldsConvertTheUsersEdit()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, floatText);
        QFETCH(QString, hex);
        QFETCH(QString, dec);
        CDlgCommTools objTools;
        Type(Field(objTools, qPrintable(field)), text);
        // The field being edited keeps the text exactly as typed, blanks included; rewriting it at
        // each key would disturb the user's typing.
        QCOMPARE(Field(objTools, qPrintable(field))->text(), text);
        if (!floatText.isEmpty())
            QCOMPARE(Field(objTools, "floatEdit")->text(), floatText);
        if (!hex.isEmpty())
            QCOMPARE(Field(objTools, "value16Edit")->text(), hex);
        if (!dec.isEmpty())
            QCOMPARE(Field(objTools, "value10Edit")->text(), dec);
    }

    void bytesBoxConversions_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("crc");
        QTest::newRow("empty CRC") << "crc" << "" << "" << "0" << "65535";
        // 52677 is 0xCDC5. The box keeps its bytes, since a CRC only reads them; the two
        // conversions below replace the text and leave size and CRC at 0.
        QTest::newRow("six bytes CRC") << "crc" << "01 03 00 00 00 0A" << "01 03 00 00 00 0A" << "6" << "52677";
        QTest::newRow("to text") << "string" << "41 00 42" << "A B" << "0" << "0";
        QTest::newRow("to bytes") << "bytes" << "A B" << "41 20 42 " << "0" << "0";
    }
    void bytesBoxConversions()
    {
        QFETCH(QString, button);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(QString, size);
        QFETCH(QString, crc);
        CDlgCommTools objTools;
        objTools.findChild<QTextEdit *>()->setPlainText(input);
        QTest::mouseClick(Button(objTools, qPrintable(button)), Qt::LeftButton);
        QCOMPARE(objTools.findChild<QTextEdit *>()->toPlainText(), output);
        QCOMPARE(Field(objTools, "sizeEdit")->text(), size);
        QCOMPARE(Field(objTools, "crc10Edit")->text(), crc);
        if (button == "crc")
            QCOMPARE(Field(objTools, "crc16Edit")->text(), QString::asprintf("0X%.4X", crc.toUInt()));
        // The button has to be usable again after a conversion, whichever one ran.
        QVERIFY(Button(objTools, "bytes")->isEnabled());
    }

    void tooLongTextIsRefused()
    {
        CDlgCommTools objTools;
        // Exactly as many characters as the limit, and already refused: the longest accepted text
        // is one shorter.
        const QString strLong(TEXT_TO_BYTES_LIMIT, QChar('a'));
        auto *pBox = objTools.findChild<QTextEdit *>();
        pBox->setPlainText(strLong);
        QTest::mouseClick(Button(objTools, "bytes"), Qt::LeftButton);
        QCOMPARE(CurrentToast(), GetMsgText(412));
        // A refusal leaves the user's text in the box.
        QCOMPARE(pBox->toPlainText().size(), strLong.size());
        QVERIFY(Button(objTools, "bytes")->isEnabled());
    }

    void sizeShowsAbove32Bits()
    {
        CDlgCommTools objTools;
        // Hands the size over directly, so no file of 5 GiB is needed. The cast comes before the
        // shift because 5 << 30 does not fit an int.
        objTools.SetCrcResults(0x1234, qint64(5) << 30);
        QCOMPARE(Field(objTools, "sizeEdit")->text(), QString("5368709120"));
        QCOMPARE(Field(objTools, "crc16Edit")->text(), QString("0X1234"));
    }

    void importComputesTheFileResults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("readable");
        QTest::newRow("six bytes") << "six.bin" << 6 << true;
        QTest::newRow("empty file") << "empty.bin" << 0 << true;
        // The folder "nowhere" is never made, so the file cannot exist.
        QTest::newRow("unreadable") << "nowhere/none.bin" << 0 << false;
    }
    void importComputesTheFileResults()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(bool, readable);
        const QString strPath = m_objDir.filePath(name);
        const QByteArray objBytes = Pattern(size);
        if (readable)
            WriteFile(strPath, objBytes);
        CDlgCommTools objTools;
        ScriptedPrompts objPrompts;
        // Set up before the click, since it answers the file dialog in the user's place: it enters
        // the path and returns Accepted.
        objPrompts.onDialog([strPath](QDialog *pDialog) {
            pDialog->findChild<QLineEdit *>()->setText(strPath);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(Button(objTools, "import"), Qt::LeftButton);
        // value(0) gives an empty entry if no dialog came up, so the case fails with a comparison
        // instead of reading past the end.
        QCOMPARE(objPrompts.seen().value(0).strDialogClass, QString("CDlgFileSel"));
        QCOMPARE(objTools.SourceFile(), strPath);
        QCOMPARE(Field(objTools, "sizeEdit")->text(), QString::number(size));
        // An unreadable file shows 0, an empty one 65535, although both show size 0.
        const quint16 nCrc = readable ? ModbusCRC16(objBytes) : 0;
        QCOMPARE(Field(objTools, "crc10Edit")->text(), QString::number(nCrc));
        // Expecting no notice after a good import relies on the fresh snackbar that cleanup()
        // makes after each row.
        QCOMPARE(CurrentToast(), readable ? QString() : GetMsgText(MSG_FILE_OPEN_FAILED));
    }

    // Checked against xxd, twice in a row (the second dump replaces the first),
    // and opened as a file address.
    void dumpMatchesXxd_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("20 bytes, two lines") << 20;
        QTest::newRow("16 bytes, one line") << 16;
        QTest::newRow("empty") << 0;
        // 65541 bytes make 4096 full lines and one of five bytes.
        QTest::newRow("past the read piece") << 65536 + 5;
    }
    void dumpMatchesXxd()
    {
        QFETCH(int, size);
        const QString strXxd = QStandardPaths::findExecutable("xxd");
        if (strXxd.isEmpty())
            QSKIP("xxd is not installed (package xxd)");
        const QString strSource = m_objDir.filePath(QString("dump %1.bin").arg(size));
        WriteFile(strSource, Pattern(size));
        QList<QUrl> lstOpened;
        SetDesktopOpener([&lstOpened](const QUrl &objUrl) {
            lstOpened << objUrl;
            return true;
        });
        // Leaves an old, longer file in the way. The dump of 20 bytes takes 62 characters, so one
        // that did not cut the file first would leave a tail of "x" and fail the line count or the
        // comparison.
        WriteFile(HexDumpPath(strSource), QByteArray(100000, 'x'));

        CDlgCommTools objTools;
        ScriptedPrompts objPrompts;
        objPrompts.onDialog([strSource](QDialog *pDialog) {
            pDialog->findChild<QLineEdit *>()->setText(strSource);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(Button(objTools, "import"), Qt::LeftButton);
        for (int nRun = 0; nRun < 2; ++nRun)
            QTest::mouseClick(Button(objTools, "export"), Qt::LeftButton);

        // Spelled out instead of taken from HexDumpPath(), so the file name itself is tested.
        const QString strDump = strSource + "_Bytes.txt";
        QFile objDump(strDump);
        QVERIFY(objDump.open(QIODevice::ReadOnly));
        const QByteArray objText = objDump.readAll();
        QProcess objXxd;
        // Plain output, 16 bytes a line, in lower case and without blanks; the dump is brought to
        // that form before comparing.
        objXxd.start(strXxd, {"-p", "-c", "16", strSource});
        QVERIFY(objXxd.waitForFinished(10000));
        const QList<QByteArray> lstExpected = objXxd.readAllStandardOutput().split('\n');
        QList<QByteArray> lstLines = objText.split('\n');
        // Rounds up to whole lines and adds the empty part after the last line feed: 20 bytes give
        // 35 / 16 + 1 = 3. An empty dump still splits into one empty part, which matches 0 + 1.
        QCOMPARE(lstLines.size(), (size + 15) / 16 + 1);
        QCOMPARE(lstLines.takeLast(), QByteArray());
        for (int i = 0; i < lstLines.size(); ++i) {
            const QByteArray objLine = lstLines.at(i);
            QVERIFY(objLine.endsWith(' '));
            QCOMPARE(objLine.count(' '), i + 1 < lstLines.size() ? 16 : size - 16 * i);
            QCOMPARE(QByteArray(objLine).replace(' ', "").toLower(), lstExpected.at(i));
        }
        // Each of the two exports opens the dump once, with the blank in its name intact.
        QCOMPARE(lstOpened, (QList<QUrl>{QUrl::fromLocalFile(strDump), QUrl::fromLocalFile(strDump)}));
    }

    void exportRefusals_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<int>("toast");
        QTest::newRow("no source chosen") << false << MSG_NO_SOURCE;
        QTest::newRow("source gone") << true << MSG_OPEN_FAILED;
    }
    void exportRefusals()
    {
        QFETCH(bool, chosen);
        QFETCH(int, toast);
        const QString strSource = m_objDir.filePath("gone.bin");
        // Makes sure the source is missing; the result is ignored, as there is usually nothing to
        // remove.
        QFile::remove(strSource);
        CDlgCommTools objTools;
        ScriptedPrompts objPrompts;
        if (chosen) {
            objPrompts.onDialog([strSource](QDialog *pDialog) {
                pDialog->findChild<QLineEdit *>()->setText(strSource);
                return int(QDialog::Accepted);
            });
            QTest::mouseClick(Button(objTools, "import"), Qt::LeftButton);
            // Importing the missing file raises a notice of its own. A new snackbar drops it, so
            // the check below sees only what the export reports.
            CreateSnackbar(&m_objToastHost);
        }
        QList<QUrl> lstOpened;
        SetDesktopOpener([&lstOpened](const QUrl &objUrl) {
            lstOpened << objUrl;
            return true;
        });
        QTest::mouseClick(Button(objTools, "export"), Qt::LeftButton);
        QCOMPARE(CurrentToast(), GetMsgText(toast));
        QVERIFY(lstOpened.isEmpty());
        // A refused export must not leave even an empty dump behind.
        QVERIFY(!QFile::exists(HexDumpPath(strSource)));
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("zh") << 0;
        QTest::newRow("en") << 1;
    }
    void screenshots()
    {
        QFETCH(int, language);
        // Stands before the dialog so that its captions are built in the row's language.
        LanguageScope objLanguage(language);
        CDlgCommTools objTools;
        objTools.findChild<QTextEdit *>()->setPlainText("01 03 00 00 00 0A");
        Field(objTools, "epoch10Edit")->setText("1000000000");
        // Typed, not set, because the value fields convert on the user's edits; the epoch field
        // above follows setText() as well.
        Type(Field(objTools, "floatEdit"), "1.5");
        QTest::mouseClick(Button(objTools, "crc"), Qt::LeftButton);
        QVERIFY(!SaveScreenshot(&objTools, "mainmenu", "tools").isEmpty());
        // Every label and button text fits its widget.
        for (QLabel *pLabel : objTools.findChildren<QLabel *>())
            QVERIFY2(pLabel->fontMetrics().horizontalAdvance(pLabel->text()) <= pLabel->width(),
                     qPrintable(pLabel->text()));
        for (QPushButton *pButton : objTools.findChildren<QPushButton *>())
            QVERIFY2(pButton->fontMetrics().horizontalAdvance(pButton->text()) < pButton->width(),
                     qPrintable(pButton->text()));
    }
};

// The .moc file is included below because the Q_OBJECT class is declared in this source file, not
// in a header.
QTEST_MAIN(TstCommTools)
#include "tst_commtools.moc"
