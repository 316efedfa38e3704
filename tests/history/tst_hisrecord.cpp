// History recording driven tick by tick against the real project store,
// value store and device runtime (its thread answers the state queries):
// what a day file holds, which devices get rows, the switch at midnight,
// files that cannot be opened or written (told once per run of failures),
// foreign and damaged tables, a tick of many devices written in slices.

#include "hisfixture.h"

#include "app/syspara.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "device/realvaluestore.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/projectstore.h"
#include "model/selectionstore.h"
#include "services/corefunc.h"
#include "store/storefixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace hisfixture;

namespace {

// The tests call the recording slot by hand under a clock they set, then read the SQLite day file
// back as lines of text and compare its tables, columns and rows. One device runtime thread serves
// the whole run, while each test gets its own data folder, an empty project and its own CCoreFunc.
// The usual order is: add devices, select points, LoadDevices, Init, set values, tick. Values come
// after LoadDevices because it empties the value store, and the clock is moved between ticks
// because a row takes its dtime from it.
const QString DAY1 = QStringLiteral("2026-03-07");
// The day right after DAY1, so moving the clock from one to the other crosses exactly one
// midnight.
const QString DAY2 = QStringLiteral("2026-03-08");

// Runs statements on a day file before the services open it.
void PrepareDayFile(const QString &strDay, const QStringList &lstSql)
{
    {
        // A connection name of its own keeps this apart from the connection the services may hold
        // on the same file. SQLite creates the file when it is missing, but not its folder, so
        // db_file must exist by now.
        QSqlDatabase objDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("PREPARE"));
        objDb.setDatabaseName(GetHisDataDbPath(QDate::fromString(strDay, Qt::ISODate)));
        QVERIFY(objDb.open());
        QSqlQuery objQuery(objDb);
        // The statements run in list order, so a later one may fill or change a table that an
        // earlier one made.
        for (const QString &strSql : lstSql)
            QVERIFY2(objQuery.exec(strSql), qPrintable(strSql));
        objDb.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery object left on a connection when it is removed; the
    // inner block above ends their lives first.
    QSqlDatabase::removeDatabase(QStringLiteral("PREPARE"));
}

// Adds a host device with nPoints data points and returns its ID. The tests count on the points
// having the data IDs 1 to nPoints: with 3 points they select 1, 2 and 3 and expect the columns
// D_1, D_2 and D_3.
quint32 AddHost(const QString &strName, int nPoints)
{
    quint32 nDeviceID = 0;
    AddHostDeviceCfg(strName, nDeviceID);
    QList<DEVICE_DATA_PARA_S> lstData;
    for (int i = 0; i < nPoints; ++i) {
        DEVICE_DATA_PARA_S stData;
        SetDataCfgDefaults(stData);
        stData.Name = QStringLiteral("P%1").arg(i + 1);
        lstData.append(stData);
    }
    InsertDeviceDataCfgs(nDeviceID, lstData, 0);
    return nDeviceID;
}

// Adds to the selection in list order, and that order becomes the column order of a new table: {3,
// 1, 2} gives D_3, D_1, D_2. Nothing selected before is taken out, so a test that wants to
// deselect has to clear the whole selection first.
void Select(quint32 nDeviceID, const QList<quint32> &lstDataIDs)
{
    for (quint32 nDataID : lstDataIDs)
        AddHisDataCfg(nDeviceID, nDataID);
}

// Writes the text straight into the value store, with no device read behind it. It stays there for
// every later tick until it is replaced or the store is cleared.
void SetValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    CRealValueStore::GetInstance()->SetValue(nDeviceID, nDataID, strValue);
}

} // namespace

class TestHisRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void rowHoldsSelectedPointsInSelectionOrder();
    void onlyDevicesThatAnswerWellGetRows_data();
    void onlyDevicesThatAnswerWellGetRows();
    void deviceRemovedOrDeselectedDuringTheDay();
    void rowAfterMidnightGoesIntoTheNewFile();
    void unopenableFileIsRetriedEveryTick_data();
    void unopenableFileIsRetriedEveryTick();
    void refusedRowsAreToldOncePerRunOfFailures();
    void tickOfManyDevicesIsWrittenWhole();
    void foreignTablesAndColumnsAreLeftAlone();
    void damagedTableIsRepairedAndGetsItsTime_data();
    void damagedTableIsRepairedAndGetsItsTime();
    void fieldNamesListTheDataColumnsOfTodaysTable();
    void intervalSettingGivesTheTimerPeriod_data();
    void intervalSettingGivesTheTimerPeriod();
    void equalIntervalKeepsThePeriodRunning();
    // Has to stay the last test: it ends the runtime thread that initTestCase starts only once,
    // and Qt Test runs the slots in the order of their declaration.
    void endedRuntimeGivesNoRowsAndNoWait();

