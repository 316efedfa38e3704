// The page navigation bar: its glyph buttons, the page report, the go-to
// box and its style, wired to a paged database view as the pages wire it.

#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "widgets/dbpage.h"
#include "widgets/navpage.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

// Drives the page navigation bar first alone and then joined to a paged view of a temporary SQLite
// file. Alone, a test calls receivePage or a setter and reads back the label, the go-to range, the
// style sheet or the button positions. Joined, the control runs in a circle: a button or the go-to
// box signals the page object, which loads the page into the table view and reports back through
// receivePage, and the bar updates itself. The report is what changes the label, so it must be
// connected before the first select.
class TstNavPage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the other tests, so the look is set before the first
    // widget is created.
    void initTestCase() { InitGuiTestLook(); }

    void moveButtonsAreIconGlyphs()
    {
        NavPage objNav;
        const QList<QPushButton *> objMoves = objNav.getBtnMoves();
        // This check also guards the loop: a failed QCOMPARE leaves the test, so at(i) is not
        // reached with a shorter list.
        QCOMPARE(objMoves.size(), 4);
        const QStringList objNames{"pageFirst", "pagePrevious", "pageNext", "pageLast"};
        const QList<ushort> objGlyphs{0xF049, 0xF04A, 0xF04E, 0xF050};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(objMoves.at(i)->objectName(), objNames.at(i));
            QCOMPARE(objMoves.at(i)->text(), QString(QChar(objGlyphs.at(i))));
            // QFontInfo describes the font really in use, not the one asked for, so a silent
            // fallback to another family fails here. The next line checks that this font has the
            // glyph.
            QCOMPARE(QFontInfo(objMoves.at(i)->font()).family(), QString("FontAwesome"));
            QVERIFY(QFontMetrics(objMoves.at(i)->font()).inFont(QChar(objGlyphs.at(i))));
        }
        // The text before a report arrives has no blanks around it; receivePage writes " 1/1 "
        // with them, as the next test's rows show.
        QCOMPARE(objNav.pageButton()->text(), QString("1/1"));
        // The embedded copy serves a system without the installed family.
        const int nFontId = QFontDatabase::addApplicationFont(":/font/fontawesome-webfont.ttf");
        // addApplicationFont returns -1 when the resource is absent or cannot be loaded.
        QVERIFY(nFontId >= 0);
        QCOMPARE(QFontDatabase::applicationFontFamilies(nFontId), QStringList{"FontAwesome"});
        QCOMPARE(objNav.sizeHint(), QSize(500, 50));
        QCOMPARE(objNav.minimumSizeHint(), QSize(100, 30));
    }

    void pageReportSetsButtonAndGoToRange_data()
    {
        QTest::addColumn<uint>("current");
        QTest::addColumn<uint>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maximum");
        // The "u" suffixes matter: the columns are declared as uint, and a plain 2 would be an int
        // that does not match the column's type.
        QTest::newRow("page 2 of 5") << 2u << 5u << " 2/5 " << 5;
        // With no pages the label shows 0/0 although the current page is given as 1. The box keeps
        // the range 1 to 1, since its minimum stays at 1.
        QTest::newRow("no records") << 1u << 0u << " 0/0 " << 1;
        QTest::newRow("one page") << 1u << 1u << " 1/1 " << 1;
    }
    void pageReportSetsButtonAndGoToRange()
    {
        QFETCH(uint, current);
        QFETCH(uint, count);
        QFETCH(QString, text);
        QFETCH(int, maximum);
        NavPage objNav;
        // The last two arguments are the same in each row, so the expected text and range have to
        // follow from the first two.
        objNav.receivePage(current, count, 130, 30);
        QCOMPARE(objNav.pageButton()->text(), text);
        QCOMPARE(objNav.goPageBox()->minimum(), 1);
        QCOMPARE(objNav.goPageBox()->maximum(), maximum);
    }

    void jumpButtonAsksForTheBoxsPage()
    {
        NavPage objNav;
        objNav.setShowGoPage(true);
        // The report must come before setValue: a QSpinBox forces values into its range, and it is
        // the report that raises the maximum to 5 so that 4 can be entered.
        objNav.receivePage(1, 5, 130, 30);
        objNav.goPageBox()->setValue(4);
        QSignalSpy objSpy(&objNav, &NavPage::selectPage);
        objNav.goPageButton()->click();
        QCOMPARE(objSpy.size(), 1);
        QCOMPARE(objSpy.at(0).at(0).toInt(), 4);
        // 9 is forced down to 5, the reported page count, so the jump button cannot ask for a page
        // past the last one.
        objNav.goPageBox()->setValue(9);
        QCOMPARE(objNav.goPageBox()->value(), 5);
    }

    // The first column names the branch to run in the test, and an empty name leaves the bar as
    // built. The second is a piece the style sheet must contain exactly, including the order of
    // the rules.
    void styleSheetFollowsTheSetters_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("present");
        // The disabled colour is the normal text colour with alpha 100: #737391 is 115, 115, 145.
        // The next row changes the normal text to 1, 2, 3 and expects the disabled rule to follow.
        QTest::newRow("defaults") << "" << "*{font:15px;}QLabel{qproperty-alignment:AlignCenter;}"
                                           "QPushButton{border-radius:5px;border:0px solid #f7f7fc;}"
                                           "QPushButton{background-color:#f7f7fc;color:#737391;}"
                                           "QPushButton:hover{background-color:#fc5531;color:#fffffd;}"
                                           "QPushButton:pressed{background-color:#fc5531;color:#fffffd;}"
                                           "QPushButton:checked{background-color:#fc5531;color:#fffffd;}"
                                           "QPushButton:disabled{color:rgba(115,115,145,100);}";
        QTest::newRow("disabled text from normal text") << "normalText" << "QPushButton:disabled{color:rgba(1,2,3,100);}";
        QTest::newRow("dark colours") << "dark" << "QPushButton:pressed{background-color:#102030;color:#ffffff;}";
        QTest::newRow("style off, font later, style on") << "toggle" << "*{font:20px;}";
    }
    void styleSheetFollowsTheSetters()
    {
        QFETCH(QString, change);
        QFETCH(QString, present);
        NavPage objNav;
        if (change == "normalText") {
            objNav.setNormalTextColor(QColor(1, 2, 3));
        } else if (change == "dark") {
            objNav.setDarkColor(QColor("#102030"), Qt::white);
        } else if (change == "toggle") {
            objNav.setShowStyle(false);
            QVERIFY(objNav.styleSheet().isEmpty());
            // A setter called while the style is off must keep its value without bringing the
            // sheet back. Switching on again then builds the sheet from the current values, which
            // is why 20px is expected.
            objNav.setFontSize(20);
            QVERIFY(objNav.styleSheet().isEmpty());
            objNav.setShowStyle(true);
        }
        QVERIFY2(objNav.styleSheet().contains(present), qPrintable(objNav.styleSheet()));
    }

    void positionPlacesTheButtons_data()
    {
        QTest::addColumn<int>("position");
        QTest::newRow("left") << 0;
        QTest::newRow("centre") << 1;
        QTest::newRow("right") << 2;
    }
    void positionPlacesTheButtons()
    {
        QFETCH(int, position);
        QWidget objHost;
        auto *pNav = new NavPage(&objHost);
        auto *pLayout = new QVBoxLayout(&objHost);
        pLayout->addWidget(pNav);
        // The layout's margins make the bar narrower than 800, so the checks below use the bar's
        // own width.
        objHost.resize(800, 50);
        pNav->setNavPosition(position);
        objHost.show();
        // Button positions are reliable only once the layout has run, which showing the window
        // brings about, so the geometry is read after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&objHost));
        const int nLeft = pNav->getBtnMoves().first()->geometry().left();
        // QRect::right() is the last pixel inside the button, so the bar's matching edge is nWidth
        // - 1. The centre check therefore compares nLeft with nWidth - 1 - nRight and allows two
        // pixels for rounding.
        const int nRight = pNav->getBtnMoves().last()->geometry().right();
        const int nWidth = pNav->width();
        // The free space goes to the side(s) the position leaves open.
        if (position == 0)
            QVERIFY(nLeft < 20 && nRight < nWidth / 2);
        else if (position == 1)
            QVERIFY(qAbs(nLeft - (nWidth - 1 - nRight)) <= 2);
        else
            QVERIFY(nLeft > nWidth / 2 && nRight > nWidth - 20);
    }

    void barFollowsAPagedTable()
    {
        QTemporaryDir objDir;
        const QString strFile = objDir.filePath("pages.sqlite");
        {
            QSqlDatabase objDb = QSqlDatabase::addDatabase("QSQLITE", "navfixture");
            objDb.setDatabaseName(strFile);
            QVERIFY(objDb.open());
            QSqlQuery objQuery(objDb);
            QVERIFY(objQuery.exec("create table alarm_data (time text, name text, value real)"));
            // One transaction around the 130 inserts saves SQLite a separate commit for each row.
            objDb.transaction();
            for (int i = 0; i < 130; ++i)
                objQuery.exec(QString("insert into alarm_data values ('2026-03-04 05:%1:00', 'AI%2', %3)")
                                  .arg(i % 60, 2, 10, QChar('0')).arg(i % 7).arg(i * 0.5));
            objDb.commit();
        }
        // The block above ends first so that the database handle and the query are gone; Qt warns
        // that a connection is still in use if it is removed while they exist.
        QSqlDatabase::removeDatabase("navfixture");

        for (int nLang : {0, 1}) {
            LanguageScope objLang(nLang);
            QWidget objHost;
            auto *pLayout = new QVBoxLayout(&objHost);
            auto *pView = new QTableView(&objHost);
            auto *pNav = new NavPage(&objHost);
            pNav->setShowGoPage(true);
            pNav->setFixedHeight(40);
            pLayout->addWidget(pView);
            pLayout->addWidget(pNav);
            // Declared after objHost, so it is destroyed before it at the end of each pass, while
            // the view it controls still exists.
            DbPage objPage;
            // The connection name carries the language number, so the two passes do not share a
            // name in Qt's global list of connections.
            objPage.setConnName(QString("navpage%1").arg(nLang), strFile);
            objPage.setTableName("alarm_data");
            objPage.setControl(pView);
            objPage.setAllCenter(true);
            objPage.setColumnNames(nLang == 0 ? QStringList{QString::fromUtf8("时间"), QString::fromUtf8("名称")}
                                              : QStringList{"Time", "Name"});
            const QList<QPushButton *> objMoves = pNav->getBtnMoves();
            connect(objMoves.at(0), &QPushButton::clicked, &objPage, &DbPage::first);
            connect(objMoves.at(1), &QPushButton::clicked, &objPage, &DbPage::previous);
            connect(objMoves.at(2), &QPushButton::clicked, &objPage, &DbPage::next);
            connect(objMoves.at(3), &QPushButton::clicked, &objPage, &DbPage::last);
            connect(pNav, &NavPage::selectPage, &objPage, &DbPage::selectPage);
            connect(&objPage, &DbPage::receivePage, pNav, &NavPage::receivePage);
            // The first report comes from this call, so the connections must already stand or the
            // label would keep its starting text. 130 rows over five pages fit 30 rows a page.
            objPage.select();
            QCOMPARE(pNav->pageButton()->text(), QString(" 1/5 "));
            // The signals are direct calls within one thread, so the page is loaded and the label
            // updated when click() returns, and no wait is needed.
            objMoves.at(2)->click();
            QCOMPARE(pNav->pageButton()->text(), QString(" 2/5 "));
            objMoves.at(3)->click();
            QCOMPARE(pNav->pageButton()->text(), QString(" 5/5 "));
            // The last page holds what is left: 130 - 4 * 30 = 10 rows.
            QCOMPARE(pView->model()->rowCount(), 10);
            pNav->goPageBox()->setValue(3);
            pNav->goPageButton()->click();
            QCOMPARE(objPage.pageCurrent(), 3);
            QCOMPARE(pNav->pageButton()->text(), QString(" 3/5 "));
            // Page 3 starts after 60 rows, at the row inserted with i = 60, and 60 % 7 = 4 gives
            // the name AI4. This shows that the data moved along with the label.
            QCOMPARE(pView->model()->index(0, 1).data().toString(), QString("AI4"));
            // Fewer names than columns: the third keeps the database's name.
            QCOMPARE(pView->model()->headerData(2, Qt::Horizontal).toString(), QString("value"));
            pView->resizeColumnsToContents();
            objHost.resize(640, 420);
            QVERIFY(!SaveScreenshot(&objHost, "exports", "navpage").isEmpty());
            objHost.hide();
            // Takes the model off the view before objPage goes out of scope, so the view does not
            // hold on to it while the page is being destroyed.
            pView->setModel(nullptr);
        }
    }
};

// Widgets need a QApplication, which this macro creates here, so unlike the text tests this one
// needs a GUI platform to run on.
QTEST_MAIN(TstNavPage)
#include "tst_navpage.moc"
