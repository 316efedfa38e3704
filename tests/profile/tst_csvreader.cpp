#include "app/csvreader.h"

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

private:
    QTemporaryDir m_objDir;
    QString Write(const QByteArray &baContent);
};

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
    QTest::newRow("just a separator") << QByteArray(",") << QStringList{""};
    QTest::newRow("leading separator") << QByteArray(",a") << QStringList{"", "a"};
    QTest::newRow("blanks stay") << QByteArray(" a , b") << QStringList{" a ", " b"};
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
    QCOMPARE(objReader.lstRows.size(), 1);
    QCOMPARE(objReader.lstRows.first(), lstFields);
    QCOMPARE(objReader.GetColumnCount(0), lstFields.size());
}

void TestCsvReader::emptyLinesAddNoRow()
{
    CCsvReader objReader;
    QVERIFY(objReader.Load(Write("time,a\n\n1,2\r\n\r\n3,4\n"), "UTF-8"));
    QCOMPARE(objReader.lstRows.size(), 3);
    QCOMPARE(objReader.GetCell(2, 1), QStringLiteral("4"));
}

void TestCsvReader::decimalsSurviveWhateverTheLocale()
{
    const QLocale objOld;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CCsvReader objReader;
    QLocale::setDefault(objOld);
    QCOMPARE(objReader.strSeparator, QStringLiteral(","));
    QVERIFY(objReader.Load(Write("2024-01-01 10:00:00,1.234.5,12.5\n"), "UTF-8"));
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
    QVERIFY(!objReader.Load(m_objDir.filePath("missing.csv"), "UTF-8"));
    QCOMPARE(objReader.lstRows.size(), 2);
    QCOMPARE(objReader.GetCell(1, 0), QStringLiteral("c"));
}

QTEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csvreader.moc"
