/*
 * Checks two ways of reading comma-separated text, and the writer that pairs with the second.
 * CCsvReader::Load takes a file and a codec name and cuts lines at commas whatever the quotes say;
 * SplitCsvText takes decoded text and honours quotes, and CsvJoinFields writes lines it can read
 * back. The last test covers the codec behind CsvTextCodec and DecodeCsvText. Tests that need a
 * file hand bytes to Write and pass the path it returns to Load; table-driven tests take their
 * rows from the function with the _data suffix.
 */
#include "app/csvreader.h"
#include "app/csvtext.h"

#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

class TestCsvReader : public QObject
{
    Q_OBJECT

private slots:
    void linesSplitAtEveryComma_data();
    void linesSplitAtEveryComma();
    void emptyLinesAddNoRow();
    void decimalsSurviveWhateverTheLocale();
    void textIsReadThroughTheNamedCodec();
    void cellsOutsideTheTableAreEmpty();
    void missingFileKeepsTheEarlierRows();
    void quotedFieldsKeepTheirText_data();
    void quotedFieldsKeepTheirText();
    void writtenFieldsReadBackAsThemselves_data();
    void writtenFieldsReadBackAsThemselves();
    void gbkFilesReadTheSameAsGb18030();

private:
    // Shared by the tests of this object and removed with it. Write uses one name in it, so a new
    // call replaces the earlier file.
    QTemporaryDir m_objDir;
    QString Write(const QByteArray &baContent);
};

// The bytes go out unchanged, without text mode, so a test decides its own line ends. The file is
// closed when objFile goes out of scope, so the content is complete before the caller opens the
// path. An empty path means the file could not be opened.
QString TestCsvReader::Write(const QByteArray &baContent)
{
    const QString strPath = m_objDir.filePath("data.csv");
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    objFile.write(baContent);
    return strPath;
}

void TestCsvReader::linesSplitAtEveryComma_data()
{
    QTest::addColumn<QByteArray>("baLine");
    QTest::addColumn<QStringList>("lstFields");
    QTest::newRow("three fields") << QByteArray("a,b,c") << QStringList{"a", "b", "c"};
    QTest::newRow("empty middle field") << QByteArray("a,,c") << QStringList{"a", "", "c"};
    QTest::newRow("trailing separator starts no field") << QByteArray("a,b,") << QStringList{"a", "b"};
    // One field, not two: the text before the separator counts even when empty, but nothing is
    // started after the last one.
    QTest::newRow("just a separator") << QByteArray(",") << QStringList{""};
    QTest::newRow("leading separator") << QByteArray(",a") << QStringList{"", "a"};
    QTest::newRow("blanks stay") << QByteArray(" a , b") << QStringList{" a ", " b"};
    // SplitCsvText, tested further down, gives two fields for the same kind of input; here the
    // quotes stay in the text and the line falls into three.
    QTest::newRow("quotes do not protect a separator") << QByteArray("\"x,y\",z") << QStringList{"\"x", "y\"", "z"};
    QTest::newRow("carriage return dropped") << QByteArray("1,2\r\n") << QStringList{"1", "2"};
    QTest::newRow("semicolons are data") << QByteArray("1;2,3") << QStringList{"1;2", "3"};
}

void TestCsvReader::linesSplitAtEveryComma()
{
    QFETCH(QByteArray, baLine);
    QFETCH(QStringList, lstFields);
    CCsvReader objReader;
    QVERIFY(objReader.Load(Write(baLine), "UTF-8"));
    // Apart from the carriage return row the input has no line end, so this also checks that an
    // unfinished last line still gives a row.
    QCOMPARE(objReader.lstRows.size(), 1);
    QCOMPARE(objReader.lstRows.first(), lstFields);
    QCOMPARE(objReader.GetColumnCount(0), lstFields.size());
}

void TestCsvReader::emptyLinesAddNoRow()
{
    CCsvReader objReader;
    QVERIFY(objReader.Load(Write("time,a\n\n1,2\r\n\r\n3,4\n"), "UTF-8"));
    QCOMPARE(objReader.lstRows.size(), 3);
    // Rows are numbered without the skipped lines: "3,4" stands on the fifth line of the file but
    // is row 2.
    QCOMPARE(objReader.GetCell(2, 1), QStringLiteral("4"));
}

