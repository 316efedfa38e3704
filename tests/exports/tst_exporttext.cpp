// The texts exports are made of: the highlight rule, HTML and spreadsheet
// cell texts, CSV fields and the SQL of the paged view.

#include "widgets/datacontent.h"
#include "widgets/dbpagesql.h"
#include "widgets/tableexport.h"
#include "widgets/tablehtml.h"
#include "widgets/xlstext.h"

#include <QTest>

// Checks the functions that turn values into export text, page queries and highlight decisions,
// calling them directly with literal input. Most checks come as a pair: a method ending in _data
// fills a table of named rows, and Qt Test runs the slot of the same name once per row, which
// fetches its columns and compares one result. The names and types given to addColumn must match
// the QFETCH lines, or the test aborts. No state passes between tests; those that need a job build
// their own DATA_CONTENT_S.
class TstExportText : public QObject
{
    Q_OBJECT

private slots:
    // Each row reads as value, operator, target. The operator may carry a type after "|" that
    // decides how both sides are read; without one they are compared as text.
    void compareValueFollowsOperatorAndType_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("opSpec");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("expected");
        QTest::newRow("default rule on 0") << "0" << "==" << "0" << true;
        // With no type given this is a text comparison, so "00" and "0" differ although both are
        // zero as numbers.
        QTest::newRow("default rule on 00") << "00" << "==" << "0" << false;
        QTest::newRow("int greater") << "300" << ">|int" << "5" << true;
        // As text the first characters decide: "3" sorts below "5", so 300 is not greater than 5.
        // The row above gives the opposite answer for the same operands because of "|int".
        QTest::newRow("text greater by bytes") << "300" << ">" << "5" << false;
        QTest::newRow("double equal forms") << "2.50" << "<=|double" << "2.5" << true;
        QTest::newRow("text equal forms") << "2.50" << "==" << "2.5" << false;
        QTest::newRow("float less") << "1.5" << "<|float" << "2" << true;
        QTest::newRow("contains ignores type") << "abc12" << "contains|int" << "c1" << true;
        QTest::newRow("contains counts case") << "ABC" << "contains" << "b" << false;
        QTest::newRow("unknown operator") << "1" << "=>" << "1" << false;
        // A spec with two bars is not split, so the whole of "==\|int\|x" is taken as the
        // operator. It matches none, and the result is false even though 1 equals 1.
        QTest::newRow("three parts taken whole") << "1" << "==|int|x" << "1" << false;
        QTest::newRow("prefix is smaller") << "ab" << ">=" << "a" << true;
        QTest::newRow("unreadable int is 0") << "abc" << "==|int" << "0" << true;
        // A type that is not known falls back to text, where "1" is below "9". Read as
        // hexadecimal, 10 would be 16 and the answer false.
        QTest::newRow("unknown type compares text") << "10" << "<|hex" << "9" << true;
        QTest::newRow("not equal") << "a" << "!=" << "b" << true;
        // The first UTF-8 byte of the accented letter is 0xC3 and "z" is 0x7A, so the order holds
        // only when bytes are compared as unsigned values.
        QTest::newRow("UTF-8 bytes above ASCII") << QString::fromUtf8("é") << ">" << "z" << true;
        QTest::newRow("empty operator") << "" << "" << "" << false;
    }
    void compareValueFollowsOperatorAndType()
    {
        QFETCH(QString, value);
        QFETCH(QString, opSpec);
        QFETCH(QString, target);
        QFETCH(bool, expected);
        QCOMPARE(CompareValue(value, opSpec, target), expected);
    }

    // Other code may fill in only part of a job, as the HTML test below does, so a changed default
    // changes the output of such jobs.
    void jobDefaultsAreTheDocumentedOnes()
    {
        const DATA_CONTENT_S stJob;
        QCOMPARE(stJob.separator, QString(";"));
        QCOMPARE(stJob.subSeparator, QString("|"));
        QCOMPARE(stJob.borderWidth, 1);
        QVERIFY(stJob.numberType && stJob.stretchLast && !stJob.showBorder && !stJob.randomColor && !stJob.landscape);
        QCOMPARE(stJob.checkColumn, -1);
        // The three strings are joined to check them at once: operator "==", value "0", colour
        // "red". The HTML cell test relies on this operator and colour without setting them.
        QCOMPARE(stJob.checkType + stJob.checkValue + stJob.checkColor, QString("==0red"));
        QCOMPARE(QList<int>({stJob.marginLeft, stJob.marginTop, stJob.marginRight, stJob.marginBottom}),
                 QList<int>({10, 12, 10, 12}));
    }

    // The result is text, with a decimal only for odd widths: 3 gives "1.5", while 2 gives "1" and
    // not "1.0".
    void borderAttributeIsHalfTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << 0 << "0";
        QTest::newRow("1") << 1 << "0.5";
        QTest::newRow("2") << 2 << "1";
        QTest::newRow("3") << 3 << "1.5";
    }
    void borderAttributeIsHalfTheWidth()
    {
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(HtmlBorderText(width), expected);
    }

    void htmlCellsKeepTheirTextExactly_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("html");
        QTest::newRow("less-than") << "a<b" << "a&lt;b";
        QTest::newRow("ampersand and greater") << "x&y>z" << "x&amp;y&gt;z";
        // Quotes have no special meaning in element content, so they need no escape there; compare
        // XmlAttr below, which must escape them.
        QTest::newRow("quotes stay") << "say \"hi\" 'x'" << "say \"hi\" 'x'";
        // Chained QString::arg calls would replace markers like these if the cell text were
        // already in the template, so a cell holding them must come through unchanged.
        QTest::newRow("placeholders stay") << "%1 %2 %3" << "%1 %2 %3";
    }
    void htmlCellsKeepTheirTextExactly()
    {
        QFETCH(QString, cell);
        QFETCH(QString, html);
        DATA_CONTENT_S stJob;
        stJob.columnNames = QStringList{"A"};
        stJob.columnWidths = {50};
        stJob.checkColumn = 0;
        // Using the cell's own text as the check value makes the default "==" rule hold in each
        // row, which puts the cell in the red font element. The rule has to see the raw text:
        // "a<b" would not equal its escaped form "a&lt;b".
        stJob.checkValue = cell;
        QCOMPARE(HtmlDataRows(stJob, {cell}).at(1),
                 "<td width='50' align='center' style='vertical-align:middle;'><font color='red'>" + html + "</font></td>");
    }

    // A spreadsheet would rewrite some texts if they were stored as numbers, so the type depends
    // on the spelling as well as the value: "007" would lose its zeros, while "0.25" may start
    // with a zero because a point follows it.
    void cellTypeKeepsLeadingZerosAndLargeNumbersAsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numberType");
        QTest::addColumn<QString>("type");
        QTest::newRow("zero") << "0" << true << "Number";
        QTest::newRow("leading zero") << "007" << true << "String";
        QTest::newRow("zero point") << "0.25" << true << "Number";
        // The limit applies to the value, not the length of the text: 3e9 is 3000000000 and lies
        // above 2147483647. The next row shows that the limit itself is already text.
        QTest::newRow("not below 2147483647") << "3e9" << true << "String";
        QTest::newRow("limit itself") << "2147483647" << true << "String";
        QTest::newRow("negative") << "-4" << true << "Number";
        QTest::newRow("decimal") << "12.5" << true << "Number";
        QTest::newRow("text") << "abc" << true << "String";
        QTest::newRow("empty") << "" << true << "String";
        // Qt's number conversion accepts "nan" and "inf", so a successful conversion is not enough
        // to call a text a number. Minus infinity would also pass a plain "below the limit" check.
        QTest::newRow("not a number") << "nan" << true << "String";
        QTest::newRow("minus infinity") << "-inf" << true << "String";
        // Turning typing off does not affect a bare "0", which stays a Number; the two rows after
        // it become text.
        QTest::newRow("typing off, zero") << "0" << false << "Number";
        QTest::newRow("typing off, number") << "12.5" << false << "String";
        QTest::newRow("typing off, zero point") << "0.25" << false << "String";
    }
    void cellTypeKeepsLeadingZerosAndLargeNumbersAsText()
    {
        QFETCH(QString, text);
        QFETCH(bool, numberType);
        QFETCH(QString, type);
        QCOMPARE(XlsCellType(text, numberType), type);
    }

    // XML 1.0 allows tab, line feed and return but no other control character below the blank, and
    // no escape can carry the rest, so they are removed. The two result columns differ only where
    // a double quote occurs, which XmlAttr escapes as well.
    void xmlTextDropsCharactersXmlCannotHold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("attr");
        QTest::newRow("markup") << "<a & \"b\">" << "&lt;a &amp; \"b\"&gt;" << "&lt;a &amp; &quot;b&quot;&gt;";
        // The literal is split because a hex escape takes as many hex digits as follow: "\x01b"
        // would be one character and not 0x01 followed by "b".
        QTest::newRow("controls dropped") << QString("a\x01" "b\x1f" "c") << "abc" << "abc";
        QTest::newRow("NUL dropped") << QString(QChar(0)) + "x" << "x" << "x";
        QTest::newRow("tab, line feed, return kept") << "a\tb\nc\rd" << "a\tb\nc\rd" << "a\tb\nc\rd";
        QTest::newRow("U+FFFE dropped") << QString("a") + QChar(0xFFFE) << "a" << "a";
        // Only the unpaired half goes; the "b" after it must survive. The next row has a character
        // stored as two QChars, which are valid together and must both stay.
        QTest::newRow("lone surrogate dropped") << QString("a") + QChar(0xD800) + "b" << "ab" << "ab";
        QTest::newRow("pair kept") << QString::fromUtf8("\xF0\x9F\x98\x80") << QString::fromUtf8("\xF0\x9F\x98\x80")
                                   << QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("Chinese kept") << QString::fromUtf8("温度") << QString::fromUtf8("温度") << QString::fromUtf8("温度");
    }
    void xmlTextDropsCharactersXmlCannotHold()
    {
        QFETCH(QString, text);
        QFETCH(QString, xml);
        QFETCH(QString, attr);
        QCOMPARE(XmlText(text), xml);
        QCOMPARE(XmlAttr(text), attr);
    }

    // A field is quoted when it holds the comma, a quote or a line break of either kind, and
    // quotes inside it are doubled. Blanks at the ends do not cause quoting, and an empty field
    // stays empty instead of becoming a pair of quotes.
    void csvQuotesOnlyFieldsThatNeedIt_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("csv");
        QTest::newRow("plain") << "12.5" << "12.5";
        QTest::newRow("blanks stay") << " a b " << " a b ";
        QTest::newRow("comma") << "a,b" << "\"a,b\"";
        QTest::newRow("quote") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
        QTest::newRow("line feed") << "a\nb" << "\"a\nb\"";
        QTest::newRow("return") << "a\rb" << "\"a\rb\"";
        QTest::newRow("empty") << "" << "";
    }
    void csvQuotesOnlyFieldsThatNeedIt()
    {
        QFETCH(QString, field);
        QFETCH(QString, csv);
        QCOMPARE(CsvField(field), csv);
    }

    void csvLinesKeepEachCellOneField()
    {
        // The header comes first, then one line per row. An empty cell still leaves its comma, as
        // in "10:02,", so the column count holds, and ";" stays bare because the separator here is
        // the comma.
        const QStringList objLines =
            CsvLines({"Time", "Value"}, {{"10:00", "1.5"}, {"10:01", "a,b"}, {"10:02", ""}, {"10:03", "a;b"}});
        QCOMPARE(objLines, QStringList({"Time,Value", "10:00,1.5", "10:01,\"a,b\"", "10:02,", "10:03,a;b"}));
    }

    // The numbers are the codes PageSql takes in the next test, so the two tables must agree. An
    // unlisted name gives 0, which pages with the "limit 30,30" form.
    void dbTypeNamesMapToPagingForms_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("sqlite lower case") << "sqlite" << 1;
        QTest::newRow("MYSQL") << "MYSQL" << 2;
        QTest::newRow("PostgreSQL") << "PostgreSQL" << 3;
        QTest::newRow("SqlServer") << "SqlServer" << 4;
        QTest::newRow("Kingbase") << "Kingbase" << 6;
        QTest::newRow("other") << "oracle" << 0;
    }
    void dbTypeNamesMapToPagingForms()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QCOMPARE(DbPageTypeFromName(name), type);
    }

    void pageSqlTakesTheDatabasesPagingForm_data()
    {
        QTest::addColumn<int>("dbType");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("sql");
        // The shared beginning of the expected queries; the databases differ only in the paging
        // clause after it. SQL Server accepts offset and fetch only after an "order by", so the
        // order has to be part of the query.
        const QString strBase = "select * from T WHERE 1=1 order by rowid asc";
        QTest::newRow("sqlite") << 1 << g_pszWhereAll << strBase + " limit 30,30;";
        // The "?" passes through as it is, leaving the value to be bound when the query runs.
        QTest::newRow("sqlite with where")
            << 1 << "WHERE a == ?" << "select * from T WHERE a == ? order by rowid asc limit 30,30;";
        QTest::newRow("sqlite with a caller's clause")
            << 1 << "WHERE a == '1'" << "select * from T WHERE a == '1' order by rowid asc limit 30,30;";
        QTest::newRow("other") << 0 << g_pszWhereAll << strBase + " limit 30,30;";
        QTest::newRow("mysql") << 2 << g_pszWhereAll << strBase + " limit 30,30;";
        QTest::newRow("postgresql") << 3 << g_pszWhereAll << strBase + " limit 30 offset 30;";
        QTest::newRow("sql server") << 4 << g_pszWhereAll << strBase + " offset 30 rows fetch next 30 rows only";
        // Code 5 yields an empty string, so a caller has to expect that there may be no page
        // query.
        QTest::newRow("no page query") << 5 << g_pszWhereAll << "";
        QTest::newRow("kingbase") << 6 << g_pszWhereAll << strBase + " limit 30 offset 30;";
    }
    void pageSqlTakesTheDatabasesPagingForm()
    {
        QFETCH(int, dbType);
        QFETCH(QString, where);
        QFETCH(QString, sql);
        // The last two arguments skip 30 rows and take 30, which is the second page at 30 rows a
        // page: rows 31 to 60.
        QCOMPARE(PageSql(dbType, "*", "T", where, "rowid asc", 30, 30), sql);
    }

    void wholeTableQueriesKeepValuesOutOfTheText()
    {
        QCOMPARE(CountSql("T", g_pszWhereAll), QString("select count(*) from T WHERE 1=1"));
        QCOMPARE(AggregateSql("avg", "v", "T", g_pszWhereAll), QString("select avg(cast(v as float)) from T WHERE 1=1"));
        QCOMPARE(ContentSql("a,b", "T", "WHERE a == ?"), QString("select a,b from T WHERE a == ?"));
        // One "?" is written per column, so a caller binds as many values as it lists columns. The
        // column names arrive already quoted. With no columns, the next check expects the clause
        // that matches each row, which keeps the query valid.
        QCOMPARE(WhereSqlFor({"\"a\"", "\"b\""}, "==", "OR"), QString("WHERE \"a\" == ? OR \"b\" == ?"));
        QCOMPARE(WhereSqlFor({}, "==", "OR"), QString("WHERE 1=1"));
    }

    // The quoting must enclose the name alone: "*" stays bare, blanks after commas are dropped,
    // and a closing asc or DESC stays outside. In "my col asc" only the last word is the
    // direction, so the name is "my col".
    void identifierListsAreQuotedNameByName_data()
    {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("quotedColumns");
        QTest::addColumn<QString>("quotedOrder");
        QTest::newRow("defaults") << "*" << "rowid asc" << "*" << "[rowid] asc";
        QTest::newRow("lists") << "time, value" << "time DESC, id" << "[time],[value]" << "[time] DESC,[id]";
        QTest::newRow("name with blank") << "my col" << "my col asc" << "[my col]" << "[my col] asc";
    }
    void identifierListsAreQuotedNameByName()
    {
        QFETCH(QString, columns);
        QFETCH(QString, order);
        QFETCH(QString, quotedColumns);
        QFETCH(QString, quotedOrder);
        // Brackets stand in for a database driver's own quoting, so the test needs no connection
        // and the ends of each name show in the result.
        const IdentifierQuote fnQuote = [](const QString &strName) { return '[' + strName + ']'; };
        QCOMPARE(QuoteColumnList(columns, fnQuote), quotedColumns);
        QCOMPARE(QuoteOrderList(order, fnQuote), quotedOrder);
    }
};

// Starts only a QCoreApplication, so these tests run without a display; a test that creates a
// widget could not be added here.
QTEST_GUILESS_MAIN(TstExportText)
#include "tst_exporttext.moc"
