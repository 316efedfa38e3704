// Export files as other programs read them: the spreadsheet file byte for
// byte and through an office suite, the PDF through poppler, the CSV through
// Python's csv module; and failures reported apart from a cancel.

#include "app/clock.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"
#include "support/pythoncsv.h"
#include "widgets/dataprint.h"
#include "widgets/dataxls.h"
#include "widgets/tableexport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QTextDocument>

namespace {

// Replaces the current time during the tests. The spreadsheet writes it as its creation time,
// 2026-03-04 05:06:07, which makes a byte-for-byte comparison possible.
QDateTime FixedClock()
{
    return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
}

// A file that cannot be opened reads as empty. Checks that look for some content therefore fail on
// a missing file without a separate test for it.
QByteArray ReadAll(const QString &strPath)
{
    QFile objFile(strPath);
    return objFile.open(QIODevice::ReadOnly) ? objFile.readAll() : QByteArray();
}

// QVERIFY returns from the function it stands in, so a failure here marks the test as failed but
// the calling case carries on.
void WriteAll(const QString &strPath, const QByteArray &objData)
{
    QFile objFile(strPath);
    QVERIFY(objFile.open(QIODevice::WriteOnly));
    objFile.write(objData);
}

// Runs a reader program; true when it ended well, with its standard output.
bool RunTool(const QString &strProgram, const QStringList &objArgs, QByteArray *pOut = nullptr, int nWaitMs = 30000)
{
    QProcess objProc;
    objProc.start(strProgram, objArgs);
    // waitForFinished is false for a timeout and also when the program could not be started, so a
    // missing tool counts as a failure like a crash or a non-zero exit code.
    if (!objProc.waitForFinished(nWaitMs) || objProc.exitStatus() != QProcess::NormalExit || objProc.exitCode() != 0) {
        qWarning() << strProgram << objArgs << objProc.readAllStandardError();
        // After a timeout the program may still be running; it is killed and waited for briefly
        // before objProc is destroyed.
        objProc.kill();
        objProc.waitForFinished(1000);
        return false;
    }
    // pOut is filled after success alone; on failure it keeps what the caller put there.
    if (pOut != nullptr)
        *pOut = objProc.readAllStandardOutput();
    return true;
}

// Gives empty text when the tool fails, so callers see the failure through their checks on the
// text.
QString ToolText(const QString &strProgram, const QStringList &objArgs)
{
    QByteArray objOut;
    RunTool(strProgram, objArgs, &objOut);
    return QString::fromUtf8(objOut);
}

// The smallest complete job: two columns and one row. In content, a row is one string with its
// cells separated by ";", so "abc;12.5" is two cells. NAME_VALUE_XLS is its expected output, and
// other cases change single fields of it.
DATA_CONTENT_S NameValueJob(const QString &strFile)
{
    DATA_CONTENT_S stJob;
    stJob.fileName = strFile;
    stJob.sheetName = "Sheet1";
    stJob.columnNames = QStringList{"Name", "Value"};
    stJob.columnWidths = {80, 60};
    stJob.content = QStringList{"abc;12.5"};
    return stJob;
}

// Compared as a whole, so the spacing counts too, including the uneven indents at the end of some
// styles. The widths 80 and 60 come from the job, header cells carry a style while plain data
// cells have none, and 12.5 is typed as a Number while abc is a String.
const char *const NAME_VALUE_XLS =
    "<?xml version=\"1.0\"?>\n"
    "<?mso-application progid=\"Xls.Sheet\"?>\n"
    "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
    " xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
    " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\n"
    " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
    " xmlns:html=\"http://www.w3.org/TR/REC-html40\">\n"
    " <DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">\n"
    "  <LastAuthor></LastAuthor>\n"
    "  <Created>2026-03-04 05:06:07</Created>\n"
    "  <Version>11.6360</Version>\n"
    " </DocumentProperties>\n"
    " <OfficeDocumentSettings xmlns=\"urn:schemas-microsoft-com:office:office\">\n"
    "  <AllowPNG/>\n"
    " </OfficeDocumentSettings>\n"
    " <XlsWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">\n"
    "  <WindowHeight>9795</WindowHeight>\n"
    "  <WindowWidth>21435</WindowWidth>\n"
    "  <WindowTopX>120</WindowTopX>\n"
    "  <WindowTopY>75</WindowTopY>\n"
    "  <ProtectWindows>False</ProtectWindows>\n"
    " </XlsWorkbook>\n"
    " <Styles>\n"
    "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
    "   <Alignment ss:Horizontal=\"Center\" ss:Vertical=\"Center\"/>\n"
    "   <Borders/>\n"
    "   <Font ss:FontName=\"Microsoft Yahei\" x:CharSet=\"134\" ss:Size=\"10\" ss:Color=\"#000000\"/>\n"
    "   <Interior/>\n"
    "   <NumberFormat/>\n"
    "   <Protection/>\n"
    "  </Style>\n"
    "  <Style ss:ID=\"s_title\">\n"
    "   <Alignment ss:Horizontal=\"Center\" ss:Vertical=\"Center\"/>\n"
    "   <Font ss:FontName=\"Microsoft Yahei\" x:CharSet=\"134\" ss:Size=\"15\" ss:Color=\"#000000\" ss:Bold=\"1\"/>\n"
    "  </Style>\n"
    "  <Style ss:ID=\"s_subtitle\">\n"
    "   <Alignment ss:Horizontal=\"Left\" ss:Vertical=\"Center\"/>\n"
    "   <Font ss:FontName=\"Microsoft Yahei\" x:CharSet=\"134\" ss:Size=\"10\" ss:Color=\"#000000\" ss:Bold=\"0\"/>\n"
    "  </Style>\n"
    "  <Style ss:ID=\"s_normal\">\n"
    "   <Alignment ss:Horizontal=\"Center\" ss:Vertical=\"Center\"/>\n"
    " </Style>\n"
    "  <Style ss:ID=\"s_red\">\n"
    "  <Font ss:FontName=\"Microsoft Yahei\" x:CharSet=\"134\" ss:Size=\"10\" ss:Color=\"red\" ss:Bold=\"0\"/>\n"
    " </Style>\n"
    " </Styles>\n"
    " <Worksheet ss:Name=\"Sheet1\">\n"
    "  <Table ss:ExpandedColumnCount=\"2\" x:FullColumns=\"1\"\n"
    "   x:FullRows=\"1\" ss:DefaultColumnWidth=\"54\" ss:DefaultRowHeight=\"18\">\n"
    "   <Column ss:AutoFitWidth=\"0\" ss:Width=\"80\"/>\n"
    "   <Column ss:AutoFitWidth=\"0\" ss:Width=\"60\"/>\n"
    "   <Row ss:AutoFitHeight=\"0\">\n"
    "    <Cell ss:StyleID=\"s_normal\"><Data ss:Type=\"String\">Name</Data></Cell>\n"
    "    <Cell ss:StyleID=\"s_normal\"><Data ss:Type=\"String\">Value</Data></Cell>\n"
    "   </Row>\n"
    "   <Row ss:AutoFitHeight=\"0\">\n"
    "    <Cell><Data ss:Type=\"String\">abc</Data></Cell>\n"
    "    <Cell><Data ss:Type=\"Number\">12.5</Data></Cell>\n"
    "   </Row>\n"
    "  </Table>\n"
    "  <WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">\n"
    "   <PageSetup>\n"
    "    <Header x:Margin=\"0.3\"/>\n"
    "    <Footer x:Margin=\"0.3\"/>\n"
    "    <PageMargins x:Bottom=\"0.75\" x:Left=\"0.7\" x:Right=\"0.7\" x:Top=\"0.75\"/>\n"
    "   </PageSetup>\n"
    "   <Unsynced/>\n"
    "   <Selected/>\n"
    "   <ProtectObjects>False</ProtectObjects>\n"
    "   <ProtectScenarios>False</ProtectScenarios>\n"
    "  </WorksheetOptions>\n"
    " </Worksheet>\n"
    "</Workbook>\n";

} // namespace