private:
    // The devices in the store get objects in the runtime; their values are
    // cleared afterwards, so every value a test needs is set by the test.
    void LoadDevices();
    void Tick(int nCount = 1);
    QTimer *HisTimer();

    std::unique_ptr<CDeviceMgrThread> m_pRuntime;
    // Made anew by init for each test, so no day file is carried over from one test to the next.
    std::unique_ptr<QTemporaryDir> m_pDir;
};

void TestHisRecord::initTestCase()
{
    // Done before the thread starts, since Qt can pass a type through a queued connection only
    // once it is registered.
    RegisterRuntimeMetaTypes();
    ClearProjectCfg();
    m_pRuntime = std::make_unique<CDeviceMgrThread>();
    m_pRuntime->start();
    // start() returns before the thread has got going, so the flag is polled for up to 5 s. The
    // tests' blocking state queries need a runtime that can answer.
    QTRY_VERIFY_WITH_TIMEOUT(m_pRuntime->bStarted, 5000);
    // The result is not used; the call is there so that the agent exists, reached from the test's
    // thread, once the runtime is up.
    CDeviceAgent::GetInstance();
}

void TestHisRecord::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    // The recorder does not make this folder itself: without it the day file cannot be opened,
    // which unopenableFileIsRetriedEveryTick relies on.
    QVERIFY(QDir().mkpath(m_pDir->path() + QStringLiteral("/db_file")));
    g_stSysPara.DataPath.Set(m_pDir->path());
    // Init takes the timer period from this setting. Ten seconds leaves the timer quiet while a
    // test ticks by hand, so its own ticks do not add rows to the expected counts.
    g_stSysPara.HisDataSaveIntvl = 10;
    ClearProjectCfg();
    CRealValueStore::GetInstance()->Clear();
    SetNow(DAY1 + QStringLiteral(" 10:00:00"));
    // The log is emptied and the handler installed as the last steps, so a test counts only the
    // messages that come after its own start.
    ClearLog();
    qInstallMessageHandler(CollectLog);
}

void TestHisRecord::cleanup()
{
    qInstallMessageHandler(nullptr);
    // The services go first, while the set clock and the data folder they work with are still
    // there. The next GetInstance call then starts with a new object.
    CCoreFunc::DeleteInstance();
    SetClockSource(nullptr);
    m_pDir.reset();
}

void TestHisRecord::cleanupTestCase()
{
    // After a full run the last test has already ended the thread. When single tests are run by
    // name it is still running and has to be stopped here.
    if (m_pRuntime && m_pRuntime->isRunning()) {
        m_pRuntime->quit();
        QVERIFY(m_pRuntime->wait(5000));
    }
    ClearProjectCfg();
}

// The reload command only goes into the runtime's queue. The state query after it is made for its
// waiting alone and its answer is dropped; without it a test could tick before the runtime knows
// its devices.
void TestHisRecord::LoadDevices()
{
    ProcCtrlCMD(0, CTRL_CMD_RELOAD_ALL);
    // A blocking query runs after the queued command.
    GetDeviceState(0);
    CRealValueStore::GetInstance()->Clear();
}

// Calls the timer's slot directly in the test's thread. The clock does not move between the ticks
// of one call, so Tick(2) gives two rows with the same dtime.
void TestHisRecord::Tick(int nCount)
{
    for (int i = 0; i < nCount; ++i)
        CCoreFunc::GetInstance()->slHisDataSaveTimer();
}

// Finds the timer by its object name among the children of the services object; the result is null
// when there is no such child.
QTimer *TestHisRecord::HisTimer()
{
    return CCoreFunc::GetInstance()->findChild<QTimer *>(QStringLiteral("HisDataSaveTimer"));
}

