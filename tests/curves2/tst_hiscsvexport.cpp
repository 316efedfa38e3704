/*
 * Runs the CSV export worker thread on real SQLite day files in a temporary folder and checks the
 * files it writes, its progress values and its finish report. The devices and day files are made
 * once, before the first test, and the tests only read them; the output folder and the field names
 * are reset before each test. The tests that export go through one helper, which starts the
 * thread, answers its request for field names, waits for it and returns its last two signals. The
 * day bounds and the file name are checked by direct calls, without a thread.
 */
#include "../history/hisfixture.h"
#include "app/syspara.h"
#include "curves/kvthreadcsvexport.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/projectstore.h"
#include "support/pythoncsv.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

using namespace hisfixture;

namespace {

// A text that is no real time gives an invalid QDateTime instead of an error; the "invalid time"
// row of refusedInputs relies on this with its month 13.
QDateTime At(const QString &strTime)
{
    return QDateTime::fromString(strTime, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Makes a day file with the sqlite3 tool, as another program would.
void MakeDay(const QString &strDay, const QString &strSql)
{
    const QString strPath = GetHisDataDbPath(QDate::fromString(strDay, Qt::ISODate));
    // Creating tables and inserting rows prints nothing, so each line the tool returns is taken as
    // an error message.
    const QStringList lstOut = SqliteLines(strPath, strSql);
    // QVERIFY2 returns from this helper only: the failure is recorded, but the caller goes on with
    // its next statement.
    QVERIFY2(lstOut.isEmpty(), qPrintable(lstOut.join(QLatin1Char('\n'))));
}

// A file that ends with a line feed yields one empty string at the end, so a file holding just the
// header counts as 2 lines.
QStringList FileLines(const QString &strPath)
{
    QFile objFile(strPath);
    // The message comes back as the only line, so the comparison in the test fails and shows which
    // path could not be opened.
    if (!objFile.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot open ") + strPath};
    return QTextCodec::codecForName("GB18030")->toUnicode(objFile.readAll()).split(QLatin1Char('\n'));
}

} // namespace

class TestHisCsvExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void dayBounds_data();
    void dayBounds();
    void fileName_data();
    void fileName();
    void exportsEachDeviceDayByDay();
    void endBeforeBeginOnOneDayGivesHeaderOnly();
    void stopKeepsFileAndReportsFailure();
    void corruptDayGivesNoLines();
    void refusedInputs_data();
    void refusedInputs();
    void unwritableFolderIsReported();

private:
    // Runs one export to the end; the field names come from m_mapFields.
    QStringList Run(const QString &strFolder, const QString &strBegin, const QString &strEnd,
                    const QList<quint32> &lstIDs, QList<int> &lstProgress, bool bStopFirst = false);

    // Holds the day files; written by initTestCase and kept for the whole run.
    QTemporaryDir m_objData;
    // Receives the exported files. The tests count what they find here, so init has to empty it.
    QTemporaryDir m_objOut;
    // What Run answers when the worker asks for a device's field names. A test may change it,
    // since init fills it again.
    QMap<quint32, QStringList> m_mapFields;
    quint32 m_nDevA = 0;
    quint32 m_nDevB = 0;
    quint32 m_nDevC = 0;
};

void TestHisCsvExport::initTestCase()
{
    // SQLite creates a missing database file but not a missing folder, so the folder has to be
    // there before the first MakeDay.
    QVERIFY(QDir().mkpath(m_objData.path() + QStringLiteral("/db_file")));
    // Has to be set before MakeDay and the worker ask for a day's path, so that both use the
    // temporary folder.
    g_stSysPara.DataPath.Set(m_objData.path());
    g_stSysPara.Language = 1;
    ClearProjectCfg();
    AddHostDeviceCfg(QStringLiteral("Pump-A"), m_nDevA);
    AddHostDeviceCfg(QStringLiteral("Pump/B"), m_nDevB);
    AddHostDeviceCfg(QStringLiteral("Fan"), m_nDevC);
    // Pump/B is left out on purpose: it stays a device without data points.
    for (quint32 nID : {m_nDevA, m_nDevC}) {
        QList<DEVICE_DATA_PARA_S> lstData;
        for (int i = 0; i < 2; ++i) {
            DEVICE_DATA_PARA_S stData;
            SetDataCfgDefaults(stData);
            lstData.append(stData);
        }
        // Names holding the separator and quotes, and a character GBK lacks.
        if (nID == m_nDevA) {
            lstData[0].Name = QString::fromUtf8("\u6e29\u5ea6,A \"q\"");
            lstData[1].Name = QString::fromUtf8("P\xf0\x9f\x98\x80");
        }
        // Device C keeps the default names, which is why its expected header is built with
        // GetDataName instead of being spelled out.
        InsertDeviceDataCfgs(nID, lstData, 0);
    }
    const QString strA = GetHisDataTblName(m_nDevA);
    const QString strC = GetHisDataTblName(m_nDevC);
    // The first day predates the second column of device A.
    MakeDay(QStringLiteral("2024-03-01"),
            QStringLiteral("create table %1(id integer primary key, dtime text, D_1 text);"
                           "insert into %1(dtime, D_1) values('2024-03-01 07:59:59','a'),('2024-03-01 08:00:00','1.5'),"
                           "('2024-03-01 23:59:59','2');"
                           "create table %2(id integer primary key, dtime text, D_1 text, D_2 text);"
                           "insert into %2(dtime, D_1, D_2) values('2024-03-01 12:00:00','7',NULL);")
                .arg(strA, strC));
    // No file is made for 2024-03-02, so the range has a gap in the middle, and device C has no
    // table on this day. The rows lie on the first second of the day and one second past the end
    // used by exportsEachDeviceDayByDay.
    MakeDay(QStringLiteral("2024-03-03"),
            QStringLiteral("create table %1(id integer primary key, dtime text, D_1 text, D_2 text);"
                           "insert into %1(dtime, D_1, D_2) values('2024-03-03 00:00:00','3','x,\"y\"'),"
                           "('2024-03-03 10:00:01','4','late');")
                .arg(strA));
    // Not a database at all: the day simply gives nothing.
    QFile objBad(GetHisDataDbPath(QDate(2024, 3, 4)));
    QVERIFY(objBad.open(QIODevice::WriteOnly));
    // The text may sit in the buffer of objBad until that is destroyed at the end of this
    // function, which still comes before the first export.
    objBad.write("this is no sqlite file\n");
}

void TestHisCsvExport::init()
{
    // exportsEachDeviceDayByDay sets a title, which becomes part of the file names; without this
    // reset it would carry over into later tests.
    g_stSysPara.HisDataTitle.Set(QString());
    m_mapFields.clear();
    m_mapFields.insert(m_nDevA, {QStringLiteral("D_1"), QStringLiteral("D_2")});
    m_mapFields.insert(m_nDevB, {});
    // The third name holds a double quote and SQL text. It is no column of the table, and the
    // expected header of device C has no place for it.
    m_mapFields.insert(m_nDevC, {QStringLiteral("D_1"), QStringLiteral("D_2"), QStringLiteral("D_2\"; drop table x")});
    for (const QString &strFile : QDir(m_objOut.path()).entryList(QDir::Files))
        QFile::remove(m_objOut.path() + QLatin1Char('/') + strFile);
}

// Returns the last two signals in the order they came, which the tests expect to be the finish
// report and then the closing progress, 100 or -1. All progress values are added to lstProgress.
QStringList TestHisCsvExport::Run(const QString &strFolder, const QString &strBegin, const QString &strEnd,
                                  const QList<quint32> &lstIDs, QList<int> &lstProgress, bool bStopFirst)
{
    CKvThreadCsvExport objWorker(strFolder, At(strBegin), At(strEnd), lstIDs);
    // Removes the receivers connected so far, so that the lambda below is the only one to answer.
    QObject::disconnect(&objWorker, &CKvThreadCsvExport::siGetDeviceFieldNames, nullptr, nullptr);
    // The lambda may run in the worker's thread, so it gets its own copy and never touches the
    // member.
    const QMap<quint32, QStringList> mapFields = m_mapFields;
    // The answer goes back through a reference, so the slot has to finish before the emit returns.
    // A queued call could not do that, and it would also wait for an event loop while this thread
    // is blocked in wait().
    connect(&objWorker, &CKvThreadCsvExport::siGetDeviceFieldNames, &objWorker,
            [mapFields](quint32 nID, QStringList &lstFields) { lstFields = mapFields.value(nID); },
            Qt::DirectConnection);
    QStringList lstEvents;
    // Guards lstEvents and lstProgress, which the two slots below fill from the thread that emits.
    QMutex objMutex;
    connect(&objWorker, &CKvThreadCsvExport::siExportFinished, &objWorker,
            [&](bool bOk) {
                QMutexLocker objLock(&objMutex);
                lstEvents.append(bOk ? QStringLiteral("finished true") : QStringLiteral("finished false"));
            },
            Qt::DirectConnection);
    connect(&objWorker, &CKvThreadCsvExport::siProgressUpdated, &objWorker,
            [&](int nProgress) {
                QMutexLocker objLock(&objMutex);
                lstProgress.append(nProgress);
                lstEvents.append(QStringLiteral("progress %1").arg(nProgress));
            },
            Qt::DirectConnection);
    // Asking before the start makes the stop independent of timing: the worker finds the request
    // already made when it begins.
    if (bStopFirst)
        objWorker.RequestStop();
    objWorker.start();
    if (!objWorker.wait(20000))
        return {QStringLiteral("worker hangs")};
    // The thread has ended here, so the list is read without the lock. With fewer than two events
    // the whole list is returned and the caller's comparison fails.
    return lstEvents.mid(lstEvents.size() - 2);
}

// The rows are four days of one range, from 2024-01-30 10:00:00 to 2024-02-02 08:00:00; only its
// first and last day are cut by the range's own times.
void TestHisCsvExport::dayBounds_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("first day from the begin") << "2024-01-30" << "2024-01-30 10:00:00" << "2024-01-30 23:59:59";
    QTest::newRow("middle day whole") << "2024-01-31" << "2024-01-31 00:00:00" << "2024-01-31 23:59:59";
    QTest::newRow("month turn whole") << "2024-02-01" << "2024-02-01 00:00:00" << "2024-02-01 23:59:59";
    QTest::newRow("last day up to the end") << "2024-02-02" << "2024-02-02 00:00:00" << "2024-02-02 08:00:00";
}

void TestHisCsvExport::dayBounds()
{
    QFETCH(QString, day);
    QFETCH(QString, from);
    QFETCH(QString, to);
    // The bounds are texts of the same form as the dtime column. With fixed widths and the year
    // first, comparing such texts gives the same order as comparing times.
    const auto objBounds = CKvThreadCsvExport::DayBounds(QDate::fromString(day, Qt::ISODate),
                                                         At(QStringLiteral("2024-01-30 10:00:00")),
                                                         At(QStringLiteral("2024-02-02 08:00:00")));
    QCOMPARE(objBounds.first, from);
    QCOMPARE(objBounds.second, to);
}

// The expected form is title, HIS, device and time, joined by "_"; an empty title drops out
// together with its "_". A run of unsuitable characters becomes one "_".
void TestHisCsvExport::fileName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("name");
    // No blank, bracket or separator; "-" and every letter kept.
    QTest::newRow("title and device keep their -") << "Line-A:1" << "Pump-2" << "Line-A_1_HIS_Pump-2_20240101_120000.csv";
    QTest::newRow("no title") << "" << "Pump" << "HIS_Pump_20240101_120000.csv";
    // The leading bracket leaves nothing behind, while the one after M becomes "_".
    QTest::newRow("a master's name") << "" << "[M]NET002-001" << "HIS_M_NET002-001_20240101_120000.csv";
    // The blank and the opening bracket together give a single "_", and the closing bracket at the
    // end gives none.
    QTest::newRow("blanks and Chinese") << "Plant 7" << QString::fromUtf8("演示主站 (TCP)")
                                         << QString::fromUtf8("Plant_7_HIS_演示主站_TCP_20240101_120000.csv");
    QTest::newRow("separators stay inside the folder") << "a/b" << "..\\x" << "a_b_HIS_.._x_20240101_120000.csv";
    QTest::newRow("control characters and NUL") << "" << QStringLiteral("p\nq") + QChar(0) << "HIS_p_q_20240101_120000.csv";
    // Only a dot at the very start of the file name is replaced: "../up" becomes "_._up", while
    // the device "..\x" in the row above keeps both dots because HIS_ stands before it.
    QTest::newRow("no hidden or parent name") << "../up" << "d" << "_._up_HIS_d_20240101_120000.csv";
    // A device name with nothing usable is replaced by one "_", which with the joining "_" on each
    // side makes three in a row.
    QTest::newRow("nothing safe") << "" << "[ ]" << "HIS___20240101_120000.csv";
}

