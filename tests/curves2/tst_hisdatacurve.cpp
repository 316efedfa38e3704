/*
 * Checks the history curve viewer against a few days of recorded data built in a temporary
 * directory, with the clock set to noon on 10 March 2024. The data is made once. The tests then
 * share one viewer: they choose a range type and dates, add legends, call slUpdateData and read
 * the points back from the graphs. A second path goes through CSV files, written by hand or by the
 * export thread, which ReplayFile turns into curves. Only the curves are dropped between tests, so
 * the range type and dates carry over, and a test that depends on them must set them itself.
 */
#include "hisviewfixture.h"

#include "curves/curvedatarules.h"
#include "curves/curvegraph.h"
#include "curves/dlghisdatacurve.h"
#include "curves/hisviewrules.h"
#include "curves/kvthreadcsvexport.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "support/pythoncsv.h"
#include "widgets/vrxuicurve.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>

using namespace hisview;

class TestHisDataCurve : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void curvePointsOverRanges_data();
    void curvePointsOverRanges();
    void curvesLoadTogetherAsEachAlone();
    void customEndBeforeStartKeepsCurves();
    void daysWithoutSamplesShowTheirWindow_data();
    void daysWithoutSamplesShowTheirWindow();
    void windowDeletedWhileDaysAreReadStopsTheLoad();
    void rangeTypesCountBackFromToday_data();
    void rangeTypesCountBackFromToday();
    void replayFiles_data();
    void replayFiles();
    void exportedFileReplays_data();
    void exportedFileReplays();
    void screenshots();
    // Last: after a quit every event loop of the thread ends at once.
    void quitWhileDaysAreReadStopsTheLoad();

private:
    CDlgHisDataCurve *Viewer();
    QString WriteGbk(const QString &strName, const QString &strText);

    // Holds the day data and the replay files, and is removed with the test object. The exported
    // files go to a directory of their own, so that the test can count them.
    QTemporaryDir m_objData;
    // Device IDs from AddMaster. 0 stands for not created, and it is also the device ID that
    // replayed curves carry, so a real device must never have it.
    quint32 m_nDevA = 0;
    quint32 m_nDevB = 0;
};

