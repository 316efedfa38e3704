// The paged database view over real SQLite files: page counts and moves,
// the page report, bound filter values, aggregates and export rows.

#include "widgets/dbpage.h"
#include "widgets/dbpagesql.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Table "T": n = 1..nRows, name, v = n % 2 + 1.
bool MakeTable(const QString &strFile, int nRows, const QStringList &objNames = {})
{
    // The connection name includes the file path, so each fixture gets its own entry in Qt's
    // global connection list instead of replacing one still in use.
    const QString strConn = "fixture-" + strFile;
    bool bOk = false;
    {
        // The inner block makes objDb and objQuery go out of scope before removeDatabase. Qt warns
        // that a connection is still in use, and leaves such objects broken, if they outlive the
        // removal.
        QSqlDatabase objDb = QSqlDatabase::addDatabase("QSQLITE", strConn);
        objDb.setDatabaseName(strFile);
        if (objDb.open()) {
            QSqlQuery objQuery(objDb);
            bOk = objQuery.exec("create table T (n integer, name text, v integer)");
            // One transaction around the inserts spares SQLite a separate commit to disk for each
            // row.
            objDb.transaction();
            objQuery.prepare("insert into T values (?, ?, ?)");
            // A failed create table leaves bOk false, so no insert is tried; a failed insert ends
            // the loop and the caller gets false.
            for (int i = 1; i <= nRows && bOk; ++i) {
                objQuery.addBindValue(i);
                // QStringList::value falls back to its second argument past the end of the list,
                // so a short or empty objNames is filled up: with one name given, record 2 is
                // called "row2".
                objQuery.addBindValue(objNames.value(i - 1, QString("row%1").arg(i)));
                // v alternates 2, 1, 2, 1 from n = 1 on; the expected averages in
                // aggregatesOfAColumn_data rest on this order.
                objQuery.addBindValue(i % 2 + 1);
                bOk = objQuery.exec();
            }
            objDb.commit();
        }
    }
    QSqlDatabase::removeDatabase(strConn);
    return bOk;
}

} // namespace

// Each case builds its own database file and page through newPage, so no case sees another's
// records. Pages are children of the test object, but the cases delete them themselves, mostly
// through QScopedPointer, which also works when a failed check returns early. Deleting a child
// takes it off its parent, so it is not deleted twice.
class TstDbPage : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_objDir;
    // Counts the files made so far. It numbers both the file and the page's connection, and
    // connectionGoesWithThePage rebuilds the connection name from it.
    int m_nFile = 0;

    // A page on a new database file holding nRows records in table T.
    DbPage *newPage(int nRows, const QStringList &objNames = {})
    {
        // Incremented before use, so the first page gets db1.sqlite and, below, the connection
        // name page1.
        const QString strFile = m_objDir.filePath(QString("db%1.sqlite").arg(++m_nFile));
        // A null result means the fixture could not be built; callers check it with QVERIFY before
        // touching the page.
        if (!MakeTable(strFile, nRows, objNames))
            return nullptr;
        auto *pPage = new DbPage(this);
        pPage->setConnName(QString("page%1").arg(m_nFile), strFile);
        pPage->setTableName("T");
        return pPage;
    }