// Three devices separate the two conditions for a row: Pump has a selection and values, Silent
// only a selection, Unselected only a value. A selection makes the table, and a value is needed as
// well for a row.
void TestHisRecord::rowHoldsSelectedPointsInSelectionOrder()
{
    const quint32 nPump = AddHost(QStringLiteral("Pump"), 3);
    const quint32 nSilent = AddHost(QStringLiteral("Silent"), 2);
    const quint32 nUnselected = AddHost(QStringLiteral("Unselected"), 2);
    // Chosen to differ from the order of the IDs; with {1, 2, 3} the column check could not tell
    // selection order from ID order.
    Select(nPump, {3, 1, 2});
    Select(nSilent, {1});
    LoadDevices();
    CCoreFunc::GetInstance()->Init();
    SetValue(nPump, 1, QStringLiteral("12.5"));
    // A hexadecimal text beside a decimal one shows that the value is stored as written: 0x1F must
    // not come back as 31.
    SetValue(nPump, 3, QStringLiteral("0x1F"));
    SetValue(nUnselected, 1, QStringLiteral("4"));
    Tick();

    QCOMPARE(DayLines(DAY1, QStringLiteral("select name from sqlite_master where type='table' order by name")),
             QStringList({GetHisDataTblName(nPump), GetHisDataTblName(nSilent)}));
    // Each line holds name, type and a mark that is 1 for the primary key.
    QCOMPARE(ColumnLines(DAY1, nPump),
             QStringList({"id|INTEGER|1", "dtime|datetime|0", "D_3|TEXT|0", "D_1|TEXT|0", "D_2|TEXT|0"}));
    // The point without a value holds an empty text, not NULL.
    QCOMPARE(DayLines(DAY1, QStringLiteral("select id, dtime, D_3, D_1, typeof(D_2), length(D_2) from hisdata_%1")
                                .arg(nPump)),
             QStringList{"1|2026-03-07 10:00:00|0x1F|12.5|text|0"});
    // A device without any value in the store gets no row.
    QCOMPARE(DayLines(DAY1, QStringLiteral("select count(*) from hisdata_%1").arg(nSilent)), QStringList{"0"});

    SetNow(DAY1 + QStringLiteral(" 10:00:10"));
    // Point 2 gets its first value only now. The first row must keep its empty D_2, hence the line
    // that ends in a bare separator, and the second row holds 1.
    SetValue(nPump, 2, QStringLiteral("1"));
    Tick();
    QCOMPARE(DayLines(DAY1, QStringLiteral("select id, dtime, D_2 from hisdata_%1").arg(nPump)),
             QStringList({"1|2026-03-07 10:00:00|", "2|2026-03-07 10:00:10|1"}));
    // Two ticks but one line: the day file is opened once and then kept open.
    QCOMPARE(LogLinesWith(QStringLiteral("Success to Link His DB! 20260307")), 1);
}

void TestHisRecord::onlyDevicesThatAnswerWellGetRows_data()
{
    // command is the control command sent before recording starts, with -1 for none; rows is the
    // number of rows expected for each tick.
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("command");
    QTest::addColumn<quint16>("state");
    QTest::addColumn<int>("rows");
    QTest::newRow("host answering (1)") << "H Tank" << -1 << quint16(DEV_STATE_REPLY_OK) << 1;
    QTest::newRow("master without open channel (4)") << "M COM1 1" << -1 << quint16(DEV_STATE_INITIAL) << 0;
    QTest::newRow("master stopped (3)") << "M COM1 1" << int(CTRL_CMD_STOP) << quint16(DEV_STATE_STOPPED) << 0;
}

void TestHisRecord::onlyDevicesThatAnswerWellGetRows()
{
    QFETCH(QString, device);
    QFETCH(int, command);
    QFETCH(quint16, state);
    QFETCH(int, rows);
    const quint32 nDeviceID = storefixture::SeedDevices(device).at(0);
    QList<DEVICE_DATA_PARA_S> lstData{storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0)};
    const quint32 nDataID = storefixture::AppendDataPoints(nDeviceID, lstData).at(0);
    Select(nDeviceID, {nDataID});
    LoadDevices();
    if (command >= 0)
        ProcCtrlCMD(nDeviceID, command);
    // Checks the precondition of the case. As the query waits its turn behind a stop command sent
    // just before, the device has really stopped when the ticks come.
    QCOMPARE(GetDeviceState(nDeviceID), state);
    CCoreFunc::GetInstance()->Init();
    SetValue(nDeviceID, nDataID, QStringLiteral("7"));
    // Two ticks, so the expected count is rows * 2: 2 for the answering host and 0 for both
    // masters.
    Tick(2);
    // The table exists either way; only the rows depend on the state.
    QCOMPARE(DayLines(DAY1, QStringLiteral("select count(*) from hisdata_%1").arg(nDeviceID)),
             QStringList{QString::number(rows * 2)});
}