// The row counts in the data tables depend on exactly what is inserted here. Days 1 and 2 hold
// 5999 and 6000 rows, day 3 holds 6000, days 5, 6 and 7 hold 2, 1 and 3, day 8 is broken, and days
// 4 and 9 have no data. A row added to one of them changes several expected counts.
void TestHisDataCurve::initTestCase()
{
    InitGuiTestLook();
    // The range types count back from this date, so their expected start dates stay the same
    // whatever day the test runs.
    hisfixture::SetNow(QStringLiteral("2024-03-10 12:00:00"));
    QVERIFY(QDir().mkpath(m_objData.path() + QStringLiteral("/db_file")));
    g_stSysPara.DataPath.Set(m_objData.path());
    g_stSysPara.Language = 1;
    ClearProjectCfg();
    m_nDevA = AddMaster(1, {QStringLiteral("Temperature"), QStringLiteral("Pressure")});
    QVERIFY(m_nDevA != 0);
    AddHisDataCfg(m_nDevA, 1);
    AddHisDataCfg(m_nDevA, 2);

    const QString strA = GetHisDataTblName(m_nDevA);
    // Days made with this form have no D_2 column at all, which is a different case from a D_2
    // that is NULL: the first gives no point, the second can still be drawn.
    const QString strCreate1 = QStringLiteral("create table %1(id integer primary key, dtime text, D_1 text);").arg(strA);
    const QString strCreate2 =
        QStringLiteral("create table %1(id integer primary key, dtime text, D_1 text, D_2 text);").arg(strA);
    // 5999 and 6000 rows lie on either side of the limit for thinning: the first day is drawn in
    // full, the second is the smallest that is reduced.
    QVERIFY(MakeDay("2024-03-01", strCreate1 + SecondRowsSql(strA, "2024-03-01", 5999)));
    QVERIFY(MakeDay("2024-03-02", strCreate1 + SecondRowsSql(strA, "2024-03-02", 6000)));
    // 6000 rows whose first Pressure value is missing: 5999 samples, so no
    // thinning for it, while Temperature's 6000 are thinned.
    QVERIFY(MakeDay("2024-03-03",
                    strCreate2
                        + QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<6000) "
                                         "insert into %1(dtime, D_1, D_2) select strftime('%Y-%m-%d %H:%M:%S', "
                                         "'2024-03-03', '+'||i||' seconds'), i, case when i = 0 then NULL else i * 2 end "
                                         "from n;")
                              .arg(strA)));
    // Pressure was not recorded on the 6th; a missing value of the 5th counts
    // as no sample but is drawn at 0.
    QVERIFY(MakeDay("2024-03-05", strCreate2
                                      + QStringLiteral("insert into %1(dtime, D_1, D_2) values"
                                                       "('2024-03-05 10:00:00','1','10'),('2024-03-05 10:00:01','2',NULL);")
                                            .arg(strA)));
    // Created without D_2, so a load of Pressure from the 5th to the 7th has to pass over a day in
    // the middle and go on.
    QVERIFY(MakeDay("2024-03-06", strCreate1
                                      + QStringLiteral("insert into %1(dtime, D_1) values('2024-03-06 10:00:00','3');")
                                            .arg(strA)));
    QVERIFY(MakeDay("2024-03-07", strCreate2
                                      + QStringLiteral("insert into %1(dtime, D_1, D_2) values('2024-03-07 10:00:00','4','30'),"
                                                       "('2024-03-07 10:00:01','5','40'),('2024-03-07 10:00:02','6','50');")
                                            .arg(strA)));
    // A day that cannot be read counts as a day without samples. The ranges that end on the 9th
    // run across it, so it must not stop the load.
    QVERIFY(MakeBadDay("2024-03-08"));

    // Names holding the separators of every locale, quotes, and characters GBK lacks.
    m_nDevB = AddMaster(2, {QString::fromUtf8("\u6e29\u5ea6,A;B \"q\""), QString::fromUtf8("P\xf0\x9f\x98\x80 \xf0\xa0\xae\xb7.")});
    QVERIFY(m_nDevB != 0);
    AddHisDataCfg(m_nDevB, 1);
    AddHisDataCfg(m_nDevB, 2);
    // This adds a second table for the 7th. Device A's table for that day has to survive it, as
    // the export test reads both devices from the same date. The NULL in the second row leaves
    // Pressure's counterpart here with one sample, -1.5.
    QVERIFY(MakeDay("2024-03-07", QStringLiteral("create table %1(id integer primary key, dtime text, D_1 text, D_2 text);"
                                                 "insert into %1(dtime, D_1, D_2) values('2024-03-07 11:00:00','7','-1.5'),"
                                                 "('2024-03-07 11:00:01','8',NULL);")
                                      .arg(GetHisDataTblName(m_nDevB))));
}

// Runs before each test and each data row. Fetching the viewer also creates it again when the test
// before has destroyed it.
void TestHisDataCurve::init()
{
    Viewer()->ClearLegends();
}

// Also runs when a check has ended the test early, so its curves do not reach the next one.
void TestHisDataCurve::cleanup()
{
    Viewer()->ClearLegends();
}

CDlgHisDataCurve *TestHisDataCurve::Viewer()
{
    return CDlgHisDataCurve::GetInstance();
}

// Returns the path of the written file, or a null string if it cannot be opened. An existing file
// of that name is replaced, so data rows can share one name. Line ends are written as given, since
// the file is not opened in text mode. The file is closed on return, before anyone reads it.
QString TestHisDataCurve::WriteGbk(const QString &strName, const QString &strText)
{
    const QString strPath = m_objData.filePath(strName);
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    objFile.write(QTextCodec::codecForName("GBK")->fromUnicode(strText));
    return strPath;
}