// All cases share one temporary folder and one fixed clock, so each writes under file names of its
// own. Results are judged from outside the program: xmllint, pdfinfo, pdftotext, Python and, where
// installed, an office suite read the files back. ScriptedPrompts stands between the code and its
// dialogs and records what was asked, so a case can also require that nothing was.
class TstExportFiles : public QObject
{
    Q_OBJECT

private:
    // Removed together with its files when the test object is destroyed.
    QTemporaryDir m_objDir;
    QString path(const QString &strName) const { return m_objDir.filePath(strName); }

private slots:
    void initTestCase()
    {
        InitGuiTestLook();
        QVERIFY(m_objDir.isValid());
        // The clock source is shared by the whole process; cleanupTestCase puts it back with a
        // null pointer.
        SetClockSource(&FixedClock);
    }
    void cleanupTestCase() { SetClockSource(nullptr); }

    void spreadsheetFileIsTheDocumentedText()
    {
        const QString strFile = path("namevalue.xls");
        QString strError;
        QVERIFY(ExportTableXls(NameValueJob(strFile), &strError));
        QVERIFY(strError.isEmpty());
        // Both sides are decoded from UTF-8 so that a mismatch prints as readable text.
        QCOMPARE(QString::fromUtf8(ReadAll(strFile)), QString::fromUtf8(NAME_VALUE_XLS));
    }