void TestHisRecord::deviceRemovedOrDeselectedDuringTheDay()
{
    const quint32 nKept = AddHost(QStringLiteral("Kept"), 1);
    const quint32 nRemoved = AddHost(QStringLiteral("Removed"), 1);
    const quint32 nDeselected = AddHost(QStringLiteral("Deselected"), 1);
    Select(nKept, {1});
    Select(nRemoved, {1});
    Select(nDeselected, {1});
    LoadDevices();
    CCoreFunc::GetInstance()->Init();
    for (quint32 nDeviceID : {nKept, nRemoved, nDeselected})
        SetValue(nDeviceID, 1, QStringLiteral("1"));
    Tick();

    // Removed from the runtime and the project, deselected in the project.
    ProcCtrlCMD(nRemoved, CTRL_CMD_DELETE_DEVICE);
    DeleteDeviceCfg(nRemoved);
    // This empties the selection of the whole project, so Kept has to be selected again to go on
    // being recorded.
    ClearHisDataCfg();
    Select(nKept, {1});
    // Waits until the runtime has worked off the delete command; otherwise the next tick might
    // still find the device there.
    GetDeviceState(0);
    Tick();
    const QString strCount = QStringLiteral("select count(*) from hisdata_%1");
    // Kept has a row from each of the two ticks, the other two only the row from the first. That
    // their tables can still be read shows that a running day is not tidied up.
    QCOMPARE(DayLines(DAY1, strCount.arg(nKept)), QStringList{"2"});
    QCOMPARE(DayLines(DAY1, strCount.arg(nRemoved)), QStringList{"1"});
    // A device taken out of the selection is no longer recorded from the
    // next tick on; its table stays in the day's file until it is opened again.
    QCOMPARE(DayLines(DAY1, strCount.arg(nDeselected)), QStringList{"1"});

    // Opened again the same day (a restart): both tables go.
    CCoreFunc::DeleteInstance();
    // The new object finds the day file of the old one and drops the tables of devices without a
    // selection, but keeps the rows of the others. The value store was not cleared, so the tick
    // below adds a third row to the two that Kept already has.
    CCoreFunc::GetInstance()->Init();
    Tick();
    QCOMPARE(DayLines(DAY1, QStringLiteral("select name from sqlite_master where type='table'")),
             QStringList{GetHisDataTblName(nKept)});
    QCOMPARE(DayLines(DAY1, strCount.arg(nKept)), QStringList{"3"});
}

void TestHisRecord::rowAfterMidnightGoesIntoTheNewFile()
{
    const quint32 nDeviceID = AddHost(QStringLiteral("Meter"), 2);
    Select(nDeviceID, {2, 1});
    LoadDevices();
    CCoreFunc::GetInstance()->Init();
    SetValue(nDeviceID, 1, QStringLiteral("5"));
    SetValue(nDeviceID, 2, QStringLiteral("6"));
    // Five seconds before midnight; the second tick comes five seconds after it, which matches the
    // 10 s interval set in init.
    SetNow(DAY1 + QStringLiteral(" 23:59:55"));
    Tick();
    // Selected during the day: only the next day's table has the new column.
    AddHisDataCfg(nDeviceID, 3);
    SetValue(nDeviceID, 3, QStringLiteral("9"));
    SetNow(DAY2 + QStringLiteral(" 00:00:05"));
    // Nothing tells the services about the new date. The tick has to notice it from the clock,
    // leave the old file and open the next one before it writes.
    Tick();

    // Just the one row from before midnight, and still without D_3: the old file is neither
    // written nor changed by the later tick.
    QCOMPARE(DayLines(DAY1, QStringLiteral("select dtime, D_2, D_1 from hisdata_%1").arg(nDeviceID)),
             QStringList{"2026-03-07 23:59:55|6|5"});
    QCOMPARE(ColumnLines(DAY2, nDeviceID),
             QStringList({"id|INTEGER|1", "dtime|datetime|0", "D_2|TEXT|0", "D_1|TEXT|0", "D_3|TEXT|0"}));
    // The point selected last comes last, after the 2, 1 of the first selection.
    QCOMPARE(DayLines(DAY2, QStringLiteral("select dtime, D_2, D_1, D_3 from hisdata_%1").arg(nDeviceID)),
             QStringList{"2026-03-08 00:00:05|6|5|9"});
    QCOMPARE(LogLinesWith(QStringLiteral("Success to Link His DB! 20260308")), 1);
}

void TestHisRecord::unopenableFileIsRetriedEveryTick_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::newRow("data folder missing") << "missing";
    QTest::newRow("db_file is a plain file") << "file";
}