private slots:
    // When initTestCase fails, Qt Test runs none of the other cases, so they may rely on the
    // folder being there.
    void initTestCase() { QVERIFY(m_objDir.isValid()); }

    // 61 records at 30 to a page give pages of 30, 30 and 1. No page size is set here, so 30 is
    // what a new page starts with.
    void sixtyOneRecordsMakeThreePages()
    {
        QScopedPointer<DbPage> pPage(newPage(61));
        QVERIFY(pPage);
        QSignalSpy objSpy(pPage.data(), &DbPage::receivePage);
        pPage->select();
        QCOMPARE(objSpy.size(), 1);
        // The report carries the current page, the page count, the record count and the page size,
        // in that order.
        QCOMPARE(objSpy.at(0), (QVariantList{1u, 3u, 61u, 30u}));
        QCOMPARE(pPage->model()->rowCount(), 30);

        pPage->last();
        // startIndex is the zero-based offset of the page's first record: (3 - 1) * 30 = 60, which
        // holds n = 61.
        QCOMPARE(pPage->startIndex(), 60);
        QCOMPARE(pPage->pageCurrent(), 3);
        QCOMPARE(pPage->model()->rowCount(), 1);
        QCOMPARE(pPage->model()->index(0, 0).data().toInt(), 61);
        QCOMPARE(objSpy.last(), (QVariantList{3u, 3u, 61u, 30u}));

        // There is no page 4, so next must neither report again nor move the start.
        pPage->next();
        QCOMPARE(objSpy.size(), 2);
        QCOMPARE(pPage->startIndex(), 60);
    }

    void movesChangeOnlyWhenThereIsAPageToGoTo_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("perPage");
        // Moves are words split at spaces: "goN" calls selectPage(N), and other words are names of
        // DbPage methods without arguments.
        QTest::addColumn<QString>("moves");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("reports");
        // One report from select, and one for each move that changed the page.
        QTest::newRow("no records: nothing moves") << 0 << 30 << "first last next previous go1" << 1 << 0 << 1;
        QTest::newRow("page 0 and total + 1") << 61 << 30 << "go0 go4" << 1 << 0 << 1;
        QTest::newRow("go to the current page") << 61 << 30 << "go1" << 1 << 0 << 1;
        QTest::newRow("previous on the first page") << 61 << 30 << "previous first" << 1 << 0 << 1;
        // The pages run 1, 2, 3, 2. That makes one report from select and three from the moves,
        // and page 2 starts at (2 - 1) * 30 = 30.
        QTest::newRow("next, next, previous") << 61 << 30 << "next next previous" << 2 << 30 << 4;
        QTest::newRow("go to 3 then first") << 61 << 30 << "go3 first" << 1 << 0 << 3;
        // The first last goes from page 1 to 3 and reports; the second finds itself there already
        // and stays silent, so two reports in all.
        QTest::newRow("last on the last page") << 61 << 30 << "last last" << 3 << 60 << 2;
        // With one record to a page, 3 records make 3 pages, and the last one starts at offset 2.
        QTest::newRow("page size 0 counts as 1") << 3 << 0 << "last" << 3 << 2 << 2;
        QTest::newRow("one full page is still reported") << 30 << 30 << "next last" << 1 << 0 << 1;
    }
    void movesChangeOnlyWhenThereIsAPageToGoTo()
    {
        QFETCH(int, rows);
        QFETCH(int, perPage);
        QFETCH(QString, moves);
        QFETCH(int, page);
        QFETCH(int, start);
        QFETCH(int, reports);
        QScopedPointer<DbPage> pPage(newPage(rows));
        QVERIFY(pPage);
        pPage->setRecordsPerpage(perPage);
        QSignalSpy objSpy(pPage.data(), &DbPage::receivePage);
        pPage->select();
        for (const QString &strMove : moves.split(' ')) {
            // The other moves are called by name through the meta-object system. A misspelt name
            // would not stop the build; it logs a warning at run time and moves nothing.
            if (strMove.startsWith("go"))
                pPage->selectPage(strMove.mid(2).toInt());
            else
                QMetaObject::invokeMethod(pPage.data(), strMove.toLatin1().constData());
        }
        QCOMPARE(pPage->pageCurrent(), page);
        QCOMPARE(pPage->startIndex(), start);
        QCOMPARE(objSpy.size(), reports);
        // Page sizes below 1 count as 1 here as well, which also keeps the division below from
        // dividing by zero.
        const int nPerPage = qMax(1, perPage);
        // Rounds up: 61 records give (61 + 29) / 30 = 3 pages. For an empty table 29 / 30 is 0, so
        // the report says 0 pages although the current page is 1.
        QCOMPARE(objSpy.first().at(1).toInt(), (rows + nPerPage - 1) / nPerPage);
    }

    void pageQueryQuotesNamesAndBindsNothingIntoIt()
    {
        QScopedPointer<DbPage> pPage(newPage(61));
        QVERIFY(pPage);
        pPage->select();
        pPage->next();
        // SQLite's short form is "limit offset,count". After one next the offset is 30, the same
        // number as the page size.
        QCOMPARE(pPage->getPageSql(), QString("select * from \"T\" WHERE 1=1 order by \"rowid\" asc limit 30,30;"));
        // The clause holds a placeholder where the value goes; "row1" itself never enters the
        // text.
        pPage->setWhereEquals({"name"}, {"row1"});
        QCOMPARE(pPage->whereSql(), QString("WHERE \"name\" == ?"));
        // PostgreSQL has no "limit a,b" form, so the count and the offset are spelled out. The
        // start is still 30, since nothing has moved the page.
        pPage->setDbType("postgresql");
        QVERIFY(pPage->getPageSql().endsWith(" limit 30 offset 30;"));
        // Type number 5 yields an empty page query rather than one in a wrong dialect.
        pPage->setDbType(5);
        QVERIFY(pPage->getPageSql().isEmpty());
    }

    void filterValuesFindExactlyTheirRows_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("count");
        QTest::newRow("apostrophe") << "O'Brien" << 2;
        // Pasted into the statement between quotes, this value would make the condition true for
        // all six records; bound, it equals one name.
        QTest::newRow("injection text matches only itself") << "1' OR '1'='1" << 1;
        QTest::newRow("double quote") << "say \"x\"" << 1;
        QTest::newRow("nothing") << "nobody" << 0;
    }
    void filterValuesFindExactlyTheirRows()
    {
        QFETCH(QString, value);
        QFETCH(int, count);
        QScopedPointer<DbPage> pPage(newPage(6, {"O'Brien", "1' OR '1'='1", "plain", "O'Brien", "say \"x\"", "x"}));
        QVERIFY(pPage);
        // The same column is given twice, so two placeholders need two bound values. Joined by OR
        // they must still return each matching record once.
        pPage->setWhereEquals({"name", "name"}, {value, value}, "OR");
        pPage->select();
        QCOMPARE(pPage->recordsTotal(), count);
        QCOMPARE(pPage->model()->rowCount(), count);
        QList<QStringList> objRows;
        pPage->GetDataContent("name", objRows);
        // The expected list is count rows of one cell each; for a count of 0 both lists are empty.
        QCOMPARE(objRows, QList<QStringList>(QVector<QStringList>(count, QStringList{value}).toList()));
        // The average reads "NA" exactly when no record matches.
        QCOMPARE(pPage->GetAvrValue("n") == "NA", count == 0);
    }

    void aggregatesOfAColumn_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("expected"); // avg, max, min
        // Records 1 and 2 hold v = 2 and 1, so the average is 3 / 2 = 1.5.
        QTest::newRow("1 and 2") << "T" << "WHERE n <= ?" << QVariantList{2} << "v" << QStringList{"1.5", "2", "1"};
        // Records 1 to 3 hold 2, 1 and 2. 5 / 3 is cut to nine significant digits, rounding the
        // last one up to 7.
        QTest::newRow("nine significant digits") << "T" << "WHERE n <= ?" << QVariantList{3} << "v"
                                                 << QStringList{"1.66666667", "2", "1"};
        QTest::newRow("no matching record") << "T" << "WHERE n > ?" << QVariantList{100} << "v" << QStringList{"NA", "NA", "NA"};
        QTest::newRow("unknown table") << "Missing" << "WHERE 1=1" << QVariantList{} << "v" << QStringList{"NA", "NA", "NA"};
        // Quoted, a hostile name stays one name; SQLite reads a quoted name
        // that is no column as a text, which casts to 0.
        QTest::newRow("hostile column name") << "T" << "WHERE 1=1" << QVariantList{} << "v)) from T; drop table T; --"
                                             << QStringList{"0", "0", "0"};
    }
    void aggregatesOfAColumn()
    {
        QFETCH(QString, table);
        QFETCH(QString, where);
        QFETCH(QVariantList, values);
        QFETCH(QString, column);
        QFETCH(QStringList, expected);
        QScopedPointer<DbPage> pPage(newPage(10));
        QVERIFY(pPage);
        pPage->setTableName(table);
        pPage->setWhereSql(where, values);
        QCOMPARE(QStringList({pPage->GetAvrValue(column), pPage->GetMaxValue(column), pPage->GetMinValue(column)}),
                 expected);
        // Nothing but the one query ran: the table is whole.
        pPage->setTableName("T");
        // Replaces the filter of the data row, so the expected 10 does not depend on which row
        // ran.
        pPage->setWhereSql(g_pszWhereAll);
        QCOMPARE(pPage->GetTblRows(), 10);
    }

    void failedQueriesGiveNothing()
    {
        QScopedPointer<DbPage> pPage(newPage(3));
        QVERIFY(pPage);
        pPage->setTableName("Missing");
        // Even a select that fails must report once, so that whoever listens can show zero records
        // instead of old numbers.
        QSignalSpy objSpy(pPage.data(), &DbPage::receivePage);
        pPage->select();
        QCOMPARE(pPage->recordsTotal(), 0);
        QCOMPARE(pPage->GetTblRows(), 0);
        QCOMPARE(pPage->model()->rowCount(), 0);
        QList<QStringList> objRows;
        pPage->GetDataContent("*", objRows);
        QVERIFY(objRows.isEmpty());
        QCOMPARE(objSpy.size(), 1);
    }

    void exportRowsKeepEachValueOneCell()
    {
        // A value holding the old cell separator, or any other text, stays one cell.
        QScopedPointer<DbPage> pPage(newPage(3, {"row1", "a;b", "c;;d|e\n"}));
        QVERIFY(pPage);
        // Leaves out record 1, so the two rows with separators in their names remain, with v = 1
        // and v = 2.
        pPage->setWhereSql("WHERE n >= ?", {2});
        QList<QStringList> objRows;
        pPage->GetDataContent("n, name", objRows);
        QCOMPARE(objRows, (QList<QStringList>{{"2", "a;b"}, {"3", "c;;d|e\n"}}));
        // Emptied so that the next comparison does not rest on whether the call appends or
        // replaces.
        objRows.clear();
        pPage->GetDataContent("*", "T", objRows);
        QCOMPARE(objRows, (QList<QStringList>{{"2", "a;b", "1"}, {"3", "c;;d|e\n", "2"}}));
    }

    void viewGetsHeadersAndWholeRowSelection()
    {
        QScopedPointer<DbPage> pPage(newPage(5));
        QVERIFY(pPage);
        QTableView objView;
        pPage->setControl(&objView);
        // Two headings for three columns: the third keeps the database name "v".
        pPage->setColumnNames({"Number", "Name"});
        pPage->select();
        QCOMPARE(objView.model(), static_cast<QAbstractItemModel *>(pPage->model()));
        QCOMPARE(objView.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(pPage->model()->headerData(0, Qt::Horizontal).toString(), QString("Number"));
        QCOMPARE(pPage->model()->headerData(1, Qt::Horizontal).toString(), QString("Name"));
        QCOMPARE(pPage->model()->headerData(2, Qt::Horizontal).toString(), QString("v"));
        // clear must take the model off the view again, not just empty it.
        pPage->clear();
        QVERIFY(objView.model() == nullptr);
    }

    void modelAlignsHoversAndMasks_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("expected");
        // Alignments are stored as int because the model's data is compared as a QVariant with the
        // same content.
        const int nCentre = int(Qt::AlignHCenter | Qt::AlignVCenter);
        const int nRight = int(Qt::AlignRight | Qt::AlignVCenter);
        QTest::newRow("all centre") << "all" << 2 << int(Qt::TextAlignmentRole) << QVariant(nCentre);
        QTest::newRow("centre column") << "lists" << 0 << int(Qt::TextAlignmentRole) << QVariant(nCentre);
        QTest::newRow("right wins over centre") << "lists" << 1 << int(Qt::TextAlignmentRole) << QVariant(nRight);
        // An invalid QVariant means the model gives no alignment, which leaves the view to its own
        // default.
        QTest::newRow("unlisted keeps base") << "lists" << 2 << int(Qt::TextAlignmentRole) << QVariant();
        QTest::newRow("hover background") << "hover" << 0 << int(Qt::BackgroundRole) << QVariant(QColor("#102030"));
        QTest::newRow("hover text") << "hover" << 2 << int(Qt::ForegroundRole) << QVariant(QColor("#ffffff"));
        // The single record is named "row1". Positions 1 to 2, counted from 0 and both included,
        // become the mask letter: r, *, *, 1.
        QTest::newRow("masked middle") << "mask" << 1 << int(Qt::DisplayRole) << QVariant("r**1");
        QTest::newRow("other column unmasked") << "mask" << 0 << int(Qt::DisplayRole) << QVariant(1);
    }
    void modelAlignsHoversAndMasks()
    {
        QFETCH(QString, setting);
        QFETCH(int, column);
        QFETCH(int, role);
        QFETCH(QVariant, expected);
        QScopedPointer<DbPage> pPage(newPage(1));
        QVERIFY(pPage);
        DbPageModel *pModel = pPage->model();
        if (setting == "all") {
            pPage->setAllCenter(true);
        } else if (setting == "lists") {
            pPage->setAlignCenterColumn({0, 1});
            pPage->setAlignRightColumn({1});
        } else if (setting == "hover") {
            // Set by property name, with colours as text. The model turns them into QColor values,
            // which is what the data rows expect.
            pModel->setProperty("hoverRow", 0);
            pModel->setProperty("hoverBgColor", "#102030");
            pModel->setProperty("hoverTextColor", "#ffffff");
        } else if (setting == "mask") {
            pModel->setProperty("hideColumn", 1);
            pModel->setProperty("hideStart", 1);
            pModel->setProperty("hideEnd", 2);
            pModel->setProperty("hideLetter", "*");
        }
        pPage->select();
        QCOMPARE(pModel->data(pModel->index(0, column), role), expected);
    }

    void connectionGoesWithThePage()
    {
        // A plain pointer, because the page must be gone before the last check of this case.
        DbPage *pPage = newPage(1);
        QVERIFY(pPage);
        const QString strConn = QString("page%1").arg(m_nFile);
        QVERIFY(QSqlDatabase::contains(strConn));
        // Runs a query first, so that the deletion has a connection that has really been used to
        // close and remove.
        pPage->select();
        delete pPage;
        QVERIFY(!QSqlDatabase::contains(strConn));
    }
};

// The class is declared in a source file, so the moc output has to be included below it for the
// meta-object code to be built.
QTEST_MAIN(TstDbPage)
#include "tst_dbpage.moc"