// "samples" counts values that are present, and "drawn" counts points in the graph. They differ
// for two reasons: a group of thinned samples is drawn as two points, and a NULL is drawn although
// it is no sample. The group sizes expected in these tests, 3 for 6000 samples, 5 for 11999 and 9
// for 18005, all equal the sample count divided by 2000, rounded down.
void TestHisDataCurve::curvePointsOverRanges_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<uint>("data");
    QTest::addColumn<qint64>("samples");
    QTest::addColumn<int>("drawn");
    QTest::newRow("5999 samples all drawn") << QDate(2024, 3, 1) << QDate(2024, 3, 1) << 1u << qint64(5999) << 5999;
    // 6000 / 3 gives 2000 groups, and two points for each make 4000.
    QTest::newRow("6000 samples as groups of 3") << QDate(2024, 3, 2) << QDate(2024, 3, 2) << 1u << qint64(6000)
                                                 << 4000;
    // Groups of 5 never span the two days: 1199 groups and 4 leftovers, then 1200 groups.
    QTest::newRow("two days, groups per day") << QDate(2024, 3, 1) << QDate(2024, 3, 2) << 1u << qint64(11999)
                                              << 2 * 1199 + 4 + 2 * 1200;
    // Samples are 10 from the 5th and 30, 40, 50 from the 7th, so 4. The NULL of the 5th is drawn
    // as well, which makes 5 points. The 6th has no D_2 and adds neither.
    QTest::newRow("a day without the column adds nothing")
        << QDate(2024, 3, 5) << QDate(2024, 3, 7) << 2u << qint64(4) << 5;
    QTest::newRow("the same days for a point recorded on all")
        << QDate(2024, 3, 5) << QDate(2024, 3, 7) << 1u << qint64(6) << 6;
    QTest::newRow("days without files or with a broken one") << QDate(2024, 3, 8) << QDate(2024, 3, 9) << 1u
                                                              << qint64(0) << 0;
    // 6000 rows with one NULL are 5999 samples, just under the limit, so nothing is thinned and
    // the NULL is drawn too: 6000 points. If the limit were checked against rows instead, 4000
    // would come out.
    QTest::newRow("a missing value can make the group smaller")
        << QDate(2024, 3, 3) << QDate(2024, 3, 3) << 2u << qint64(5999) << 6000;
    QTest::newRow("the other point of that day is thinned")
        << QDate(2024, 3, 3) << QDate(2024, 3, 3) << 1u << qint64(6000) << 4000;
}

void TestHisDataCurve::curvePointsOverRanges()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(uint, data);
    QFETCH(qint64, samples);
    QFETCH(int, drawn);
    // The count takes its dates as arguments and needs no legend, so it is checked apart from the
    // viewer's own state.
    QCOMPARE(CDlgHisDataCurve::CountHisSamples(start, end, m_nDevA, data), samples);
    CDlgHisDataCurve *pViewer = Viewer();
    // The other range types put their own dates into the editors. Custom leaves them alone, so the
    // dates set next are the ones loaded.
    pViewer->slDateTypeChanged(int(HIS_RANGE_CUSTOM));
    pViewer->StartEdit()->setDate(start);
    pViewer->EndEdit()->setDate(end);
    CCurveGraph *pGraph = pViewer->AddLegend(m_nDevA, data, QString(), QStringLiteral("#ff0000"), false);
    QVERIFY(pGraph != nullptr);
    // The load runs to its end inside this call, although it handles events on the way, so the
    // points can be counted right after it without waiting.
    pViewer->slUpdateData();
    QCOMPARE(pGraph->dataCount(), drawn);
}