void TestHisRecord::unopenableFileIsRetriedEveryTick()
{
    QFETCH(QString, blocker);
    const QString strFolder = m_pDir->path() + QStringLiteral("/db_file");
    // Undoes what init made, so that the first case really has no folder; the second case then
    // puts a plain file under the same name.
    QVERIFY(QDir(strFolder).removeRecursively());
    if (blocker == QLatin1String("file")) {
        QFile objFile(strFolder);
        QVERIFY(objFile.open(QIODevice::WriteOnly));
    }
    const quint32 nDeviceID = AddHost(QStringLiteral("Boiler"), 1);
    Select(nDeviceID, {1});
    LoadDevices();
    CCoreFunc::GetInstance()->Init();
    // Connected after Init and before the first tick, so every failure a tick reports is counted.
    QSignalSpy objFailed(CCoreFunc::GetInstance(), &CCoreFunc::siHisStoreFailed);
    SetValue(nDeviceID, 1, QStringLiteral("3"));
    Tick(2);
    // One line for each tick: the open is tried again each time. Init adds none, so it does not
    // try to open the file itself.
    QCOMPARE(LogLinesWith(QStringLiteral("Err: Failed to Link His DB! 20260307")), 2);
    // The user hears of it once, with the file that cannot be made.
    QCOMPARE(objFailed.count(), 1);
    QCOMPARE(objFailed.first().first().toString(), GetHisDataDbPath(QDate::fromString(DAY1, Qt::ISODate)));
    QCOMPARE(LogLinesWith(QStringLiteral("His DB Failed")), 1);
    // The old entry shows that the slot empties the caller's list even when the file cannot be
    // opened.
    QStringList lstFields{QStringLiteral("stale")};
    CCoreFunc::GetInstance()->slGetDeviceFieldNames(nDeviceID, lstFields);
    QVERIFY(lstFields.isEmpty());
    // Two lines from the ticks and one from the field-name query, which tries to open the file as
    // well.
    QCOMPARE(LogLinesWith(QStringLiteral("Err: Failed to Link His DB!")), 3);

    // Once the folder can take the file, the next tick records.
    QFile::remove(strFolder);
    QVERIFY(QDir().mkpath(strFolder));
    Tick();
    QCOMPARE(DayLines(DAY1, QStringLiteral("select D_1 from hisdata_%1").arg(nDeviceID)), QStringList{"3"});
    // The recording that now succeeds sends no signal of its own, so the count stays at the one
    // failure told before.
    QCOMPARE(objFailed.count(), 1);
}

void TestHisRecord::refusedRowsAreToldOncePerRunOfFailures()
{
    const quint32 nDeviceID = AddHost(QStringLiteral("Boiler"), 1);
    Select(nDeviceID, {1});
    LoadDevices();
    CCoreFunc::GetInstance()->Init();
    QSignalSpy objFailed(CCoreFunc::GetInstance(), &CCoreFunc::siHisStoreFailed);
    SetValue(nDeviceID, 1, QStringLiteral("3"));
    // The table has to exist before a trigger can be put on it, so one good tick comes first. Its
    // row is the 1 in the count further down.
    Tick();
    // The open file stops taking rows, as on a full disk.
    const QString strTable = QStringLiteral("hisdata_%1").arg(nDeviceID);
    // The trigger aborts every insert into this one table while the file itself still opens. That
    // tests a failure in writing, unlike the test above, where opening fails.
    const QString strRefuse = QStringLiteral("create trigger refuse before insert on %1 "
                                             "begin select raise(abort, 'database or disk is full'); end")
                                  .arg(strTable);
    PrepareDayFile(DAY1, {strRefuse});
    Tick(3);
    QCOMPARE(objFailed.count(), 1);
    QCOMPARE(LogLinesWith(QStringLiteral("His DB Failed")), 1);
    QCOMPARE(DayLines(DAY1, QStringLiteral("select count(*) from %1").arg(strTable)), QStringList{"1"});
    // Space is back: rows again, and a later failure is a new run.
    PrepareDayFile(DAY1, {QStringLiteral("drop trigger refuse")});
    // A tick that writes its rows ends the run of failures. Traced through: three refused ticks
    // give one signal, this one succeeds, and the next two refused ticks give one more, which
    // makes 2.
    Tick();
    QCOMPARE(DayLines(DAY1, QStringLiteral("select count(*) from %1").arg(strTable)), QStringList{"2"});
    PrepareDayFile(DAY1, {strRefuse});
    Tick(2);
    QCOMPARE(objFailed.count(), 2);
    QCOMPARE(LogLinesWith(QStringLiteral("His DB Failed")), 2);
}