    void spreadsheetOptionsChangeTheirPieces_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("present");
        // The rows follow "</Row>" without a line break, and the expected piece pins that down.
        // MergeAcross counts the extra cells, so 1 spans the two columns of the job. The ampersand
        // of the title must come out escaped.
        QTest::newRow("title and sub-title rows run on")
            << "title"
            << QStringList{"   <Row ss:AutoFitHeight=\"0\" ss:Height=\"22\">\n"
                           "    <Cell ss:MergeAcross=\"1\" ss:StyleID=\"s_title\"><Data ss:Type=\"String\">T &amp; U</Data></Cell>\n"
                           "   </Row>   <Row ss:AutoFitHeight=\"0\" ss:Height=\"18\">\n"
                           "    <Cell ss:MergeAcross=\"1\" ss:StyleID=\"s_subtitle\"><Data ss:Type=\"String\">S</Data></Cell>\n"
                           "   </Row>   <Row ss:AutoFitHeight=\"0\">\n"};
        // borderWidth becomes the line weight. With borders on, data cells refer to s_normal as
        // well, since the borders are defined in that style.
        QTest::newRow("borders on styles and cells")
            << "border"
            << QStringList{"  <Style ss:ID=\"s_normal\">\n"
                           "   <Alignment ss:Horizontal=\"Center\" ss:Vertical=\"Center\"/>\n"
                           "  <Borders>\n"
                           "   <Border ss:Position=\"Bottom\" ss:LineStyle=\"Continuous\" ss:Weight=\"2\"/>\n",
                           "    <Cell ss:StyleID=\"s_normal\"><Data ss:Type=\"String\">abc</Data></Cell>\n"};
        // The cell "abc" contains "b", so its row takes the style s_red, whose colour is now the
        // job's #00ff00 instead of red.
        QTest::newRow("highlighted row")
            << "check"
            << QStringList{"ss:Color=\"#00ff00\" ss:Bold=\"0\"/>\n </Style>\n",
                           "    <Cell ss:StyleID=\"s_red\"><Data ss:Type=\"String\">abc</Data></Cell>\n"};
        QTest::newRow("landscape") << "landscape" << QStringList{"   <PageSetup>\n    <Layout x:Orientation=\"Landscape\"/>\n"};
        // Each group opens with an empty row, then its two headings, then the column names and its
        // own records.
        QTest::newRow("grouped rows")
            << "group"
            << QStringList{"   <Row ss:AutoFitHeight=\"0\">\n   </Row>   <Row ss:AutoFitHeight=\"0\" ss:Height=\"18\">\n"
                           "    <Cell ss:MergeAcross=\"1\" ss:StyleID=\"s_subtitle\"><Data ss:Type=\"String\">G1</Data></Cell>\n"
                           "   </Row>   <Row ss:AutoFitHeight=\"0\" ss:Height=\"18\">\n"
                           "    <Cell ss:MergeAcross=\"1\" ss:StyleID=\"s_subtitle\"><Data ss:Type=\"String\">H1</Data></Cell>\n"
                           "   </Row>   <Row ss:AutoFitHeight=\"0\">\n"
                           "    <Cell ss:StyleID=\"s_normal\"><Data ss:Type=\"String\">Name</Data></Cell>\n",
                           "<Data ss:Type=\"String\">x</Data></Cell>\n    <Cell><Data ss:Type=\"Number\">1</Data>",
                           "<Data ss:Type=\"String\">y</Data></Cell>\n    <Cell><Data ss:Type=\"Number\">2</Data>"};
    }
    void spreadsheetOptionsChangeTheirPieces()
    {
        QFETCH(QString, option);
        QFETCH(QStringList, present);
        // One file per option, so no data row reads what another has written.
        DATA_CONTENT_S stJob = NameValueJob(path("option-" + option + ".xls"));
        if (option == "title") {
            stJob.title = "T & U";
            stJob.subTitle = "S";
        } else if (option == "border") {
            stJob.showBorder = true;
            stJob.borderWidth = 2;
        } else if (option == "check") {
            stJob.checkColumn = 0;
            stJob.checkType = "contains";
            stJob.checkValue = "b";
            stJob.checkColor = "#00ff00";
        } else if (option == "landscape") {
            stJob.landscape = true;
        } else if (option == "group") {
            // One heading of each kind per content entry, which is what makes the entries groups.
            // Within an entry "|" separates the rows: the first group holds x;1 and y;2, the
            // second z;3.
            stJob.subTitle1 = QStringList{"G1", "G2"};
            stJob.subTitle2 = QStringList{"H1", "H2"};
            stJob.content = QStringList{"x;1|y;2", "z;3"};
        }
        QVERIFY(ExportTableXls(stJob));
        const QString strText = QString::fromUtf8(ReadAll(stJob.fileName));
        for (const QString &strPiece : present)
            QVERIFY2(strText.contains(strPiece), qPrintable(strPiece));
        if (option == "group") {
            // The header row comes once per group, not once before them.
            QCOMPARE(strText.count("<Data ss:Type=\"String\">Name</Data>"), 2);
        }
        // The --noout option makes xmllint parse without printing; its exit code is non-zero when
        // the XML is not well formed.
        QVERIFY(RunTool("xmllint", {"--noout", stJob.fileName}));
    }

    void rowColoursRunOnAcrossExports()
    {
        // The colour index lives in DataXls across exports, so the case starts from its present
        // value rather than assuming 0.
        const int nStart = DataXls::colorIndex();
        for (int nExport = 0; nExport < 2; ++nExport) {
            DATA_CONTENT_S stJob = NameValueJob(path(QString("colours%1.xls").arg(nExport)));
            stJob.randomColor = true;
            // Column 1 alone is coloured: the first cell of each row keeps s_normal and the second
            // gets the row's colour style.
            stJob.colorColumns = {1};
            stJob.content = QStringList{"a;1", "b;2", "c;3"};
            QVERIFY(ExportTableXls(stJob));
            const QString strText = QString::fromUtf8(ReadAll(stJob.fileName));
            // Ten colour styles are defined although three rows use three of them. The default
            // style's empty Interior element has no colour attribute and is not counted.
            QCOMPARE(strText.count("<Interior ss:Color="), 10);
            for (int nRow = 0; nRow < 3; ++nRow) {
                // Each row takes the next of ten colours, and the second export goes on where the
                // first stopped. From a start of 8, the first file uses 8, 9, 0 and the second 1,
                // 2, 3.
                const int nIndex = (nStart + nExport * 3 + nRow) % 10;
                const QString strCell = QString("    <Cell ss:StyleID=\"s_normal\"><Data ss:Type=\"String\">%1</Data></Cell>\n"
                                                "    <Cell ss:StyleID=\"s_color_%2\"><Data ss:Type=\"Number\">%3</Data></Cell>\n")
                                            .arg(QChar('a' + nRow)).arg(nIndex).arg(nRow + 1);
                QVERIFY2(strText.contains(strCell), qPrintable(strCell));
            }
        }
        // Two exports of three rows advance the index by six, wrapping at ten.
        QCOMPARE(DataXls::colorIndex(), (nStart + 6) % 10);
    }

    void hostileCellsKeepTheSpreadsheetWellFormed()
    {
        DATA_CONTENT_S stJob = NameValueJob(path("hostile.xls"));
        // The sheet name ends up inside an attribute, where a bare quote or angle bracket would
        // break the markup.
        stJob.sheetName = "a\"b<c>";
        stJob.columnNames = QStringList{"<Name>", "V&W"};
        // The highlight colour is written into an attribute too; unescaped, this text would close
        // it and add an element of its own.
        stJob.checkColor = "\"><x/>";
        stJob.checkColumn = 0;
        // The control characters and U+FFFF are not allowed in XML 1.0 even when escaped, so they
        // have to be dropped. The second row has no separator and therefore just one cell.
        stJob.content = QStringList{QString("a<b & \"c\"\x01\x02\x1b;") + QChar(0xFFFF) + "1", "short"};
        QVERIFY(ExportTableXls(stJob));
        QVERIFY(RunTool("xmllint", {"--noout", stJob.fileName}));
        // In the first cell the control characters are gone, and the double quotes stay as they
        // are, since they need no escaping in element text.
        const QString strText = QString::fromUtf8(ReadAll(stJob.fileName));
        QVERIFY(strText.contains("<Data ss:Type=\"String\">a&lt;b &amp; \"c\"</Data>"));
        // The short row still has two cells; the missing one is empty.
        QVERIFY(strText.contains("<Data ss:Type=\"String\">short</Data></Cell>\n    <Cell><Data ss:Type=\"String\"></Data></Cell>\n   </Row>"));
    }

    void officeSuiteReadsTheSpreadsheet()
    {
        // The office suite is optional; without it the case is skipped with a reason instead of
        // failing.
        const QString strOffice = QStandardPaths::findExecutable("soffice");
        if (strOffice.isEmpty())
            QSKIP("soffice (libreoffice-calc-nogui) is not installed: the spreadsheet is not read by an office suite here");
        DATA_CONTENT_S stJob = NameValueJob(path("office.xls"));
        stJob.title = "Report";
        // The values probe what counts as a number: -4, 0.25 and 0 do, while 007 and 3e9 stay
        // text. As a number, 007 would lose its zeros.
        stJob.content = QStringList{"abc;12.5", "007;-4", QString::fromUtf8("温度 <1>;3e9"), "a & b;0.25", "0;0"};
        QVERIFY(ExportTableXls(stJob));
        // The suite gets a profile inside the temporary folder, which keeps it apart from the
        // user's settings and from an instance already running. It is given two minutes, as a
        // first start with a new profile is slow.
        const QString strOut = path("office-out");
        // Text cells quoted, numbers bare, UTF-8.
        QVERIFY(RunTool(strOffice, {"-env:UserInstallation=file://" + path("office-profile"), "--headless",
                                    "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,false",
                                    "--outdir", strOut, stJob.fileName}, nullptr, 120000));
        // The converter names its output after the input file, so office.xls becomes office.csv.
        const QString strCsv = QString::fromUtf8(ReadAll(strOut + "/office.csv"));
        // The merged title fills the first column, so its line ends in an empty second cell.
        QCOMPARE(strCsv.split('\n', Qt::SkipEmptyParts),
                 QStringList({"\"Report\",", "\"Name\",\"Value\"", "\"abc\",12.5", "\"007\",-4",
                              QString::fromUtf8("\"温度 <1>\",\"3e9\""), "\"a & b\",0.25", "0,0"}));
    }

    void printedHtmlIsTheTableOfTheJob_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("html");
        const QString strHead = "<table border='0.5' cellspacing='0' cellpadding='3'>"
                                "<tr><td align='center' colspan='2' style='font-size:18px;font-weight:bold;'>T</td></tr>";
        // In the header row the last column is stretched to 100% instead of its 200, while the
        // data rows keep 200. The sub-title case turns this off and expects 200 in both.
        const QString strHeader = "<tr bgcolor='lightgray'><td width='100' align='center'>A</td>"
                                  "<td width='100%' align='center'>B</td></tr>";
        // Builds the expected markup of one ordinary, unhighlighted row for the data rows below.
        const auto fnRow = [](const QString &strA, const QString &strB) {
            return "<tr><td width='100' align='center' style='vertical-align:middle;'>" + strA
                   + "</td><td width='200' align='center' style='vertical-align:middle;'>" + strB + "</td></tr>";
        };
        QTest::newRow("plain") << "plain" << strHead + strHeader + fnRow("1", "2") + "</table>";
        // The check is on column 1, but a match colours all cells of the row; the row 1;2 stays
        // plain.
        QTest::newRow("highlighted")
            << "check"
            << strHead + strHeader
                   + "<tr><td width='100' align='center' style='vertical-align:middle;'><font color='red'>1</font></td>"
                     "<td width='200' align='center' style='vertical-align:middle;'><font color='red'>0</font></td></tr>"
                   + fnRow("1", "2") + "</table>";
        // Three headings of one kind and two of the other cannot form groups. The rows are then
        // printed straight under the title, without headings and without the column names.
        QTest::newRow("headings of unequal count: plain rows")
            << "unequal" << strHead + fnRow("1", "2") + fnRow("3", "4") + fnRow("5", "6") + "</table>";
        // The second group's first heading is empty, so no row is printed for it. Its record has a
        // single cell, and the missing one is printed empty to keep the columns in line.
        QTest::newRow("grouped")
            << "group"
            << strHead + "<tr><td colspan='2'></td></tr><tr><td align='left' colspan='2'>G1</td></tr>"
                         "<tr><td align='left' colspan='2'>H1</td></tr>" + strHeader + fnRow("1", "2") + fnRow("3", "4")
                   + "<tr><td colspan='2'></td></tr><tr><td align='left' colspan='2'>H2</td></tr>" + strHeader
                   + fnRow("5", "") + "</table>";
        // The bare "<" shows that ready-made HTML is neither escaped nor wrapped in the table
        // markup, even though the job has a title and rows too.
        QTest::newRow("finished document printed unchanged") << "html" << "<p>a<b</p>";
        // An empty title gives no title row. The sub-title is escaped, and a border width of 2 is
        // written as border='1', half its value.
        QTest::newRow("sub-title, border 2, no stretch")
            << "subtitle"
            << "<table border='1' cellspacing='0' cellpadding='3'>"
               "<tr><td align='right' colspan='2' style='font-size:16px;font-weight:normal;'>S &lt;x&gt;</td></tr>"
               "<tr bgcolor='lightgray'><td width='100' align='center'>A</td><td width='200' align='center'>B</td></tr>"
               + fnRow("1", "2") + "</table>";
    }
    void printedHtmlIsTheTableOfTheJob()
    {
        QFETCH(QString, option);
        QFETCH(QString, html);
        DATA_CONTENT_S stJob;
        stJob.fileName = path("html-" + option + ".pdf");
        stJob.title = "T";
        stJob.columnNames = QStringList{"A", "B"};
        stJob.columnWidths = {100, 200};
        stJob.content = QStringList{"1;2"};
        if (option == "check") {
            stJob.checkColumn = 1;
            stJob.content = QStringList{"1;0", "1;2"};
        } else if (option == "unequal") {
            stJob.subTitle1 = QStringList{"a", "b", "c"};
            stJob.subTitle2 = QStringList{"d", "e"};
            stJob.content = QStringList{"1;2", "3;4", "5;6"};
        } else if (option == "group") {
            stJob.subTitle1 = QStringList{"G1", ""};
            stJob.subTitle2 = QStringList{"H1", "H2"};
            stJob.content = QStringList{"1;2|3;4", "5"};
        } else if (option == "html") {
            stJob.html = "<p>a<b</p>";
        } else if (option == "subtitle") {
            stJob.title.clear();
            stJob.subTitle = "S <x>";
            stJob.borderWidth = 2;
            stJob.stretchLast = false;
        }
        // Declared before objPrint so that it outlives the object whose signal writes into it
        // through the reference.
        QString strHtml;
        DataPrint objPrint;
        connect(&objPrint, &DataPrint::receiveHtml, this, [&strHtml](const QString &strText) { strHtml = strText; });
        // The job is handed over, added with append, taken over by takeContent and then written.
        // The HTML is caught from the signal on the way, so it is the text the PDF is made from.
        objPrint.setDataContent(stJob);
        QVERIFY(objPrint.append());
        objPrint.takeContent();
        QVERIFY(objPrint.writePdf());
        QCOMPARE(strHtml, html);
    }

    void pdfIsA4InTheJobsOrientation_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("pageSize");
        // A4 is 210 by 297 mm, or 595 by 842 points; landscape swaps the two.
        QTest::newRow("portrait") << false << "595 x 842 pts (A4)";
        QTest::newRow("landscape") << true << "842 x 595 pts (A4)";
    }
    void pdfIsA4InTheJobsOrientation()
    {
        QFETCH(bool, landscape);
        QFETCH(QString, pageSize);
        DATA_CONTENT_S stJob;
        stJob.fileName = path(landscape ? "landscape.pdf" : "portrait.pdf");
        stJob.title = "Alarm records";
        stJob.landscape = landscape;
        stJob.columnNames = QStringList{"Time", "Value"};
        stJob.columnWidths = {200, 100};
        // 120 rows are enough for more than one page. The minutes run from 00 to 59 twice, and the
        // last value is 119 * 1.5 = 178.5, which is looked for below.
        for (int i = 0; i < 120; ++i)
            stJob.content << QString("2026-03-04 05:%1:00;%2").arg(i % 60, 2, 10, QChar('0')).arg(i * 1.5);
        // The final row proves both that the end of the table is printed and that markup
        // characters come out as plain text.
        stJob.content << "a<b & c;last-row";
        QString strError;
        QVERIFY(ExportTablePdf(stJob, &strError));
        QVERIFY(strError.isEmpty());
        const QString strInfo = ToolText("pdfinfo", {stJob.fileName});
        // pdfinfo pads its labels with a varying number of blanks, hence the pattern; the size is
        // escaped because of its brackets.
        QVERIFY2(strInfo.contains(QRegularExpression("Page size:\\s+" + QRegularExpression::escape(pageSize))),
                 qPrintable(strInfo));
        // The first digit must be 2 to 9, so a single page fails.
        QVERIFY(strInfo.contains(QRegularExpression("Pages:\\s+[2-9]")));
        // The "-" sends the text to standard output, where ToolText picks it up.
        const QString strText = ToolText("pdftotext", {"-layout", stJob.fileName, "-"});
        for (const char *pszText : {"Alarm records", "Time", "2026-03-04 05:00:00", "178.5", "a<b & c", "last-row"})
            QVERIFY2(strText.contains(pszText), pszText);
    }

    void longTablesPrintEveryRowOnFullPages()
    {
        // Split into tables of a few hundred rows, one right under the other:
        // every row printed once, in order, on as many pages as one table takes.
        DATA_CONTENT_S stJob;
        stJob.fileName = path("long.pdf");
        stJob.title = "Long";
        stJob.columnNames = QStringList{"Time", "Value"};
        stJob.columnWidths = {160, 80};
        // Uses the rows field, where each cell is a string of its own, instead of content. The
        // labels r0000 to r1233 have a fixed width and can be told apart from the other words in
        // the PDF.
        for (int i = 0; i < 1234; ++i)
            stJob.rows << QStringList{QString("r%1").arg(i, 4, 10, QChar('0')), QString::number(i * 0.5)};
        QString strHtml;
        DataPrint objPrint;
        connect(&objPrint, &DataPrint::receiveHtml, this, [&strHtml](const QString &strText) { strHtml = strText; });
        objPrint.setDataContent(stJob);
        QVERIFY(objPrint.append());
        objPrint.takeContent();
        QVERIFY(objPrint.writePdf());
        // 1234 rows come out as three tables. As many stretched last columns as tables are
        // expected, so that the pieces fill the same width and their columns meet.
        QCOMPARE(strHtml.count("<table "), 3);
        QCOMPARE(strHtml.count("width='100%'"), 3);

        const QStringList lstWords = ToolText("pdftotext", {stJob.fileName, "-"}).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        QStringList lstRows;
        // Keeps the row labels and drops the title, the column names and the values.
        for (const QString &strWord : lstWords) {
            if (QRegularExpression("^r\\d{4}$").match(strWord).hasMatch())
                lstRows << strWord;
        }
        // The count and the order together rule out lost, repeated and swapped rows at the seams
        // between the tables.
        QCOMPARE(lstRows.size(), 1234);
        for (int i = 0; i < lstRows.size(); ++i)
            QCOMPARE(lstRows.at(i), QString("r%1").arg(i, 4, 10, QChar('0')));

        // The same rows as one table, laid out on the same pages.
        QString strOne = strHtml;
        // Taking out each closing tag with the opening tag right after it joins the pieces. The
        // next check fails if the tag text has changed and a seam was missed.
        strOne.replace("</table><table border='0.5' cellspacing='0' cellpadding='3'>", QString());
        QCOMPARE(strOne.count("<table "), 1);
        QTextDocument objOne;
        objOne.setHtml(strOne);
        // The writer serves for its page geometry; nothing is painted on it. Resolution, paper and
        // margins must equal those of the PDF export, or the two page counts cannot be compared.
        QPdfWriter objWriter(path("one.pdf"));
        objWriter.setResolution(QPrinter(QPrinter::ScreenResolution).resolution());
        objWriter.setPageSize(QPageSize(QPageSize::A4));
        objWriter.setPageMargins(QMarginsF(10, 12, 10, 12), QPageLayout::Millimeter);
        // The document is laid out in pixels of the writer's resolution, on the area inside the
        // margins.
        objOne.setPageSize(objWriter.pageLayout().paintRectPixels(objWriter.resolution()).size());
        const QRegularExpression objPages("Pages:\\s+(\\d+)");
        // If pdfinfo fails, the match is empty and converts to 0, which no laid-out document has
        // as its page count.
        QCOMPARE(objPages.match(ToolText("pdfinfo", {stJob.fileName})).captured(1).toInt(), objOne.pageCount());
    }

    void failedPdfJobWritesAndPrintsNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("column counts differ") << "widths";
        QTest::newRow("no columns") << "columns";
        QTest::newRow("no rows") << "rows";
        QTest::newRow("folder as target") << "folder";
        // The parent in this path is a regular file, so the folder for the output can neither
        // exist nor be created.
        QTest::newRow("folder under a file") << "parent";
    }
    void failedPdfJobWritesAndPrintsNothing()
    {
        QFETCH(QString, fault);
        // A good job first, so the shared printer holds its file and format.
        DATA_CONTENT_S stGood;
        stGood.fileName = path("earlier.pdf");
        stGood.columnNames = QStringList{"A"};
        stGood.columnWidths = {50};
        stGood.content = QStringList{"1"};
        QVERIFY(ExportTablePdf(stGood));
        const QByteArray objEarlier = ReadAll(stGood.fileName);

        // A copy of the good job with one thing broken, so a refusal can come from nothing but
        // that fault.
        DATA_CONTENT_S stBad = stGood;
        if (fault == "widths")
            stBad.columnWidths = {50, 60};
        else if (fault == "columns")
            stBad.columnNames.clear();
        else if (fault == "rows")
            stBad.content.clear();
        else if (fault == "folder")
            stBad.fileName = m_objDir.path();
        else if (fault == "parent")
            stBad.fileName = stGood.fileName + "/inner.pdf";

        // Records any prompt from here on; the error has to come back as text and not as a message
        // box.
        ScriptedPrompts objPrompts;
        QString strError;
        QVERIFY(!ExportTablePdf(stBad, &strError));
        QVERIFY(!strError.isEmpty());
        QCOMPARE(objPrompts.seen().size(), 0);
        // The failed job must not be printed into the file of the job before it.
        QCOMPARE(ReadAll(stGood.fileName), objEarlier);
    }

    void printPreviewShowsThePages()
    {
        // Language 0 is Chinese and 1 is English; the window title has to follow it.
        for (int nLang : {0, 1}) {
            LanguageScope objLang(nLang);
            DATA_CONTENT_S stJob;
            stJob.title = nLang == 0 ? QString::fromUtf8("历史数据") : QString("History data");
            stJob.subTitle = "2026-03-04";
            stJob.columnNames = QStringList{"Time", "Device", "Value"};
            stJob.columnWidths = {200, 150, 100};
            // The devices repeat every three rows, so Dev1, the value checked for below, stands in
            // rows 1, 4, 7 and so on, counted from 0.
            for (int i = 0; i < 40; ++i)
                stJob.content << QString("2026-03-04 05:06:%1;Dev%2;%3").arg(i, 2, 10, QChar('0')).arg(i % 3).arg(i * 0.5);
            stJob.checkColumn = 1;
            stJob.checkValue = "Dev1";

            QString strTitle;
            QString strZoom;
            ScriptedPrompts objPrompts;
            // The handler runs while the dialog is open and copies what is needed into locals. The
            // checks come afterwards, when the dialog itself may be gone.
            objPrompts.onDialog([&](QDialog *pDialog) {
                strTitle = pDialog->windowTitle();
                auto *pZoom = pDialog->findChild<QComboBox *>();
                strZoom = pZoom ? pZoom->currentText() : QString();
                // The offscreen screen is small: the dialog's own size shows a whole page width.
                pDialog->showNormal();
                pDialog->resize(1200, 850);
                SaveScreenshot(pDialog, "exports", "printpreview");
                // Closes the preview without printing. PrintTableData must still return true with
                // no error, because closing is not a failure.
                return int(QDialog::Rejected);
            });
            QString strError;
            QVERIFY(PrintTableData(stJob, &strError));
            QVERIFY(strError.isEmpty());
            QCOMPARE(objPrompts.seen().size(), 1);
            QCOMPARE(objPrompts.seen().at(0).strDialogClass, QString("QPrintPreviewDialog"));
            QCOMPARE(strTitle, nLang == 0 ? QString::fromUtf8("打印预览") : QString("Print Preview"));
            // The box shows the zoom it applied with one decimal.
            QCOMPARE(strZoom, QString("100.0%"));
        }
    }

    void printWithoutRowsOrColumnsShowsNoPreview_data()
    {
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("widthsMatch");
        QTest::newRow("no rows") << false << true;
        QTest::newRow("three names, two widths") << true << false;
    }
    void printWithoutRowsOrColumnsShowsNoPreview()
    {
        QFETCH(bool, rows);
        QFETCH(bool, widthsMatch);
        DATA_CONTENT_S stJob;
        stJob.columnNames = QStringList{"A", "B", "C"};
        // Two widths for three names is a job whose columns do not fit together, and it must be
        // refused even though it has a row.
        stJob.columnWidths = widthsMatch ? QList<int>{1, 2, 3} : QList<int>{1, 2};
        if (rows)
            stJob.content = QStringList{"1;2;3"};
        ScriptedPrompts objPrompts;
        QString strError;
        QVERIFY(!PrintTableData(stJob, &strError));
        QVERIFY(!strError.isEmpty());
        QCOMPARE(objPrompts.seen().size(), 0);
    }

    void exportEntryWritesEachKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("written");
        QTest::newRow("csv gets its extension") << 0 << "report" << "report.csv" << "report.csv";
        // The extension is compared with case, so ".CSV" is not taken as ".csv" and a second one
        // is added.
        QTest::newRow("csv upper-case extension") << 0 << "upper.CSV" << "upper.CSV.csv" << "upper.CSV.csv";
        QTest::newRow("csv keeps its extension") << 0 << "kept.csv" << "kept.csv" << "kept.csv";
        QTest::newRow("spreadsheet") << 1 << "sheet.xls" << "sheet.xls" << "sheet.xls";
        QTest::newRow("pdf") << 2 << "doc.pdf" << "doc.pdf" << "doc.pdf";
        // An unknown kind returns the name as given and leaves no error, but creates no file.
        QTest::newRow("unknown kind does nothing") << 4 << "none.csv" << "none.csv" << "";
    }
    void exportEntryWritesEachKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, result);
        QFETCH(QString, written);
        // The entry folder has to exist beforehand; the trailing slash in strDir lets the names be
        // appended directly.
        QDir(m_objDir.path()).mkpath("entry");
        const QString strDir = path("entry/");
        ScriptedPrompts objPrompts;
        // Starts with text in it to show that a successful call empties it.
        QString strError = "not cleared";
        const QString strResult = ExportTableData(quint8(kind), strDir + name, "Title", "Sub", "Sheet",
                                                  {{"10:00", "1.5"}, {"10:01", "2.5"}}, {"Time", "Value"}, {100, 80}, &strError);
        QCOMPARE(strResult, strDir + result);
        QVERIFY(strError.isEmpty());
        QCOMPARE(objPrompts.seen().size(), 0);
        if (written.isEmpty()) {
            QVERIFY(!QFile::exists(strDir + name));
        } else {
            QVERIFY(QFileInfo(strDir + written).size() > 0);
        }
        // The CSV holds the column names and the rows. The title, sub-title and sheet name passed
        // above do not appear in it.
        if (kind == 0)
            QCOMPARE(ReadAll(strDir + written), QByteArray("Time,Value\n10:00,1.5\n10:01,2.5\n"));
    }

    void exportEntryAsksForANameOnlyForFiles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("filterZh");
        QTest::newRow("csv") << 0 << "csv files (*.csv)" << "csv文件 (*.csv)";
        QTest::newRow("spreadsheet") << 1 << "xls files (*.xls)" << "xls文件 (*.xls)";
        QTest::newRow("pdf") << 2 << "pdf files (*.pdf)" << "pdf文件 (*.pdf)";
    }
    void exportEntryAsksForANameOnlyForFiles()
    {
        QFETCH(int, kind);
        QFETCH(QString, filter);
        QFETCH(QString, filterZh);
        for (int nLang : {0, 1}) {
            // Cancelled: nothing written, an empty result and no error. The
            // chooser speaks the window's language.
            LanguageScope objLang(nLang);
            QList<PROMPT_REQUEST_S> lstSeen;
            // Records the request and leaves the answer untouched, which stands for a cancelled
            // chooser. The responder replaced here is kept so that it can be put back.
            const PromptResponder fnOld = SetPromptResponder([&](const PROMPT_REQUEST_S &stRequest, PROMPT_ANSWER_S &) {
                lstSeen << stRequest;
                return true;
            });
            QString strError;
            QCOMPARE(ExportTableData(quint8(kind), QString(), "", "", "", {{"1", "2"}}, {"A", "B"}, {1, 2}, &strError), QString());
            // The responder refers to lstSeen, which ends with this pass of the loop, so the
            // earlier one is restored first.
            SetPromptResponder(fnOld);
            QVERIFY(strError.isEmpty());
            QCOMPARE(lstSeen.size(), 1);
            QCOMPARE(lstSeen.at(0).enKind, PROMPT_SAVE_FILE);
            QCOMPARE(lstSeen.at(0).strText, nLang == 0 ? QString::fromUtf8("选择保存文件") : QString("Select Save File"));
            QCOMPARE(lstSeen.at(0).strFilter, nLang == 0 ? filterZh : filter);
        }
        ScriptedPrompts objPrompts;
        // The first three letters of the filter are the extension, giving chosen0.csv, chosen1.xls
        // and chosen2.pdf. As the extension is already there, the chosen path comes back
        // unchanged.
        const QString strChosen = path(QString("chosen%1.%2").arg(kind).arg(filter.mid(0, 3)));
        objPrompts.answerPath(PROMPT_SAVE_FILE, strChosen);
        QString strError;
        QCOMPARE(ExportTableData(quint8(kind), QString(), "", "", "", {{"1", "2"}}, {"A", "B"}, {1, 2}, &strError), strChosen);
        QVERIFY(strError.isEmpty());
        QVERIFY(QFileInfo(strChosen).size() > 0);
        // One chooser and nothing more: no confirmation after a successful export.
        QCOMPARE(objPrompts.seen().size(), 1);
    }

    void exportEntryPrintsWithoutAskingForAName()
    {
        ScriptedPrompts objPrompts;
        objPrompts.onDialog([](QDialog *) { return int(QDialog::Rejected); });
        QString strError;
        // Kind 3 prints, so there is no path to return. The empty result equals that of a
        // cancelled file export, and neither sets an error.
        QCOMPARE(ExportTableData(3, QString(), "T", "", "", {{"1", "2"}}, {"A", "B"}, {1, 2}, &strError), QString());
        QVERIFY(strError.isEmpty());
        QCOMPARE(objPrompts.seen().size(), 1);
        // The one prompt is the preview dialog, not a request for a file name.
        QCOMPARE(objPrompts.seen().at(0).enKind, PROMPT_DIALOG);
    }

    void exportFailuresAreReportedApartFromCancel_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("rows");
        QTest::newRow("csv into a folder under a file") << 0 << "file.txt/x.csv" << true;
        QTest::newRow("csv onto a folder") << 0 << "folder.csv" << true;
        QTest::newRow("spreadsheet into a folder under a file") << 1 << "file.txt/x.xls" << true;
        QTest::newRow("spreadsheet onto a folder") << 1 << "folder.csv" << true;
        QTest::newRow("pdf into a folder under a file") << 2 << "file.txt/x.pdf" << true;
    }
    void exportFailuresAreReportedApartFromCancel()
    {
        QFETCH(int, kind);
        QFETCH(QString, target);
        QFETCH(bool, rows);
        // A regular file and a folder that carries a file's extension are the obstacles the
        // targets run into.
        WriteAll(path("file.txt"), "x");
        QDir(m_objDir.path()).mkpath("folder.csv");
        const QString strTarget = target.isEmpty() ? QString() : path(target);
        ScriptedPrompts objPrompts;
        QString strError;
        const QString strResult = ExportTableData(quint8(kind), strTarget, "", "", "",
                                                  rows ? QList<QStringList>{{"1", "2"}} : QList<QStringList>(),
                                                  {"A", "B"}, {1, 2}, &strError);
        // A failure returns the target it was given along with an error, whereas a cancel returns
        // an empty name and no error.
        QCOMPARE(strResult, strTarget);
        QVERIFY(!strError.isEmpty());
        // Message 527 is the common start of the failure texts. Just the start is compared, so the
        // rest may differ from one cause to the next.
        QVERIFY(strError.startsWith(GetMsgText(527)));
        QCOMPARE(objPrompts.seen().size(), 0);
    }

    void emptyTableWritesNothingAndSaysSo_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("target");
        QTest::newRow("csv") << 0 << "empty.csv";
        QTest::newRow("spreadsheet") << 1 << "empty.xls";
        QTest::newRow("pdf") << 2 << "empty.pdf";
        QTest::newRow("print") << 3 << "";
        // With nothing to export, the user must not be asked for a file name first and told so
        // afterwards.
        QTest::newRow("csv, no name yet: no dialog") << 0 << "";
        QTest::newRow("pdf, no name yet: no dialog") << 2 << "";
    }
    void emptyTableWritesNothingAndSaysSo()
    {
        // One behaviour for every kind: no file, no preview, no dialog, and a
        // text that says there is nothing to export (not that it failed).
        QFETCH(int, kind);
        QFETCH(QString, target);
        for (int nLang : {0, 1}) {
            LanguageScope objLang(nLang);
            // The language number in front of the name gives each pass its own file, so the second
            // pass cannot trip over the first.
            const QString strTarget = target.isEmpty() ? QString() : path(QString::number(nLang) + target);
            ScriptedPrompts objPrompts;
            QString strError;
            const QString strResult =
                ExportTableData(quint8(kind), strTarget, "T", "", "", {}, {"A", "B"}, {1, 2}, &strError);
            QCOMPARE(strResult, strTarget);
            QVERIFY(!strError.isEmpty());
            QCOMPARE(strError, GetMsgText(1148));
            QVERIFY(!strError.startsWith(GetMsgText(527)));
            QCOMPARE(objPrompts.seen().size(), 0);
            if (!strTarget.isEmpty()) {
                // Looks for the name with an added .csv as well, since the CSV export may append
                // the extension itself.
                QVERIFY(!QFile::exists(strTarget));
                QVERIFY(!QFile::exists(strTarget + ".csv"));
            }
        }
    }

    void cellsHoldingTheOldSeparatorStayInTheirColumns()
    {
        // Every kind keeps a cell whole whatever its text, and the cells after it in place.
        const QList<QStringList> lstRows{{"a;b", "c", "d"}, {"x|y", "", "z;"}};
        const QStringList lstNames{"A", "B", "C"};
        QString strError;
        const QString strCsv = ExportTableData(0, path("semi.csv"), "", "", "", lstRows, lstNames, {90, 90, 90}, &strError);
        QVERIFY(strError.isEmpty());
        // Python's csv module must give back the column names and both rows cell for cell.
        QCOMPARE(ReadCsvWithPython(strCsv, ","), QList<QStringList>({lstNames, lstRows.at(0), lstRows.at(1)}));

        const QString strXls = ExportTableData(1, path("semi.xls"), "", "", "", lstRows, lstNames, {90, 90, 90}, &strError);
        QVERIFY(strError.isEmpty());
        const QString strText = QString::fromUtf8(ReadAll(strXls));
        QVERIFY(strText.contains("<Cell><Data ss:Type=\"String\">a;b</Data></Cell>\n"
                                 "    <Cell><Data ss:Type=\"String\">c</Data></Cell>\n"
                                 "    <Cell><Data ss:Type=\"String\">d</Data></Cell>\n"));
        // The empty cell is still written as a cell, so "z;" stays in the third column.
        QVERIFY(strText.contains("<Cell><Data ss:Type=\"String\">x|y</Data></Cell>\n"
                                 "    <Cell><Data ss:Type=\"String\"></Data></Cell>\n"
                                 "    <Cell><Data ss:Type=\"String\">z;</Data></Cell>\n"));

        const QString strPdf = ExportTableData(2, path("semi.pdf"), "", "", "", lstRows, lstNames, {90, 90, 90}, &strError);
        QVERIFY(strError.isEmpty());
        // None of these cells contains a blank, so each must come back from the PDF as one whole
        // word. The empty cell leaves no word and cannot be checked this way.
        const QStringList lstWords = ToolText("pdftotext", {strPdf, "-"}).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        for (const char *pszCell : {"a;b", "c", "d", "x|y", "z;"})
            QVERIFY2(lstWords.contains(pszCell), pszCell);
    }

    void writeLinesRefusesEmptyNameAndLines()
    {
        QString strName;
        QVERIFY(!WriteLinesToFile(strName, {"a"}));
        strName = path("nolines");
        // A valid name but no lines: the call returns false and empties the name, which it takes
        // by reference, so the caller is not left with the name of a file that was never written.
        QVERIFY(!WriteLinesToFile(strName, {}));
        QVERIFY(strName.isEmpty());
        QVERIFY(!QFile::exists(path("nolines.csv")));
    }

    void pythonReadsTheCsvAsGb18030()
    {
        const QStringList objColumns{QString::fromUtf8("时间"), "Value", "Note"};
        // The rows hold what a CSV writer must quote or keep: a comma, double quotes, a line
        // break, empty cells and single quotes. The last row has two characters outside the Basic
        // Multilingual Plane, which GBK cannot encode but GB18030 can.
        const QList<QStringList> objRows{{"2026-03-04 05:06:07", "12.5", QString::fromUtf8("温度过高")},
                                         {"x", "a,b", "say \"hi\""},
                                         {"y", "line1\nline2", ""},
                                         {"z", "", "'single'"},
                                         {"emoji", QString::fromUtf8("\xf0\x9f\x98\x80"), QString::fromUtf8("\xf0\xa0\xae\xb7\xe9\x87\x8e\xe5\xae\xb6")}};
        QString strError;
        // The name has no extension, so the file to read is the one returned and not the one
        // passed in.
        const QString strFile = ExportTableData(0, path("gbk"), "", "", "", objRows, objColumns, {1, 1, 1}, &strError);
        QVERIFY(strError.isEmpty());
        // Characters GBK has are its bytes; the others are not lost to "?".
        QVERIFY(ReadAll(strFile).contains(QTextCodec::codecForName("GBK")->fromUnicode(QString::fromUtf8("温度过高"))));
        // None of the input contains a question mark, and GB18030 does not use that byte inside
        // its longer codes. Finding one would therefore mean a character was replaced.
        QVERIFY(!ReadAll(strFile).contains('?'));
        QCOMPARE(ReadCsvWithPython(strFile, ","), QList<QStringList>{objColumns} + objRows);
    }

};

// Supplies main with the application object that the dialogs and the printer need; the moc output
// of the class above is included after it.
QTEST_MAIN(TstExportFiles)
#include "tst_exportfiles.moc"