void TestHisDataCurve::curvesLoadTogetherAsEachAlone()
{
    // Every point's curve, loaded with the others (two names for the same
    // point, a replayed curve among them), has the points it has alone.
    CDlgHisDataCurve *pViewer = Viewer();
    pViewer->slDateTypeChanged(int(HIS_RANGE_CUSTOM));
    pViewer->StartEdit()->setDate(QDate(2024, 3, 1));
    pViewer->EndEdit()->setDate(QDate(2024, 3, 9));
    // Pairs of data point and legend name. The first and third are the same point under different
    // names.
    const QList<QPair<quint32, QString>> lstCurves{{1, QString()}, {2, QString()}, {1, QStringLiteral("again")}};
    QList<QVector<QPointF>> lstAlone;
    for (const auto &objCurve : lstCurves) {
        CCurveGraph *pGraph = pViewer->AddLegend(m_nDevA, objCurve.first, objCurve.second, QStringLiteral("#ff0000"), false);
        QVERIFY(pGraph != nullptr);
        pViewer->slUpdateData();
        // The points are copied out because the legends are cleared before the comparison, and the
        // graph must not be used after that.
        QVector<QPointF> vecPoints;
        for (auto it = pGraph->data()->constBegin(); it != pGraph->data()->constEnd(); ++it)
            vecPoints << QPointF(it->key, it->value);
        lstAlone << vecPoints;
        pViewer->ClearLegends();
    }
    // 5999 + 6000 + 6000 + 6 samples: groups of 9 for Temperature.
    QCOMPARE(lstAlone.at(0).size(), 2 * (5999 / 9) + 5999 % 9 + 2 * 2 * (6000 / 9) + 2 * (6000 % 9) + 6);
    // Both hold 4019 points: 2 * 666 + 5 from the 1st, 2 * 666 + 6 from each of the 2nd and 3rd,
    // and 6 from the short days, which are too small to fill a group of 9.
    QCOMPARE(lstAlone.at(2), lstAlone.at(0));

    // Device 0 marks a replayed curve, which has no recorded days to load. It is added first, so a
    // load that mixed up the order of its curves would show in the comparisons below.
    QVERIFY(pViewer->AddLegend(0, 0, QStringLiteral("HP_x_1"), QStringLiteral("#00ff00"), false) != nullptr);
    for (const auto &objCurve : lstCurves)
        QVERIFY(pViewer->AddLegend(m_nDevA, objCurve.first, objCurve.second, QStringLiteral("#ff0000"), false) != nullptr);
    pViewer->slUpdateData();
    QCOMPARE(pViewer->Legends().size(), 4);
    QCOMPARE(pViewer->Legends().at(0)->pGraph->dataCount(), 0);
    for (int i = 0; i < lstCurves.size(); ++i) {
        // Index 0 is the replayed curve, so the recorded ones start at 1.
        const CCurveGraph *pGraph = pViewer->Legends().at(i + 1)->pGraph;
        QVector<QPointF> vecPoints;
        for (auto it = pGraph->data()->constBegin(); it != pGraph->data()->constEnd(); ++it)
            vecPoints << QPointF(it->key, it->value);
        QCOMPARE(vecPoints, lstAlone.at(i));
    }
}

void TestHisDataCurve::windowDeletedWhileDaysAreReadStopsTheLoad()
{
    // The program closes while the days are read: the window goes with the
    // events handled meanwhile, and the load neither finishes on it nor
    // touches it afterwards.
    QPointer<CDlgHisDataCurve> pViewer = Viewer();
    pViewer->slDateTypeChanged(int(HIS_RANGE_CUSTOM));
    pViewer->StartEdit()->setDate(QDate(2024, 3, 1));
    pViewer->EndEdit()->setDate(QDate(2024, 3, 9));
    QVERIFY(pViewer->AddLegend(m_nDevA, 1, QString(), QStringLiteral("#ff0000"), false) != nullptr);
    // A zero timer fires as soon as events are handled. None are handled before slUpdateData, so
    // the window is destroyed in the middle of the load.
    QTimer::singleShot(0, [] { CDlgHisDataCurve::DestroyInstance(); });
    pViewer->slUpdateData();
    // The QPointer becomes null when the window is deleted, so it can be tested after that. The
    // macro keeps handling events meanwhile, which lets a deferred deletion take place.
    QTRY_VERIFY(pViewer.isNull());
}

void TestHisDataCurve::customEndBeforeStartKeepsCurves()
{
    CDlgHisDataCurve *pViewer = Viewer();
    pViewer->slDateTypeChanged(int(HIS_RANGE_CUSTOM));
    pViewer->StartEdit()->setDate(QDate(2024, 3, 5));
    pViewer->EndEdit()->setDate(QDate(2024, 3, 7));
    CCurveGraph *pGraph = pViewer->AddLegend(m_nDevA, 1, QString(), QStringLiteral("#ff0000"), false);
    pViewer->slUpdateData();
    QCOMPARE(pGraph->dataCount(), 6);
    // The end is now one day before the start. This load must be refused with message 535 and
    // leave the 6 points of the load before in place.
    pViewer->EndEdit()->setDate(QDate(2024, 3, 4));
    ToastLog objToasts;
    pViewer->slUpdateData();
    QVERIFY(objToasts.has(535));
    QCOMPARE(pGraph->dataCount(), 6);
}