void TestHisRecord::tickOfManyDevicesIsWrittenWhole()
{
    QList<quint32> lstDevices;
    // Enough devices that one tick is not finished within the slot call but goes on in later turns
    // of the event loop.
    for (int i = 0; i < 120; ++i) {
        lstDevices.append(AddHost(QStringLiteral("Host %1").arg(i), 2));
        Select(lstDevices.last(), {1, 2});
    }
    LoadDevices();
    for (quint32 nDeviceID : qAsConst(lstDevices)) {
        // Each device records its own ID, so a row that landed in another device's table would
        // show.
        SetValue(nDeviceID, 1, QString::number(nDeviceID));
        SetValue(nDeviceID, 2, QStringLiteral("x"));
    }
    CCoreFunc::GetInstance()->Init();
    // The last device added serves as the end mark: once its row is there, the tick is taken as
    // complete.
    const QString strLast = QStringLiteral("select count(*) from hisdata_%1").arg(lstDevices.last());
    Tick();
    // QTRY_COMPARE keeps the event loop running while it waits, which the remaining slices need. A
    // plain QCOMPARE would look too early.
    QTRY_COMPARE(DayLines(DAY1, strLast), QStringList{"1"});
    SetNow(DAY1 + QStringLiteral(" 10:00:10"));
    // Other timers run while a tick of many devices is being written.
    QStringList lstSeenMeanwhile;
    // With 0 ms this runs at the next turn of the event loop, after Tick has returned. It must
    // still count 1, the row of the first tick; 2 would mean that the whole second tick was
    // written in one go.
    QTimer::singleShot(0, this, [&] { lstSeenMeanwhile = DayLines(DAY1, strLast); });
    Tick();
    QTRY_COMPARE(lstSeenMeanwhile, QStringList{"1"});
    for (quint32 nDeviceID : qAsConst(lstDevices)) {
        QTRY_COMPARE(DayLines(DAY1, QStringLiteral("select D_1, D_2, dtime from hisdata_%1 order by id").arg(nDeviceID)),
                     (QStringList{QStringLiteral("%1|x|2026-03-07 10:00:00").arg(nDeviceID),
                                  QStringLiteral("%1|x|2026-03-07 10:00:10").arg(nDeviceID)}));
    }
}

void TestHisRecord::foreignTablesAndColumnsAreLeftAlone()
{
    const quint32 nDeviceID = AddHost(QStringLiteral("Press"), 3);
    Select(nDeviceID, {1, 2});
    const QString strOwn = GetHisDataTblName(nDeviceID);
    // Made before the services open the file, because the tidying of tables and columns happens on
    // opening. Several names come close to the recorder's own: leading zeros, a letter in place of
    // the number, a blank at the end, quotes and SQL inside the name.
    PrepareDayFile(DAY1, {
        QStringLiteral("create table notes(t text)"),
        QStringLiteral("insert into notes values('keep me')"),
        QStringLiteral("create table \"my table\"(a)"),
        QStringLiteral("create table \"we\"\"ird'; drop table notes; --\"(a)"),
        QStringLiteral("create table hisdata_007(a)"),
        QStringLiteral("create table hisdata_x1(a)"),
        QStringLiteral("create table \"hisdata_1 \"(a)"),
        QStringLiteral("create table hisdata_99999(id integer primary key, dtime datetime, D_1 string)"),
        // Our table with a foreign column, a deselected data column and a
        // data column in a form we never make.
        QStringLiteral("create table %1(id integer primary key, dtime datetime, note text, D_1 string, D_9 string, "
                       "\"D_01\" string)").arg(strOwn),
    });
    LoadDevices();
    CCoreFunc::GetInstance()->Init();
    SetValue(nDeviceID, 1, QStringLiteral("10"));
    SetValue(nDeviceID, 2, QStringLiteral("20"));
    Tick();

    // Only the table of the device that no longer exists is dropped.
    QStringList lstKept({"hisdata_007", "hisdata_1 ", strOwn, "hisdata_x1", "my table", "notes",
                         "we\"ird'; drop table notes; --"});
    // The device's own table name holds its ID, so its place is found by sorting. For these plain
    // ASCII names Qt's order and SQLite's are the same.
    lstKept.sort();
    QCOMPARE(DayLines(DAY1, QStringLiteral("select name from sqlite_master where type='table' order by name")),
             lstKept);
    // The row is still there, so the table name that contains a drop statement was handled as a
    // name and not run as SQL.
    QCOMPARE(DayLines(DAY1, QStringLiteral("select t from notes")), QStringList{"keep me"});
    // D_9 is gone because it is not selected, while D_01 stays because its name is not the form
    // used for point 1. D_2 was missing and is added at the end as TEXT; D_1 keeps the type it was
    // made with.
    QCOMPARE(ColumnLines(DAY1, nDeviceID),
             QStringList({"id|INTEGER|1", "dtime|datetime|0", "note|TEXT|0", "D_1|string|0", "D_01|string|0",
                          "D_2|TEXT|0"}));
    // Columns that are not the recorder's own are left out of the insert, so note and D_01 hold
    // NULL.
    QCOMPARE(DayLines(DAY1, QStringLiteral("select dtime, typeof(note), D_1, typeof(D_01), D_2 from %1").arg(strOwn)),
             QStringList{"2026-03-07 10:00:00|null|10|null|20"});
}