void TestCsvReader::decimalsSurviveWhateverTheLocale()
{
    const QLocale objOld;
    // German writes decimals with a comma. The default is put back right after the reader is
    // constructed, before the first check, because a failing check returns from the function and
    // would leave German set for later tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CCsvReader objReader;
    QLocale::setDefault(objOld);
    QCOMPARE(objReader.strSeparator, QStringLiteral(","));
    QVERIFY(objReader.Load(Write("2024-01-01 10:00:00,1.234.5,12.5\n"), "UTF-8"));
    // The extra parentheses keep the commas of the list from splitting the macro's arguments. The
    // second field is no valid number and must come through as plain text.
    QCOMPARE(objReader.lstRows.first(), (QStringList{"2024-01-01 10:00:00", "1.234.5", "12.5"}));
}

void TestCsvReader::textIsReadThroughTheNamedCodec()
{
    QTextCodec *pGbk = QTextCodec::codecForName("gbk");
    if (!pGbk)
        QSKIP("no gbk codec in this Qt build");
    const QString strHeader = QStringLiteral("\u65f6\u95f4,\u6e29\u5ea6");
    CCsvReader objReader;
    QVERIFY(objReader.Load(Write(pGbk->fromUnicode(strHeader) + "\n1,2\n"), "gbk"));
    QCOMPARE(objReader.GetCell(0, 1), QStringLiteral("\u6e29\u5ea6"));
    QCOMPARE(objReader.lstRows.size(), 2);
}

void TestCsvReader::cellsOutsideTheTableAreEmpty()
{
    CCsvReader objReader;
    // The rows differ in length on purpose: cell (1, 1) lies outside its own row although row 0
    // has that column, so bounds must be taken per row.
    QVERIFY(objReader.Load(Write("a,b,c\nd\n"), "UTF-8"));
    QCOMPARE(objReader.GetColumnCount(1), 1);
    QCOMPARE(objReader.GetColumnCount(2), 0);
    QCOMPARE(objReader.GetColumnCount(-1), 0);
    QCOMPARE(objReader.GetCell(1, 1), QString());
    QCOMPARE(objReader.GetCell(5, 0), QString());
    QCOMPARE(objReader.GetCell(-1, 0), QString());
    QCOMPARE(objReader.GetCell(0, -1), QString());
}

void TestCsvReader::missingFileKeepsTheEarlierRows()
{
    CCsvReader objReader;
    QVERIFY(objReader.Load(Write("a,b\nc,d\n"), "UTF-8"));
    // A failed Load must return false before it touches lstRows; the two rows checked below come
    // from the first call.
    QVERIFY(!objReader.Load(m_objDir.filePath("missing.csv"), "UTF-8"));
    QCOMPARE(objReader.lstRows.size(), 2);
    QCOMPARE(objReader.GetCell(1, 0), QStringLiteral("c"));
}

void TestCsvReader::quotedFieldsKeepTheirText_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<QList<QStringList>>("lstRows");
    QTest::newRow("separator inside quotes") << "\"x,y\",z\n" << QList<QStringList>{{"x,y", "z"}};
    QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\",1\n" << QList<QStringList>{{"say \"hi\"", "1"}};
    QTest::newRow("line break inside quotes")
        << "\"two\nlines\",b\r\nc,d\n" << QList<QStringList>{{"two\nlines", "b"}, {"c", "d"}};
    // An empty field written with quotes is kept, while the bare trailing separator in the next
    // row gives none.
    QTest::newRow("empty quoted field at the end is a field") << "a,\"\"\n" << QList<QStringList>{{"a", ""}};
    QTest::newRow("trailing separator starts no field") << "Time,\"A,B\",\n" << QList<QStringList>{{"Time", "A,B"}};
    QTest::newRow("just a separator") << ",\n" << QList<QStringList>{{""}};
    // What files without quoting hold: a quote inside a field is text.
    QTest::newRow("quote inside an unquoted field") << "T,x \"q\",1\n" << QList<QStringList>{{"T", "x \"q\"", "1"}};
    QTest::newRow("empty lines give no row") << "a\n\n\r\nb" << QList<QStringList>{{"a"}, {"b"}};
    QTest::newRow("carriage returns alone end lines") << "a,1\rb,2\r" << QList<QStringList>{{"a", "1"}, {"b", "2"}};
    // The open quote swallows the comma as well, so the result is one field.
    QTest::newRow("unterminated quote ends with the text") << "\"open,end" << QList<QStringList>{{"open,end"}};
}

