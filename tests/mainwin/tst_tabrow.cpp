// The own tab row of the title band: how tabs share the row, which tab a
// position falls on, and which clicks report a tab.

#include "mainwin/platform/tabgeometry.h"
#include "mainwin/platform/tabrow.h"
#include "app/msgtable.h"
#include "mainwin/pagetable.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"

#include <QIcon>
#include <QSignalSpy>
#include <QTest>

class TstTabRow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }

    void tabsShareTheRowEqually_data()
    {
        QTest::addColumn<QSize>("row");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("first of five") << QSize(700, 70) << 5 << 0 << QRect(0, 0, 140, 70);
        QTest::newRow("last of five") << QSize(700, 70) << 5 << 4 << QRect(560, 0, 140, 70);
        // 702 px over five tabs is 5 * 140 with 2 px left over, so tabs 0 and 1 are 141 px wide.
        // Tab 1 therefore starts at 141, and tab 2, back at 140 px, starts at 282.
        QTest::newRow("odd pixels to the first tabs") << QSize(702, 70) << 5 << 1 << QRect(141, 0, 141, 70);
        QTest::newRow("after the odd pixels") << QSize(702, 70) << 5 << 2 << QRect(282, 0, 140, 70);
        QTest::newRow("one tab takes the row") << QSize(300, 40) << 1 << 0 << QRect(0, 0, 300, 40);
        // An index out of range, a count of zero and a row without width have to give exactly the
        // default QRect(), because QCOMPARE compares coordinates and another empty rectangle would
        // not be equal.
        QTest::newRow("index below") << QSize(700, 70) << 5 << -1 << QRect();
        QTest::newRow("index past the end") << QSize(700, 70) << 5 << 5 << QRect();
        QTest::newRow("no tabs") << QSize(700, 70) << 0 << 0 << QRect();
        QTest::newRow("no width") << QSize(0, 70) << 3 << 0 << QRect();
    }
    void tabsShareTheRowEqually()
    {
        QFETCH(QSize, row);
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(QRect, expected);
        QCOMPARE(TabRectInRow(row, count, index), expected);
    }

    void positionFallsOnTheTabThatCoversIt_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("expected");
        QTest::newRow("left edge") << 702 << 5 << 0 << 0;
        // Tab 0 covers the pixels 0 to 140, so 140 still belongs to it and 141 is the first pixel
        // of tab 1. The last pixel of the row is 701; 702 already lies outside and gives -1.
        QTest::newRow("last pixel of a wide tab") << 702 << 5 << 140 << 0;
        QTest::newRow("first pixel of the next") << 702 << 5 << 141 << 1;
        QTest::newRow("first narrow tab") << 702 << 5 << 282 << 2;
        QTest::newRow("right edge") << 702 << 5 << 701 << 4;
        QTest::newRow("right of the row") << 702 << 5 << 702 << -1;
        QTest::newRow("left of the row") << 702 << 5 << -1 << -1;
        QTest::newRow("no tabs") << 702 << 0 << 10 << -1;
    }
    void positionFallsOnTheTabThatCoversIt()
    {
        QFETCH(int, width);
        QFETCH(int, count);
        QFETCH(int, x);
        QFETCH(int, expected);
        QCOMPARE(TabIndexAt(QSize(width, 50), count, x), expected);
    }

    // Every pixel of any row lies in exactly one tab, and the position rule
    // names that tab, so a click never lands between tabs or on a neighbour.
    void tabsTileTheRowWithoutGaps()
    {
        // The ranges include rows with fewer pixels than tabs: at width 3 and 7 tabs the first
        // three tabs get one pixel and the other four get nothing.
        for (int nWidth = 1; nWidth <= 60; ++nWidth) {
            for (int nCount = 1; nCount <= 7; ++nCount) {
                const QSize objRow(nWidth, 10);
                int nNextLeft = 0;
                for (int i = 0; i < nCount; ++i) {
                    const QRect objTab = TabRectInRow(objRow, nCount, i);
                    // A tab without pixels has no position to ask for and must not move nNextLeft,
                    // or the check against the row's width below would fail.
                    if (objTab.isEmpty())
                        continue;
                    QCOMPARE(objTab.left(), nNextLeft);
                    // QRect::right() is the last pixel inside the rectangle, left + width - 1, so
                    // the next tab has to begin one further on.
                    nNextLeft = objTab.right() + 1;
                    for (int x = objTab.left(); x <= objTab.right(); ++x)
                        QCOMPARE(TabIndexAt(objRow, nCount, x), i);
                }
                QCOMPARE(nNextLeft, nWidth);
            }
        }
    }

    void indicatorLiesAlongTheFoot_data()
    {
        QTest::addColumn<QRect>("tab");
        QTest::addColumn<int>("thickness");
        QTest::addColumn<QRect>("expected");
        // The strip keeps the tab's left edge and width and ends at its lower edge: 70 - 3 = 67 is
        // its top.
        QTest::newRow("three pixels") << QRect(140, 0, 140, 70) << 3 << QRect(140, 67, 140, 3);
        // The thickness is cut to the tab's height, here from 3 to 2, so the strip does not start
        // above the tab.
        QTest::newRow("thicker than the tab") << QRect(0, 0, 50, 2) << 3 << QRect(0, 0, 50, 2);
        QTest::newRow("no thickness") << QRect(0, 0, 50, 70) << 0 << QRect();
        QTest::newRow("no tab") << QRect() << 3 << QRect();
    }
    void indicatorLiesAlongTheFoot()
    {
        QFETCH(QRect, tab);
        QFETCH(int, thickness);
        QFETCH(QRect, expected);
        QCOMPARE(TabIndicatorRect(tab, thickness), expected);
    }

    // Press and release positions as tab indexes; -1 is the right button.
    void clicksReportTheChosenTab_data()
    {
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("release");
        QTest::addColumn<QList<int>>("reported");
        QTest::addColumn<int>("current");
        QTest::newRow("another tab") << 2 << 2 << QList<int>{2} << 2;
        // A click on the tab that is already current is reported as well, unlike
        // setCurrentIndex(), which stays silent when nothing changes.
        QTest::newRow("the current tab again") << 0 << 0 << QList<int>{0} << 0;
        // Press and release have to fall on the same tab. Sliding from tab 0 to tab 1 reports
        // nothing and leaves tab 0 current.
        QTest::newRow("press slides to a neighbour") << 0 << 1 << QList<int>{} << 0;
        QTest::newRow("right button") << -1 << -1 << QList<int>{} << 0;
    }
    void clicksReportTheChosenTab()
    {
        QFETCH(int, press);
        QFETCH(int, release);
        QFETCH(QList<int>, reported);
        QFETCH(int, current);
        CTabRow objTabs;
        for (const char *pText : {"Data", "System", "Alarm"})
            objTabs.addTab(pText);
        objTabs.resize(450, 70);
        objTabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objTabs));
        QSignalSpy objSpy(&objTabs, &CTabRow::currentChanged);
        // A negative index chooses the right button. qMax() below turns that -1 into tab 0, so the
        // click still lands on a real tab and the button alone decides the outcome.
        const Qt::MouseButton enButton = press < 0 ? Qt::RightButton : Qt::LeftButton;
        QTest::mousePress(&objTabs, enButton, {}, objTabs.tabRect(qMax(0, press)).center());
        QTest::mouseRelease(&objTabs, enButton, {}, objTabs.tabRect(qMax(0, release)).center());
        QList<int> lstReported;
        // A QSignalSpy is itself a list with one argument list per emission. qAsConst() keeps the
        // range loop from detaching it.
        for (const QList<QVariant> &lstArgs : qAsConst(objSpy))
            lstReported.append(lstArgs.at(0).toInt());
        QCOMPARE(lstReported, reported);
        QCOMPARE(objTabs.currentIndex(), current);
    }

    void settingTheIndexReportsOnlyAChange_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("reports");
        QTest::addColumn<int>("current");
        QTest::newRow("another tab") << 1 << 1 << 1;
        QTest::newRow("the current tab") << 0 << 0 << 0;
        // With two tabs the valid indexes are 0 and 1. An index outside them is ignored, not
        // clamped: 3 does not select the last tab.
        QTest::newRow("past the end") << 3 << 0 << 0;
        QTest::newRow("negative") << -1 << 0 << 0;
    }
    void settingTheIndexReportsOnlyAChange()
    {
        QFETCH(int, index);
        QFETCH(int, reports);
        QFETCH(int, current);
        CTabRow objTabs;
        objTabs.addTab("Flow");
        objTabs.addTab("Data");
        // The first tab added becomes current by itself. That happens before the spy exists, so it
        // is not among the counted reports.
        QCOMPARE(objTabs.currentIndex(), 0);
        QSignalSpy objSpy(&objTabs, &CTabRow::currentChanged);
        objTabs.setCurrentIndex(index);
        QCOMPARE(objSpy.count(), reports);
        QCOMPARE(objTabs.currentIndex(), current);
    }

    void tabRowLooksRight_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("zh") << 0;
        QTest::newRow("en") << 1;
    }
    void tabRowLooksRight()
    {
        QFETCH(int, language);
        // The language has to be chosen before the loop below, which looks up the titles once and
        // hands them to the tabs as finished texts.
        LanguageScope objLanguage(language);
        QWidget objBand;
        objBand.setStyleSheet("background: #EAF1F8;");
        // Declared after its parent widget, so it is destroyed first and takes itself out of the
        // parent. In the opposite order the parent would delete an object that lives on the stack.
        CTabRow objTabs(&objBand);
        int nRows = 0;
        const PAGE_TABLE_ROW_S *pTable = GetPageTable(nRows);
        for (int i = 0; i < nRows; ++i)
            objTabs.addTab(GetMsgText(pTable[i].nTitleMsg), QIcon(pTable[i].pIcon));
        objTabs.setCurrentIndex(1);
        objTabs.setGeometry(0, 0, 700, 70);
        objBand.resize(700, 70);
        // Every tab's text fits its share of the row.
        for (int i = 0; i < nRows; ++i)
            QVERIFY(objTabs.fontMetrics().horizontalAdvance(objTabs.tabText(i)) + 40 < objTabs.tabRect(i).width());
        // An empty file name means that no picture was kept. The picture is not compared with
        // anything here; its looks are left to the person who opens it.
        QVERIFY(!SaveScreenshot(&objBand, "mainwin", "tabrow").isEmpty());
    }
};

QTEST_MAIN(TstTabRow)
#include "tst_tabrow.moc"