void TestHisCsvExport::fileName()
{
    QFETCH(QString, title);
    QFETCH(QString, device);
    QFETCH(QString, name);
    QCOMPARE(CKvThreadCsvExport::ExportFileName(title, device, At(QStringLiteral("2024-01-01 12:00:00"))), name);
}

void TestHisCsvExport::exportsEachDeviceDayByDay()
{
    g_stSysPara.HisDataTitle.Set(QStringLiteral("Line:1"));
    // The limit of 66 used below is 6 of 9 steps: three devices on the two days that have a file,
    // out of three devices times three days, cut to a whole percentage.
    QList<int> lstProgress;
    // The range starts and ends inside a day. Device A has rows one second outside it, at 07:59:59
    // and 10:00:01, which must be missing, and a row at 08:00:00 exactly, which must be kept.
    QCOMPARE(Run(m_objOut.path(), QStringLiteral("2024-03-01 08:00:00"), QStringLiteral("2024-03-03 10:00:00"),
                 {m_nDevA, m_nDevB, m_nDevC}, lstProgress),
             QStringList({QStringLiteral("finished true"), QStringLiteral("progress 100")}));
    // Three devices over three days with one day missing: below the end, progress
    // never claims more than the days really read.
    for (int i = 0; i + 1 < lstProgress.size(); ++i)
        QVERIFY(lstProgress.at(i) <= 66);

    // Sorted by name, so the file of Fan comes before that of Pump-A whatever the order of export.
    const QStringList lstFiles = QDir(m_objOut.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(lstFiles.size(), 2); // the device without columns gets no file
    QVERIFY(lstFiles.at(0).startsWith(QStringLiteral("Line_1_HIS_Fan_")));
    QVERIFY(lstFiles.at(1).startsWith(QStringLiteral("Line_1_HIS_Pump-A_")));

    // Names and values holding the separator or a quote are quoted, so
    // every field stays in its column; GB18030 keeps what GBK cannot hold.
    const QString strFileA = m_objOut.path() + QLatin1Char('/') + lstFiles.at(1);
    const QStringList lstHeaderA{QStringLiteral("DateTime"), GetDataName(m_nDevA, 1), GetDataName(m_nDevA, 2)};
    // The rows of the first day end in a comma because D_2 did not exist then: the column keeps
    // its place with an empty field. The closing empty string comes from the last line feed.
    QCOMPARE(FileLines(strFileA),
             QStringList({QString::fromUtf8("DateTime,\"\u6e29\u5ea6,A \"\"q\"\"\",P\xf0\x9f\x98\x80"),
                          QStringLiteral("2024-03-01 08:00:00,1.5,"), QStringLiteral("2024-03-01 23:59:59,2,"),
                          QStringLiteral("2024-03-03 00:00:00,3,\"x,\"\"y\"\"\""), QString()}));
    bool bRead = false;
    // A second reader takes the quoting apart again, so names and values must come back exactly as
    // stored, such as x,"y" without the doubled quotes.
    QCOMPARE(ReadCsvWithPython(strFileA, QStringLiteral(","), QStringLiteral("gb18030"), &bRead),
             (QList<QStringList>{lstHeaderA,
                                 {"2024-03-01 08:00:00", "1.5", ""},
                                 {"2024-03-01 23:59:59", "2", ""},
                                 {"2024-03-03 00:00:00", "3", "x,\"y\""}}));
    QVERIFY(bRead);
    // A crafted column name never reaches the query; the day's own NULL is empty.
    const QString strHeaderC = QStringList({QStringLiteral("DateTime"), GetDataName(m_nDevC, 1), GetDataName(m_nDevC, 2)})
                                   .join(QLatin1Char(','));
    // The single row has NULL in D_2 and ends in a comma. The day without a table for this device
    // adds no line.
    QCOMPARE(FileLines(m_objOut.path() + QLatin1Char('/') + lstFiles.at(0)),
             QStringList({strHeaderC, QStringLiteral("2024-03-01 12:00:00,7,"), QString()}));
}

// Only the times are reversed, not the dates, so the export is accepted. No row can lie after
// 18:00 and before 06:00, and the file ends after its header.
void TestHisCsvExport::endBeforeBeginOnOneDayGivesHeaderOnly()
{
    QList<int> lstProgress;
    QCOMPARE(Run(m_objOut.path(), QStringLiteral("2024-03-01 18:00:00"), QStringLiteral("2024-03-01 06:00:00"),
                 {m_nDevA}, lstProgress),
             QStringList({QStringLiteral("finished true"), QStringLiteral("progress 100")}));
    const QStringList lstFiles = QDir(m_objOut.path()).entryList(QDir::Files);
    QCOMPARE(lstFiles.size(), 1);
    QCOMPARE(FileLines(m_objOut.path() + QLatin1Char('/') + lstFiles.at(0)).size(), 2);
}

// The file of the first device already has its header when the stop takes effect and is left in
// place; the second device gets no file.
void TestHisCsvExport::stopKeepsFileAndReportsFailure()
{
    QList<int> lstProgress;
    QCOMPARE(Run(m_objOut.path(), QStringLiteral("2024-03-01 00:00:00"), QStringLiteral("2024-03-04 00:00:00"),
                 {m_nDevA, m_nDevC}, lstProgress, true),
             QStringList({QStringLiteral("finished false"), QStringLiteral("progress -1")}));
    const QStringList lstFiles = QDir(m_objOut.path()).entryList(QDir::Files);
    QCOMPARE(lstFiles.size(), 1);
    QCOMPARE(FileLines(m_objOut.path() + QLatin1Char('/') + lstFiles.at(0)).size(), 2);
}

// A day file that cannot be read counts as a day without rows: the export still reports success,
// and the file holds the header alone.
void TestHisCsvExport::corruptDayGivesNoLines()
{
    QList<int> lstProgress;
    QCOMPARE(Run(m_objOut.path(), QStringLiteral("2024-03-04 00:00:00"), QStringLiteral("2024-03-04 23:00:00"),
                 {m_nDevA}, lstProgress),
             QStringList({QStringLiteral("finished true"), QStringLiteral("progress 100")}));
    const QStringList lstFiles = QDir(m_objOut.path()).entryList(QDir::Files);
    QCOMPARE(lstFiles.size(), 1);
    QCOMPARE(FileLines(m_objOut.path() + QLatin1Char('/') + lstFiles.at(0)).size(), 2);
}

// Here the end lies on an earlier date, unlike endBeforeBeginOnOneDayGivesHeaderOnly, so the whole
// export is refused.
void TestHisCsvExport::refusedInputs_data()
{
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("noDevices");
    QTest::newRow("end date before begin date") << "2024-03-02 00:00:00" << "2024-03-01 23:00:00" << false;
    QTest::newRow("no device") << "2024-03-01 00:00:00" << "2024-03-02 00:00:00" << true;
    QTest::newRow("invalid time") << "2024-13-01 00:00:00" << "2024-03-02 00:00:00" << false;
}

void TestHisCsvExport::refusedInputs()
{
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(bool, noDevices);
    QList<int> lstProgress;
    QCOMPARE(Run(m_objOut.path(), begin, end, noDevices ? QList<quint32>() : QList<quint32>{m_nDevA}, lstProgress),
             QStringList({QStringLiteral("finished false"), QStringLiteral("progress -1")}));
    // Refused input must be caught before the first file is created, so not even a header may be
    // left.
    QVERIFY(QDir(m_objOut.path()).entryList(QDir::Files).isEmpty());
}

// None of the nested folders exists, and the export is expected to report failure rather than
// create them.
void TestHisCsvExport::unwritableFolderIsReported()
{
    QList<int> lstProgress;
    QCOMPARE(Run(m_objOut.path() + QStringLiteral("/no/such/folder"), QStringLiteral("2024-03-01 00:00:00"),
                 QStringLiteral("2024-03-01 23:00:00"), {m_nDevA}, lstProgress),
             QStringList({QStringLiteral("finished false"), QStringLiteral("progress -1")}));
}

// The worker needs no window, so a plain QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestHisCsvExport)
#include "tst_hiscsvexport.moc"