void TestCsvReader::quotedFieldsKeepTheirText()
{
    QFETCH(QString, strText);
    QFETCH(QList<QStringList>, lstRows);
    QCOMPARE(SplitCsvText(strText, ','), lstRows);
}

void TestCsvReader::writtenFieldsReadBackAsThemselves_data()
{
    QTest::addColumn<QStringList>("lstFields");
    QTest::addColumn<QString>("strLine");
    // An empty last field is written as a bare trailing separator, without quotes. Reading drops
    // it, which is why the test has to add it again.
    QTest::newRow("plain") << QStringList{"a", "1.5", ""} << "a,1.5,";
    QTest::newRow("separator") << QStringList{"a,b", "c"} << "\"a,b\",c";
    QTest::newRow("quotes") << QStringList{"\u6e29\u5ea6,A \"q\"", "x\"y"} << "\"\u6e29\u5ea6,A \"\"q\"\"\",\"x\"\"y\"";
    // A lone carriage return forces quotes just as a line feed does, since SplitCsvText would
    // otherwise end the line there.
    QTest::newRow("line breaks") << QStringList{"1\n2", "3\r4"} << "\"1\n2\",\"3\r4\"";
    QTest::newRow("semicolons are text") << QStringList{"a;b"} << "a;b";
}

void TestCsvReader::writtenFieldsReadBackAsThemselves()
{
    QFETCH(QStringList, lstFields);
    QFETCH(QString, strLine);
    QCOMPARE(CsvJoinFields(lstFields, ','), strLine);
    // A trailing empty field is dropped on reading: the files that end
    // their lines with a separator rely on it.
    QStringList lstBack = SplitCsvText(strLine + "\n", ',').value(0);
    // For "a,1.5," the reader returns two fields and the third is restored here. The rows must
    // hold at least one field, as last() needs a non-empty list.
    if (lstFields.last().isEmpty())
        lstBack << QString();
    QCOMPARE(lstBack, lstFields);
}

void TestCsvReader::gbkFilesReadTheSameAsGb18030()
{
    QTextCodec *pGbk = QTextCodec::codecForName("GBK");
    QVERIFY(pGbk != nullptr && CsvTextCodec() != nullptr);
    // Every character GBK has (but its private-use codes) is written with the
    // same bytes, but the euro sign; the files of earlier versions read the same.
    QString strAll;
    // Starting at the space keeps line breaks and other low control codes out. Surrogates are
    // skipped because half a pair is no character by itself.
    for (uint nCode = 0x20; nCode < 0x10000; ++nCode) {
        const QChar ch(nCode);
        if (ch.isSurrogate() || ch.category() == QChar::Other_PrivateUse || nCode == 0x7f || !pGbk->canEncode(ch))
            continue;
        strAll += ch;
    }
    // Guards against an empty proof: if canEncode refused nearly everything, the comparisons below
    // would pass on almost no text.
    QVERIFY(strAll.size() > 20000);
    const QString strNoEuro = QString(strAll).remove(QChar(0x20ac));
    QCOMPARE(CsvTextCodec()->fromUnicode(strNoEuro), pGbk->fromUnicode(strNoEuro));
    QCOMPARE(DecodeCsvText(pGbk->fromUnicode(strNoEuro)), strNoEuro);
    // The euro sign is back in here: its bytes differ between the two codecs, yet DecodeCsvText
    // must understand both forms.
    QCOMPARE(DecodeCsvText(pGbk->fromUnicode(strAll)), strAll);
    QCOMPARE(DecodeCsvText(CsvTextCodec()->fromUnicode(strAll)), strAll);
    // What GBK cannot hold, GB18030 keeps.
    const QString strRare = QString::fromUtf8("\xf0\x9f\x98\x80 \xf0\xa0\xae\xb7 \xe2\x82\xac");
    // The first two characters lie above U+FFFF, out of reach of the loop above, and take two
    // QChars each.
    QCOMPARE(DecodeCsvText(CsvTextCodec()->fromUnicode(strRare)), strRare);
}

// The .moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csvreader.moc"