void TestHisRecord::damagedTableIsRepairedAndGetsItsTime_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QStringList>("repaired");
    // The added id is a plain INTEGER with key mark 0, since SQLite cannot add a primary key
    // column to a table that already exists.
    QTest::newRow("no id") << "dtime datetime, D_1 string"
                           << QStringList({"dtime|datetime|0", "D_1|string|0", "id|INTEGER|0", "D_2|TEXT|0"});
    QTest::newRow("no dtime") << "id integer primary key, D_2 string"
                              << QStringList({"id|INTEGER|1", "D_2|string|0", "dtime|datetime|0", "D_1|TEXT|0"});
    // With both missing, dtime is added before id, and the missing data column comes after them.
    QTest::newRow("neither") << "D_1 string"
                             << QStringList({"D_1|string|0", "dtime|datetime|0", "id|INTEGER|0", "D_2|TEXT|0"});
    // SQLite compares column names without regard to case, so ID and DTime count as present.
    // Adding id or dtime to this table would fail as a duplicate column.
    QTest::newRow("names in other case") << "ID integer primary key, DTime datetime, D_1 string"
                                         << QStringList({"ID|INTEGER|1", "DTime|datetime|0", "D_1|string|0",
                                                         "D_2|TEXT|0"});
}

void TestHisRecord::damagedTableIsRepairedAndGetsItsTime()
{
    QFETCH(QString, columns);
    QFETCH(QStringList, repaired);
    const quint32 nDeviceID = AddHost(QStringLiteral("Valve"), 2);
    Select(nDeviceID, {1, 2});
    PrepareDayFile(DAY1, {QStringLiteral("create table %1(%2)").arg(GetHisDataTblName(nDeviceID), columns)});
    LoadDevices();
    CCoreFunc::GetInstance()->Init();
    SetValue(nDeviceID, 1, QStringLiteral("1"));
    SetValue(nDeviceID, 2, QStringLiteral("2"));
    Tick();
    SetNow(DAY1 + QStringLiteral(" 10:00:10"));
    Tick();
    // Looked at after two ticks, so it also shows that the second tick added no further columns.
    QCOMPARE(ColumnLines(DAY1, nDeviceID), repaired);
    // Sorted by rowid because an id added by the repair is no key and does not number the rows.
    QCOMPARE(DayLines(DAY1, QStringLiteral("select dtime, D_1, D_2 from hisdata_%1 order by rowid").arg(nDeviceID)),
             QStringList({"2026-03-07 10:00:00|1|2", "2026-03-07 10:00:10|1|2"}));
    QCOMPARE(LogLinesWith(QStringLiteral("Error: Fail to")), 0);
}

void TestHisRecord::fieldNamesListTheDataColumnsOfTodaysTable()
{
    const quint32 nDeviceID = AddHost(QStringLiteral("Fan"), 3);
    const quint32 nWithout = AddHost(QStringLiteral("Bare"), 1);
    Select(nDeviceID, {3, 1});
    // No LoadDevices in this test: the names come from the table in the day file and not from the
    // runtime. The foreign column remark sits between the data columns and must not be listed, and
    // D_3 before D_1 is the order of the table.
    PrepareDayFile(DAY1, {QStringLiteral("create table %1(id integer primary key, dtime datetime, D_3 string, "
                                         "remark text, D_1 string)").arg(GetHisDataTblName(nDeviceID))});
    CCoreFunc::GetInstance()->Init();
    // The first call opens the day's file.
    QStringList lstFields;
    CCoreFunc::GetInstance()->slGetDeviceFieldNames(nDeviceID, lstFields);
    QCOMPARE(lstFields, QStringList({"D_3", "D_1"}));
    lstFields = QStringList{QStringLiteral("stale")};
    CCoreFunc::GetInstance()->slGetDeviceFieldNames(nWithout, lstFields);
    QVERIFY(lstFields.isEmpty());
    // No device has this ID; the answer is an empty list, the same as for a device that has no
    // table.
    CCoreFunc::GetInstance()->slGetDeviceFieldNames(4242, lstFields);
    QVERIFY(lstFields.isEmpty());
    QCOMPARE(LogLinesWith(QStringLiteral("Success to Link His DB!")), 1);
}