void TestHisDataCurve::daysWithoutSamplesShowTheirWindow_data()
{
    QTest::addColumn<bool>("samplesBefore");
    QTest::newRow("a new window") << false;
    QTest::newRow("after days with samples") << true;
}

void TestHisDataCurve::daysWithoutSamplesShowTheirWindow()
{
    // The time axis shows the days asked for, not the plot's first range
    // (1970) nor the days shown before, when they hold nothing to draw.
    QFETCH(bool, samplesBefore);
    CDlgHisDataCurve::DestroyInstance();
    // An object given to deleteLater normally goes only when control returns to the event loop,
    // which does not happen within a test function. Sending the deferred deletes by hand removes
    // the old window now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CDlgHisDataCurve *pViewer = Viewer();
    pViewer->slDateTypeChanged(int(HIS_RANGE_CUSTOM));
    CCurveGraph *pGraph = pViewer->AddLegend(m_nDevA, 1, QString(), QStringLiteral("#ff0000"), false);
    QVERIFY(pGraph != nullptr);
    if (samplesBefore) {
        pViewer->StartEdit()->setDate(QDate(2024, 3, 1));
        pViewer->EndEdit()->setDate(QDate(2024, 3, 1));
        pViewer->slUpdateData();
        QVERIFY(pGraph->dataCount() > 0);
    }
    pViewer->StartEdit()->setDate(QDate(2024, 3, 8));
    pViewer->EndEdit()->setDate(QDate(2024, 3, 9));
    pViewer->slUpdateData();
    QCOMPARE(pGraph->dataCount(), 0);
    const QCPRange objRange = pViewer->Plot()->xAxis->range();
    // The axis is in milliseconds since 1970 and starts at local midnight of the first day. Values
    // of this size fit a double exactly, so the cast loses nothing.
    QCOMPARE(qint64(objRange.lower), QDate(2024, 3, 8).startOfDay().toMSecsSinceEpoch());
    // The end is midnight after the last day: the 8th and 9th are shown as the full 48 hours up to
    // the 10th at 00:00.
    QCOMPARE(qint64(objRange.upper), QDate(2024, 3, 10).startOfDay().toMSecsSinceEpoch());
}

void TestHisDataCurve::rangeTypesCountBackFromToday_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<bool>("editable");
    QTest::newRow("today") << 0 << QDate(2024, 3, 10) << false;
    // Today counts as one of the seven: 4 to 10 March.
    QTest::newRow("last 7 days") << 1 << QDate(2024, 3, 4) << false;
    // A month is 30 days back, not the same day of the month before: with 29 days in February 2024
    // that is 9 February, not the 10th. Three months are likewise 90 days back, 11 December.
    QTest::newRow("last month") << 2 << QDate(2024, 2, 9) << false;
    QTest::newRow("last 3 months") << 3 << QDate(2023, 12, 11) << false;
}

void TestHisDataCurve::rangeTypesCountBackFromToday()
{
    QFETCH(int, type);
    QFETCH(QDate, start);
    QFETCH(bool, editable);
    CDlgHisDataCurve *pViewer = Viewer();
    pViewer->slDateTypeChanged(type);
    QCOMPARE(pViewer->StartEdit()->date(), start);
    QCOMPARE(pViewer->EndEdit()->date(), QDate(2024, 3, 10));
    QCOMPARE(pViewer->StartEdit()->isEnabled(), editable);
    // Custom keeps these dates and opens the editors.
    pViewer->slDateTypeChanged(int(HIS_RANGE_CUSTOM));
    QCOMPARE(pViewer->StartEdit()->date(), start);
    QVERIFY(pViewer->StartEdit()->isEnabled() && pViewer->EndEdit()->isEnabled());
}