void TestHisRecord::intervalSettingGivesTheTimerPeriod_data()
{
    QTest::addColumn<quint32>("setting");
    QTest::addColumn<int>("periodMs");
    // Falls back to 10 s. A QTimer with period 0 would fire at every turn of the event loop.
    QTest::newRow("0 (unreadable setting)") << 0u << 10000;
    QTest::newRow("1 s") << 1u << 1000;
    QTest::newRow("an hour") << 3600u << 3600000;
    // 4000000000 s are 4000000000000 ms, far above the 2147483647 that the timer's int period can
    // hold. The period is limited to one day, 86400000 ms.
    QTest::newRow("beyond the timer's range") << 4000000000u << 86400000;
}

void TestHisRecord::intervalSettingGivesTheTimerPeriod()
{
    QFETCH(quint32, setting);
    QFETCH(int, periodMs);
    g_stSysPara.HisDataSaveIntvl = setting;
    CCoreFunc::GetInstance()->Init();
    QVERIFY(HisTimer());
    QVERIFY(HisTimer()->isActive());
    QCOMPARE(HisTimer()->interval(), periodMs);
    // Changes the period while the timer runs and then goes back, which shows that the slot
    // applies the same fallback and limit as Init.
    CCoreFunc::GetInstance()->slHisDataSaveIntvl(2);
    QCOMPARE(HisTimer()->interval(), 2000);
    CCoreFunc::GetInstance()->slHisDataSaveIntvl(setting);
    QCOMPARE(HisTimer()->interval(), periodMs);
}

void TestHisRecord::equalIntervalKeepsThePeriodRunning()
{
    // A short period, so the timer's coarse slack stays well below the wait.
    g_stSysPara.HisDataSaveIntvl = 1;
    CCoreFunc::GetInstance()->Init();
    // Stays below the 1 s period, so the timer does not fire during the wait. About 700 ms should
    // be left, and the check below allows up to 800.
    QTest::qWait(300);
    const int nLeft = HisTimer()->remainingTime();
    QVERIFY(nLeft <= 800);
    // The same value must not start the period again: a restart would lift the remaining time back
    // to about 1000 ms, above nLeft.
    CCoreFunc::GetInstance()->slHisDataSaveIntvl(1);
    QVERIFY(HisTimer()->remainingTime() <= nLeft);
    // A different value does start a new period, so nearly the full 2000 ms are left.
    CCoreFunc::GetInstance()->slHisDataSaveIntvl(2);
    QCOMPARE(HisTimer()->interval(), 2000);
    QVERIFY(HisTimer()->remainingTime() > 1800);
}

void TestHisRecord::endedRuntimeGivesNoRowsAndNoWait()
{
    const quint32 nDeviceID = AddHost(QStringLiteral("Late"), 1);
    Select(nDeviceID, {1});
    LoadDevices();
    // The device stays in the project and in the selection; only the thread that would answer the
    // state query is gone.
    m_pRuntime->quit();
    QVERIFY(m_pRuntime->wait(5000));
    CCoreFunc::GetInstance()->Init();
    SetValue(nDeviceID, 1, QStringLiteral("1"));
    QElapsedTimer objTimer;
    objTimer.start();
    Tick();
    // A blocking query to a thread without an event loop would hang, so the tick must do without
    // the answer. The bound of 2 s leaves room for a slow machine.
    QVERIFY(objTimer.elapsed() < 2000);
    // The query itself succeeds, so the table was made; only the row is left out, as the device's
    // state is not known to be good.
    QCOMPARE(DayLines(DAY1, QStringLiteral("select count(*) from hisdata_%1").arg(nDeviceID)), QStringList{"0"});
}

QTEST_MAIN(TestHisRecord)
#include "tst_hisrecord.moc"