// A curve is listed as its name and point count. The name is HP_, the header field and the
// column's position after the time column.
void TestHisDataCurve::replayFiles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("curves");
    // The empty field gives A no point at the second time, so A has 1 point and B has 2.
    QTest::newRow("time, A and B") << "DateTime,A,B\n2024-03-05 10:00:00,1,2\n2024-03-05 10:00:01,,3\n" << 0
                                   << QStringList{"HP_A_1:1", "HP_B_2:2"};
    QTest::newRow("a header of one field") << "DateTime\n2024-03-05 10:00:00\n" << 1011 << QStringList();
    QTest::newRow("only the header") << "DateTime,A\n" << 1012 << QStringList();
    QTest::newRow("binary garbage") << QString::fromLatin1("\x01\x02\xff\xfe") << 1011 << QStringList();
    // A null text, as opposed to an empty one, tells the test to name a file that does not exist.
    QTest::newRow("no file") << QString() << 406 << QStringList();
}

void TestHisDataCurve::replayFiles()
{
    QFETCH(QString, text);
    QFETCH(int, result);
    QFETCH(QStringList, curves);
    const QString strPath =
        text.isNull() ? m_objData.filePath(QStringLiteral("missing.csv")) : WriteGbk(QStringLiteral("replay.csv"), text);
    CDlgHisDataCurve *pViewer = Viewer();
    QCOMPARE(pViewer->ReplayFile(strPath), result);
    QStringList lstCurves;
    for (const CURVE_LEGEND_S *pLegend : pViewer->Legends()) {
        // 0 is what tells a replayed curve from a recorded one, and the next load relies on it.
        QCOMPARE(pLegend->nDeviceID, 0u);
        lstCurves << QStringLiteral("%1:%2").arg(pLegend->strName).arg(pLegend->pGraph->dataCount());
    }
    QCOMPARE(lstCurves, curves);
    // The next load empties replayed curves.
    pViewer->slUpdateData();
    for (const CURVE_LEGEND_S *pLegend : pViewer->Legends())
        QCOMPARE(pLegend->pGraph->dataCount(), 0);
}

void TestHisDataCurve::exportedFileReplays_data()
{
    QTest::addColumn<bool>("trickyNames");
    QTest::addColumn<QStringList>("curves");
    QTest::newRow("plain names") << false
                                 << QStringList{QStringLiteral("HP_Temperature_1:4 5 6"), QStringLiteral("HP_Pressure_2:30 40 50")};
    // Device B's second value is NULL in the database and becomes an empty field in the file, so
    // its curve replays with the single point -1.5.
    QTest::newRow("names holding separators, quotes and characters GBK lacks")
        << true
        << QStringList{QString::fromUtf8("HP_\u6e29\u5ea6,A;B \"q\"_1:7 8"),
                       QString::fromUtf8("HP_P\xf0\x9f\x98\x80 \xf0\xa0\xae\xb7._2:-1.5")};
}

void TestHisDataCurve::exportedFileReplays()
{
    // What the history export writes, Python's csv module and the replay
    // read, in any locale: the test runs a second time under a German
    // locale, whose digit-group separator is '.'.
    QFETCH(bool, trickyNames);
    QFETCH(QStringList, curves);
    const quint32 nDevice = trickyNames ? m_nDevB : m_nDevA;
    QTemporaryDir objOut;
    QVERIFY(objOut.isValid());
    CKvThreadCsvExport objWorker(objOut.path(), QDateTime(QDate(2024, 3, 7), QTime(0, 0)),
                                 QDateTime(QDate(2024, 3, 7), QTime(23, 59, 59)), {nDevice});
    // The handlers already connected to this signal are removed, so that only the one below fills
    // the field list.
    QObject::disconnect(&objWorker, &CKvThreadCsvExport::siGetDeviceFieldNames, nullptr, nullptr);
    // The list is filled through a reference while the signal is emitted, so the handler must run
    // in the worker's thread. This thread is blocked in wait() below, and a queued call would not
    // be handled until the worker had finished.
    connect(&objWorker, &CKvThreadCsvExport::siGetDeviceFieldNames, &objWorker,
            [](quint32, QStringList &lstFields) { lstFields = QStringList{QStringLiteral("D_1"), QStringLiteral("D_2")}; },
            Qt::DirectConnection);
    objWorker.start();
    QVERIFY(objWorker.wait(20000));
    const QStringList lstFiles = QDir(objOut.path()).entryList(QDir::Files);
    QCOMPARE(lstFiles.size(), 1);
    bool bRead = false;
    // Python is given the separator the curve code picks for the system locale. GB18030 extends
    // GBK and can encode the characters that GBK lacks.
    const QList<QStringList> lstRows = ReadCsvWithPython(objOut.filePath(lstFiles.first()),
                                                         QString(CurveCsvSeparator(QLocale::system())),
                                                         QStringLiteral("gb18030"), &bRead);
    QVERIFY(bRead);
    QCOMPARE(lstRows.value(0), QStringList({QStringLiteral("DateTime"), GetDataName(nDevice, 1), GetDataName(nDevice, 2)}));
    // A separator in a name or a decimal comma that was not quoted would split a field and change
    // this count.
    for (const QStringList &lstRow : lstRows)
        QCOMPARE(lstRow.size(), 3);

    CDlgHisDataCurve *pViewer = Viewer();
    QCOMPARE(pViewer->ReplayFile(objOut.filePath(lstFiles.first())), 0);
    QStringList lstCurves;
    for (const CURVE_LEGEND_S *pLegend : pViewer->Legends()) {
        QStringList lstValues;
        for (auto it = pLegend->pGraph->data()->constBegin(); it != pLegend->pGraph->data()->constEnd(); ++it)
            lstValues << QString::number(it->value);
        lstCurves << pLegend->strName + QLatin1Char(':') + lstValues.join(QLatin1Char(' '));
    }
    QCOMPARE(lstCurves, curves);
}

void TestHisDataCurve::screenshots()
{
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        // The title and the range box take the language when the window is made.
        CDlgHisDataCurve::DestroyInstance();
        // The old window has to be gone before the new one is made, and no event loop runs here to
        // delete it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CDlgHisDataCurve *pViewer = Viewer();
        QCOMPARE(pViewer->windowTitle(), GetMsgText(533));
        pViewer->slDateTypeChanged(int(HIS_RANGE_CUSTOM));
        pViewer->StartEdit()->setDate(QDate(2024, 3, 1));
        pViewer->EndEdit()->setDate(QDate(2024, 3, 2));
        pViewer->AddLegend(m_nDevA, 1, QString(), QStringLiteral("#1f77b4"), false);
        pViewer->slUpdateData();
        pViewer->resize(1100, 620);
        pViewer->show();
        // The window must be on screen before it is captured.
        QVERIFY(QTest::qWaitForWindowExposed(pViewer));
        QVERIFY(!SaveScreenshot(pViewer, "curves2", "hisdata-curve").isEmpty());
        // Days with nothing recorded: an empty plot over those days.
        pViewer->StartEdit()->setDate(QDate(2024, 3, 8));
        pViewer->EndEdit()->setDate(QDate(2024, 3, 9));
        pViewer->slUpdateData();
        QVERIFY(!SaveScreenshot(pViewer, "curves2", "hisdata-curve-empty").isEmpty());
        pViewer->hide();
    }
}

void TestHisDataCurve::quitWhileDaysAreReadStopsTheLoad()
{
    // The program quits (a SIGTERM) while the days are read: the days left
    // are not read, and the curves stay as they were.
    CDlgHisDataCurve *pViewer = Viewer();
    pViewer->slDateTypeChanged(int(HIS_RANGE_CUSTOM));
    pViewer->StartEdit()->setDate(QDate(2024, 3, 1));
    pViewer->EndEdit()->setDate(QDate(2024, 3, 9));
    const CCurveGraph *pGraph = pViewer->AddLegend(m_nDevA, 1, QString(), QStringLiteral("#ff0000"), false);
    QVERIFY(pGraph != nullptr);
    // The curve starts empty, so the same check after the load shows that not even the days
    // already read were drawn. A full load of this range would give 4019 points.
    QCOMPARE(pGraph->dataCount(), 0);
    // The quit is delivered while slUpdateData handles events, not before the load starts.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    pViewer->slUpdateData();
    QCOMPARE(pGraph->dataCount(), 0);
}

// Creates the QApplication that the widgets need and runs the test slots in the order they are
// declared.
QTEST_MAIN(TestHisDataCurve)
#include "tst_hisdatacurve.moc"
