// Alarm evaluation passes driven one by one against the real project store,
// value store and alarm database: delays, hysteresis, outputs, rows,
// confirmations, the sound choice, and what happens when the database fails.

#include "alarmfixture.h"

#include "app/utility.h"
#include "model/profilefile.h"
#include "services/alarmsound.h"
#include "services/corefunc.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using namespace alarmfixture;

namespace {

// A Qt message handler is a plain function and cannot carry an object, so the lines go into a
// global list. init() empties it before each test.
QStringList g_lstLog;

// While installed, this takes the place of Qt's own output, so messages are collected and not
// printed.
void CollectLog(QtMsgType, const QMessageLogContext &, const QString &strMsg)
{
    g_lstLog.append(strMsg);
}

// Counts lines, not occurrences: a line that holds the text twice counts once.
int LogLinesWith(const QString &strText)
{
    int nCount = 0;
    for (const QString &strLine : qAsConst(g_lstLog))
        nCount += strLine.contains(strText) ? 1 : 0;
    return nCount;
}

} // namespace

// Most tests take the same path: init() builds the project, StartServices() starts the core,
// AddAlarm() and SetValue() set the scene, Pass() runs evaluation rounds, and the outcome is read
// from signals, output points and the table itself. The rows are read by the separate sqlite3
// tool, so a test sees what has really been written. Passes are called directly, so delays are
// counted without waiting; only the tests that run the event loop depend on the real timer.
class TestAlarmPass : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void triggerDelayCountsPasses_data();
    void triggerDelayCountsPasses();
    void hysteresisHoldsATriggeredAlarm();
    void rowsRecordTheTriggerAsSpecified_data();
    void rowsRecordTheTriggerAsSpecified();
    void snapshotNamesAnUnnamedPointByItsAddress();
    void confirmAndClearChangeTheRows();
    void showTypesThatDoNotCompareNeverTrigger_data();
    void showTypesThatDoNotCompareNeverTrigger();
    void dynamicThresholdsComeFromOtherPoints();
    void removedAlarmClosesItsOpenRow();
    void conditionWithoutPointNeverHoldsAndLogsOnce();
    void hugeDelayDoesNotOverflow();
    void soundFollowsTheMostImportantUnconfirmedAlarm();
    void soundStopsWhenTheLastAlarmIsRemoved();
    void failingDatabaseAnnouncesOnceAndKeepsState();
    void refusedWritesAreKeptAndTriedOnceASecond_data();
    void refusedWritesAreKeptAndTriedOnceASecond();
    void stormOfTriggersIsOneReport();
    void majorAlarmsFoundBeforeAnyoneListensAreAnnouncedOnConnecting();
    void passSleepsUntilThereIsWork_data();
    void passSleepsUntilThereIsWork();

private:
    // Ten passes stand for one second, as the timer runs every 100 ms.
    void Pass(int nCount = 1);
    void StartServices();

    // One folder serves the whole run; init() empties it for each test.
    QTemporaryDir m_objDir;
    quint32 m_nDevice = 0;
    // What the sound sink received, in order: the level to play, or -1 for silence.
    QList<int> m_lstSounds;
};

// Qt Test calls this before every test and every data row. It leaves the services stopped, because
// some tests must first spoil the data folder, attach spies or save a profile.
void TestAlarmPass::init()
{
    QVERIFY(m_objDir.isValid());
    // This removes the folder itself as well, so mkpath has to create it again. The database of
    // the test before goes with it, which lets tests count rows from 0.
    QDir(m_objDir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_objDir.path() + QStringLiteral("/db_file")));
    g_stSysPara.DataPath.Set(m_objDir.path());
    // Set here because the tests compare display texts, such as "Major" or the name of a register
    // area.
    g_stSysPara.Language = 1;
    m_nDevice = BuildAlarmProject();
    m_lstSounds.clear();
    // Records the level in place of playing a sound. The function holds this object, so cleanup()
    // has to take it out again.
    SetAlarmSoundSink([this](int nLevel) { m_lstSounds.append(nLevel); });
    g_lstLog.clear();
}

// Must come after init() has set the data path, and after anything the test wants in place before
// the database is opened.
void TestAlarmPass::StartServices()
{
    CCoreFunc::GetInstance()->Init();
}

// Runs after a failed test too. A failing check returns from the test at once, so what the test
// would have restored at its end has to be restored here.
void TestAlarmPass::cleanup()
{
    qInstallMessageHandler(nullptr);
    // The next test gets a new core, with no delay counts, active alarms or waiting rows left
    // over.
    CCoreFunc::DeleteInstance();
    SetAlarmSoundSink({});
}

// Calls the timer's slot directly. A count of 0 runs nothing, which the row without delay relies
// on.
void TestAlarmPass::Pass(int nCount)
{
    for (int i = 0; i < nCount; ++i)
        CCoreFunc::GetInstance()->slAlarmDataProcTimer();
}

void TestAlarmPass::triggerDelayCountsPasses_data()
{
    QTest::addColumn<quint32>("genTime");
    QTest::addColumn<int>("quietPasses");
    QTest::newRow("no delay: the first pass") << 0u << 0;
    // 2 s are 20 passes to wait through; the alarm triggers on the one after them.
    QTest::newRow("2 s: the 21st pass") << 2u << 20;
}

void TestAlarmPass::triggerDelayCountsPasses()
{
    QFETCH(quint32, genTime);
    QFETCH(int, quietPasses);
    StartServices();
    AddAlarm(QStringLiteral("High"), Condition(m_nDevice, DEC_POINT, 0, QStringLiteral("10")), 1, true, genTime);
    SetValue(m_nDevice, DEC_POINT, QStringLiteral("11"));
    QSignalSpy objChanged(CCoreFunc::GetInstance(), &CCoreFunc::siAlarmRecordChanged);
    Pass(quietPasses);
    QCOMPARE(objChanged.count(), 0);
    // One pass with the other outcome starts the count again.
    if (quietPasses > 0) {
        // A single pass at 9 must discard the 20 passes counted so far. If they were kept, the
        // alarm would trigger during the next 20, and the signal count below would not be 0.
        SetValue(m_nDevice, DEC_POINT, QStringLiteral("9"));
        Pass();
        SetValue(m_nDevice, DEC_POINT, QStringLiteral("11"));
        Pass(quietPasses);
        QCOMPARE(objChanged.count(), 0);
    }
    // The pass after the full delay: exactly one report and one row.
    Pass();
    QCOMPARE(objChanged.count(), 1);
    QCOMPARE(SqliteRows(QStringLiteral("select count(*) from alarm_data")), QStringList{"1"});
}

// The snapshot shows each watched point as every list does: an unnamed
// register by its area and address; the parts one blank apart, none after.
void TestAlarmPass::snapshotNamesAnUnnamedPointByItsAddress()
{
    QList<quint32> lstSlaves;
    QCOMPARE(AddDeviceCfgs({QStringLiteral("NET001")}, lstSlaves, DEV_TYPE_MB_SLAVE, 1, 1), QStringLiteral("OK"));
    DEVICE_DATA_PARA_S stData;
    stData.BLOCK = DATA_BLOCK_HOLDING_REGS;
    SetDataCfgDefaults(stData);
    stData.Addr = 9;
    QList<DEVICE_DATA_PARA_S> lstData{stData};
    InsertDeviceDataCfgs(lstSlaves.first(), lstData, 0);
    // The point is read back because the condition needs the ID it is stored under.
    QList<DEVICE_DATA_PARA_S> lstStored;
    GetDeviceDataCfgs(lstSlaves.first(), lstStored);
    QCOMPARE(lstStored.size(), 1);
    StartServices();
    const quint32 nID =
        AddAlarm(QStringLiteral("High"), Condition(lstSlaves.first(), lstStored.first().ID, 0, QStringLiteral("5")), 1,
                 false);
    // AddAlarm() takes just one condition, so the second is added by reading the alarm back and
    // storing it again.
    ALARM_PARA_S stAlarm;
    GetAlarmCfg(nID, stAlarm);
    stAlarm.Condition2 = Condition(m_nDevice, DEC_POINT, 0, QStringLiteral("10"));
    SetAlarmCfg(nID, stAlarm);
    // The snapshot has to show the value's text as it was set: "9.0", not "9".
    SetValue(lstSlaves.first(), lstStored.first().ID, QStringLiteral("9.0"));
    SetValue(m_nDevice, DEC_POINT, QStringLiteral("11"));
    Pass();
    QCOMPARE(SqliteRows(QStringLiteral("select data_s from alarm_data")),
             QStringList{QStringLiteral("Holding Reg. 9:9.0 Level:11")});
}

void TestAlarmPass::hysteresisHoldsATriggeredAlarm()
{
    StartServices();
    // Triggers above 100; with a hysteresis of 5 it then stays active above 95.
    AddAlarm(QStringLiteral("High"), Condition(m_nDevice, DEC_POINT, 0, QStringLiteral("100"), QStringLiteral("5")),
             1, false, 0, 0, {{m_nDevice, OUT_POINT}});
    SetValue(m_nDevice, DEC_POINT, QStringLiteral("101"));
    Pass();
    QCOMPARE(Value(m_nDevice, OUT_POINT), QStringLiteral("1"));
    SetValue(m_nDevice, DEC_POINT, QStringLiteral("97"));
    // There is no clear delay, so a wrong recovery at 97 would already show on the first of these
    // passes.
    Pass(3);
    QCOMPARE(SqliteRows(QStringLiteral("select state_t from alarm_data")), QStringList{"YES"});
    // 95 > 95 is false, so now the alarm recovers. The row is closed and the output goes back to 0
    // in the same pass.
    SetValue(m_nDevice, DEC_POINT, QStringLiteral("95"));
    Pass();
    QCOMPARE(SqliteRows(QStringLiteral("select state_t from alarm_data")), QStringList{"NO"});
    QCOMPARE(Value(m_nDevice, OUT_POINT), QStringLiteral("0"));
}

void TestAlarmPass::rowsRecordTheTriggerAsSpecified_data()
{
    QTest::addColumn<quint32>("level");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("stateC");
    QTest::addColumn<QString>("timeC");
    QTest::addColumn<int>("majorAlarms");
    // Only an alarm that is both major and waiting for confirmation is announced, so this is the
    // one row that expects siMajorAlarm.
    QTest::newRow("major, needs confirmation") << 0u << true << "NO" << "" << 1;
    // Confirmed as it triggers: the confirmation time is the trigger time.
    QTest::newRow("major, no confirmation") << 0u << false << "YES" << "<time_t>" << 0;
    QTest::newRow("minor, no confirmation") << 1u << false << "YES" << "<time_t>" << 0;
    QTest::newRow("minor, needs confirmation") << 1u << true << "NO" << "" << 0;
}

void TestAlarmPass::rowsRecordTheTriggerAsSpecified()
{
    QFETCH(quint32, level);
    QFETCH(bool, confirm);
    QFETCH(QString, stateC);
    QFETCH(QString, timeC);
    QFETCH(int, majorAlarms);
    StartServices();
    // Operator 1 is ">=", so the value 10 meets the threshold 10 exactly.
    ALARM_CONDITION_S stCond2 = Condition(m_nDevice, FLOAT_POINT, 1, QStringLiteral("10"));
    // The name holds both kinds of quotes and SQL words. It must come back unchanged, and the
    // table must still be there to read.
    const quint32 nID = AddAlarm(QStringLiteral("It's \"hot\"; DROP TABLE alarm_data"),
                                 Condition(m_nDevice, DEC_POINT, 0, QStringLiteral("10")), level, confirm);
    ALARM_PARA_S stAlarm;
    GetAlarmCfg(nID, stAlarm);
    stAlarm.Condition2 = stCond2;
    SetAlarmCfg(nID, stAlarm);
    SetValue(m_nDevice, DEC_POINT, QStringLiteral("11"));
    SetValue(m_nDevice, FLOAT_POINT, QStringLiteral("10"));
    QSignalSpy objMajor(CCoreFunc::GetInstance(), &CCoreFunc::siMajorAlarm);
    Pass();
    QCOMPARE(objMajor.count(), majorAlarms);
    const QStringList lstRows = SqliteRows(
        QStringLiteral("select id, name, type, level, state_t, state_c, time_c, time_r, data_s from alarm_data"));
    const QString strLevel = level == 0 ? QStringLiteral("Major") : QStringLiteral("Minor");
    // The trigger time is not known beforehand, so it is read from the row and put in place of
    // "<time_t>". The confirmation time must then equal it to the millisecond.
    const QString strTime = SqliteRows(QStringLiteral("select time_t from alarm_data")).value(0);
    if (timeC == QLatin1String("<time_t>"))
        timeC = strTime;
    // The two bars before the snapshot enclose time_r, which is empty until the alarm recovers.
    QCOMPARE(lstRows, QStringList{QStringLiteral("%1|It's \"hot\"; DROP TABLE alarm_data|Process|%2|YES|%3|%4||"
                                                 "Level:11 Temp:10").arg(nID).arg(strLevel, stateC, timeC)});
    // Milliseconds follow a colon, and every part has a fixed width, so times compare correctly as
    // text.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}$"))
                 .match(strTime).hasMatch(), qPrintable(strTime));
    // Only the first line is compared, so further lines of the schema do not matter. The column
    // names and their order are fixed here.
    QCOMPARE(SqliteRows(QStringLiteral(".schema alarm_data")).join(QLatin1Char('\n')).section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("CREATE TABLE alarm_data(id integer, name string, type string, level string, "
                            "state_t string, state_c string, time_t datetime, time_c datetime, time_r datetime, "
                            "data_s string);"));
}

void TestAlarmPass::confirmAndClearChangeTheRows()
{
    StartServices();
    const quint32 nFirst = AddAlarm(QStringLiteral("A"), Condition(m_nDevice, DEC_POINT, 0, QStringLiteral("10")), 1, true);
    const quint32 nSecond = AddAlarm(QStringLiteral("B"), Condition(m_nDevice, HEX_POINT, 0, QStringLiteral("10")), 1, true);
    SetValue(m_nDevice, DEC_POINT, QStringLiteral("11"));
    // As a hexadecimal number 1A is 26 and exceeds the threshold. Read as decimal it would count
    // as 0 and the alarm would stay quiet.
    SetValue(m_nDevice, HEX_POINT, QStringLiteral("1A"));
    Pass();
    QCOMPARE(SqliteRows(QStringLiteral("select id, state_c from alarm_data order by id")),
             (QStringList{QStringLiteral("%1|NO").arg(nFirst), QStringLiteral("%1|NO").arg(nSecond)}));
    QSignalSpy objChanged(CCoreFunc::GetInstance(), &CCoreFunc::siAlarmRecordChanged);
    // Confirming by ID must leave the other alarm's row alone.
    CCoreFunc::GetInstance()->slAlarmConfirm(nFirst);
    QCOMPARE(SqliteRows(QStringLiteral("select id, state_c from alarm_data order by id")),
             (QStringList{QStringLiteral("%1|YES").arg(nFirst), QStringLiteral("%1|NO").arg(nSecond)}));
    const QString strFirstTime = SqliteRows(QStringLiteral("select time_c from alarm_data where id = %1").arg(nFirst)).value(0);
    QVERIFY(!strFirstTime.isEmpty());
    // ID 0 confirms all alarms.
    CCoreFunc::GetInstance()->slAlarmConfirm(0);
    QCOMPARE(SqliteRows(QStringLiteral("select count(*) from alarm_data where state_c = 'YES'")), QStringList{"2"});
    // Confirming all keeps the time of rows confirmed before.
    QCOMPARE(SqliteRows(QStringLiteral("select time_c from alarm_data where id = %1").arg(nFirst)).value(0), strFirstTime);
    // Nothing is left to confirm here, yet the call is reported as well: three confirmations and
    // one clearing make the 4 signals checked below.
    CCoreFunc::GetInstance()->slAlarmConfirm(0);
    CCoreFunc::GetInstance()->slClearAllAlarm();
    QCOMPARE(objChanged.count(), 4);
    QCOMPARE(SqliteRows(QStringLiteral("select count(*) from alarm_data")), QStringList{"0"});
    // Still holding: recorded again.
    Pass();
    // Clearing also makes the core forget which alarms were active. Otherwise the two that still
    // hold would not be recorded again.
    QCOMPARE(SqliteRows(QStringLiteral("select count(*) from alarm_data")), QStringList{"2"});
}

void TestAlarmPass::showTypesThatDoNotCompareNeverTrigger_data()
{
    QTest::addColumn<quint32>("point");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("rows");
    QTest::newRow("Bytes") << BYTES_POINT << "99" << 0;
    // The point is given no value at all; the test skips SetValue for this row.
    QTest::newRow("empty value") << DEC_POINT << "" << 0;
    QTest::newRow("text counts as 0") << DEC_POINT << "abc" << 0;
    // The fixture device has points 1 to 6, so 77 does not exist.
    QTest::newRow("unknown data point") << 77u << "99" << 0;
    // The counterpart to the rows above: the same alarm does trigger on a point that compares, so
    // their 0 is not due to the setup.
    QTest::newRow("HEX 1A > 10") << HEX_POINT << "1A" << 1;
}

void TestAlarmPass::showTypesThatDoNotCompareNeverTrigger()
{
    QFETCH(quint32, point);
    QFETCH(QString, value);
    QFETCH(int, rows);
    StartServices();
    AddAlarm(QStringLiteral("A"), Condition(m_nDevice, point, 0, QStringLiteral("10")), 1, true);
    if (!value.isEmpty())
        SetValue(m_nDevice, point, value);
    Pass(2);
    QCOMPARE(SqliteRows(QStringLiteral("select count(*) from alarm_data")), QStringList{QString::number(rows)});
}

void TestAlarmPass::dynamicThresholdsComeFromOtherPoints()
{
    StartServices();
    // The fixed threshold of 1000 must be ignored once isDes is set. If it were used, 50 would not
    // trigger the alarm at the end.
    ALARM_CONDITION_S stCond = Condition(m_nDevice, DEC_POINT, 0, QStringLiteral("1000"));
    stCond.isDes = true;
    stCond.desDv1 = m_nDevice;
    stCond.desData1 = LIMIT_POINT;
    AddAlarm(QStringLiteral("Dyn"), stCond, 1, true);
    SetValue(m_nDevice, DEC_POINT, QStringLiteral("50"));
    // A missing limit must not count as 0, or 50 > 0 would trigger here.
    Pass();     // the limit point has no value: false
    QCOMPARE(SqliteRows(QStringLiteral("select count(*) from alarm_data")), QStringList{"0"});
    SetValue(m_nDevice, LIMIT_POINT, QStringLiteral("40"));
    // Now 50 > 40 holds.
    Pass();
    QCOMPARE(SqliteRows(QStringLiteral("select count(*) from alarm_data")), QStringList{"1"});
}

void TestAlarmPass::removedAlarmClosesItsOpenRow()
{
    StartServices();
    const quint32 nID = AddAlarm(QStringLiteral("A"), Condition(m_nDevice, DEC_POINT, 0, QStringLiteral("10")), 1, true);
    SetValue(m_nDevice, DEC_POINT, QStringLiteral("11"));
    Pass();
    // The row is kept as history. The next pass must close it with a recovery time, although the
    // value still exceeds the threshold.
    DeleteAlarmCfgs({nID});
    Pass();
    QCOMPARE(SqliteRows(QStringLiteral("select state_t, time_r != '' from alarm_data")), QStringList{"NO|1"});
    // A new alarm under the same ID starts inactive: it is recorded anew.
    ALARM_PARA_S stAgain;
    AddAlarmCfg(stAgain);
    // The store hands out the freed ID again. A core that kept the old alarm's active state under
    // this ID would see no new trigger and write no row.
    QCOMPARE(stAgain.ID, nID);
    stAgain.Condition1 = Condition(m_nDevice, DEC_POINT, 0, QStringLiteral("10"));
    SetAlarmCfg(stAgain.ID, stAgain);
    Pass();
    QCOMPARE(SqliteRows(QStringLiteral("select count(*) from alarm_data where state_t = 'YES'")), QStringList{"1"});
}

void TestAlarmPass::conditionWithoutPointNeverHoldsAndLogsOnce()
{
    StartServices();
    ALARM_CONDITION_S stCond = Condition(m_nDevice, DEC_POINT, 0, QStringLiteral("10"));
    const quint32 nID = AddAlarm(QStringLiteral("A"), stCond, 1, true);
    ALARM_PARA_S stAlarm;
    GetAlarmCfg(nID, stAlarm);
    // Condition 2 is marked valid but names no point. It keeps the whole alarm from triggering,
    // although condition 1 holds with 11 > 10.
    stAlarm.Condition2 = Condition(0, 0, 0, QStringLiteral("0"));
    SetAlarmCfg(nID, stAlarm);
    SetValue(m_nDevice, DEC_POINT, QStringLiteral("11"));
    qInstallMessageHandler(CollectLog);
    // Five passes meet the same faulty condition, but only the first may log it.
    Pass(5);
    qInstallMessageHandler(nullptr);
    QCOMPARE(SqliteRows(QStringLiteral("select count(*) from alarm_data")), QStringList{"0"});
    QCOMPARE(LogLinesWith(QStringLiteral("Alarm Condition Without Data Point")), 1);
}

void TestAlarmPass::hugeDelayDoesNotOverflow()
{
    StartServices();
    // 0xFFFFFFFF * 10 cut to 32 bits would be -10 as an int, a delay that is already over.
    // Clamped, the alarm stays quiet for all 50 passes.
    AddAlarm(QStringLiteral("A"), Condition(m_nDevice, DEC_POINT, 0, QStringLiteral("10")), 1, true, 0xFFFFFFFFu);
    SetValue(m_nDevice, DEC_POINT, QStringLiteral("11"));
    Pass(50);
    QCOMPARE(SqliteRows(QStringLiteral("select count(*) from alarm_data")), QStringList{"0"});
}

void TestAlarmPass::soundFollowsTheMostImportantUnconfirmedAlarm()
{
    StartServices();
    const quint32 nMinor = AddAlarm(QStringLiteral("Minor"), Condition(m_nDevice, DEC_POINT, 0, QStringLiteral("10")), 1, true);
    const quint32 nMajor = AddAlarm(QStringLiteral("Major"), Condition(m_nDevice, HEX_POINT, 0, QStringLiteral("10")), 0, true);
    ALARM_PARA_S stAlarm;
    GetAlarmCfg(nMinor, stAlarm);
    // Only the minor alarm gets a sound at first, so the choice has to pass over the major one.
    stAlarm.Sound = 1;
    SetAlarmCfg(nMinor, stAlarm);
    SetValue(m_nDevice, DEC_POINT, QStringLiteral("11"));
    SetValue(m_nDevice, HEX_POINT, QStringLiteral("1A"));
    // The sound is chosen on every 30th pass, that is every 3 s, so 29 passes stay silent.
    Pass(29);
    QVERIFY(m_lstSounds.isEmpty());
    Pass();
    // The major alarm has no sound: the minor one plays.
    QCOMPARE(m_lstSounds, QList<int>{1});
    // Changing the configuration of a triggered alarm must take effect at the next choice. Level 0
    // then wins over level 1.
    GetAlarmCfg(nMajor, stAlarm);
    stAlarm.Sound = 1;
    SetAlarmCfg(nMajor, stAlarm);
    Pass(30);
    QCOMPARE(m_lstSounds.last(), 0);
    // Confirming silences the alarms although both conditions still hold.
    CCoreFunc::GetInstance()->slAlarmConfirm(0);
    Pass(30);
    QCOMPARE(m_lstSounds.last(), -1);
}

// The pass stops when no alarm is left: a sound the last one left looping
// must not go on for ever.
void TestAlarmPass::soundStopsWhenTheLastAlarmIsRemoved()
{
    StartServices();
    const quint32 nID = AddAlarm(QStringLiteral("Minor"), Condition(m_nDevice, DEC_POINT, 0, QStringLiteral("10")), 1, true);
    ALARM_PARA_S stAlarm;
    GetAlarmCfg(nID, stAlarm);
    stAlarm.Sound = 1;
    SetAlarmCfg(nID, stAlarm);
    SetValue(m_nDevice, DEC_POINT, QStringLiteral("11"));
    Pass(30);
    QCOMPARE(m_lstSounds, QList<int>{1});
    DeleteAlarmCfgs({nID});
    // The timer is found by its object name, so renaming it in the core breaks this test and the
    // other ones that look it up.
    QTimer *pTimer = CCoreFunc::GetInstance()->findChild<QTimer *>(QStringLiteral("alarmTimer"));
    QVERIFY(pTimer != nullptr);
    // Waiting here runs the event loop. The real timer fires, and the pass finds no alarm left and
    // stops it; the silence must have been sent by then.
    QTRY_VERIFY(!pTimer->isActive());
    QCOMPARE(m_lstSounds.last(), -1);
}

void TestAlarmPass::failingDatabaseAnnouncesOnceAndKeepsState()
{
    // The data folder's db_file is a plain file: the database cannot open.
    QDir(m_objDir.path() + QStringLiteral("/db_file")).removeRecursively();
    QFile objBlock(m_objDir.path() + QStringLiteral("/db_file"));
    QVERIFY(objBlock.open(QIODevice::WriteOnly));
    objBlock.close();
    qInstallMessageHandler(CollectLog);
    CCoreFunc *pCore = CCoreFunc::GetInstance();
    // The spies are attached before the services start, so that a failure reported during the
    // start is counted too.
    QSignalSpy objFailed(pCore, &CCoreFunc::siAlarmStoreFailed);
    QSignalSpy objChanged(pCore, &CCoreFunc::siAlarmRecordChanged);
    QSignalSpy objMajor(pCore, &CCoreFunc::siMajorAlarm);
    StartServices();
    AddAlarm(QStringLiteral("Major"), Condition(m_nDevice, DEC_POINT, 0, QStringLiteral("10")), 0, true, 0, 0,
             {{m_nDevice, OUT_POINT}});
    SetValue(m_nDevice, DEC_POINT, QStringLiteral("11"));
    // 40 passes are 4 s, long enough for several attempts on the database, none of which may
    // announce the alarm again.
    Pass(40);
    // Announced once, not after every pass.
    QCOMPARE(objMajor.count(), 1);
    QCOMPARE(objChanged.count(), 1);
    // Outputs do not depend on the database: the point is set and later reset although no row can
    // be written.
    QCOMPARE(Value(m_nDevice, OUT_POINT), QStringLiteral("1"));
    SetValue(m_nDevice, DEC_POINT, QStringLiteral("5"));
    Pass(5);
    // The recovery is the second change; the failed writes add none.
    QCOMPARE(objChanged.count(), 2);
    QCOMPARE(Value(m_nDevice, OUT_POINT), QStringLiteral("0"));
    qInstallMessageHandler(nullptr);
    QCOMPARE(objFailed.count(), 1);
    // The signal carries the path of the database that failed.
    QVERIFY(objFailed.first().first().toString().endsWith(QStringLiteral("alarmdata.db")));
    QCOMPARE(LogLinesWith(QStringLiteral("Alarm DB Failed")), 1);
}

void TestAlarmPass::refusedWritesAreKeptAndTriedOnceASecond_data()
{
    QTest::addColumn<bool>("recoverWhileRefused");
    // The alarm is still active when the row is finally written, so the row must say YES; in the
    // other case it is written already closed.
    QTest::newRow("still triggered when space is back") << false;
    QTest::newRow("recovered meanwhile") << true;
}

void TestAlarmPass::refusedWritesAreKeptAndTriedOnceASecond()
{
    QFETCH(bool, recoverWhileRefused);
    StartServices();
    // Major and to be confirmed, so the test can also see that later attempts do not announce it
    // twice.
    const quint32 nID = AddAlarm(QStringLiteral("Major"), Condition(m_nDevice, DEC_POINT, 0, QStringLiteral("10")), 0,
                                 true, 0, 0, {{m_nDevice, OUT_POINT}});
    // The table still answers reads but refuses new rows, as on a full disk.
    QCOMPARE(SqliteRows(QStringLiteral("create trigger refuse before insert on alarm_data "
                                       "begin select raise(abort, 'database or disk is full'); end;")),
             QStringList{});
    CCoreFunc *pCore = CCoreFunc::GetInstance();
    QSignalSpy objFailed(pCore, &CCoreFunc::siAlarmStoreFailed);
    QSignalSpy objMajor(pCore, &CCoreFunc::siMajorAlarm);
    qInstallMessageHandler(CollectLog);
    SetValue(m_nDevice, DEC_POINT, QStringLiteral("11"));
    // The texts before and after the pass enclose the trigger time. The row must carry that time
    // and not the later time of writing.
    const QString strBefore = GetCurrMsTimeText();
    Pass();
    const QString strAfter = GetCurrMsTimeText();
    QCOMPARE(Value(m_nDevice, OUT_POINT), QStringLiteral("1"));
    // Names the database for as long as writing fails, and is empty again after the first success.
    QCOMPARE(CCoreFunc::AlarmStoreProblem(), AlarmDbPath());
    if (recoverWhileRefused) {
        // The alarm recovers while its row is still waiting. The recovery must go into the waiting
        // row, so that a single closed row is written.
        SetValue(m_nDevice, DEC_POINT, QStringLiteral("5"));
        Pass();
        QCOMPARE(Value(m_nDevice, OUT_POINT), QStringLiteral("0"));
    }
    // Space is back; the rows wait for the next attempt, a second (ten
    // passes) after the failed one, not for every pass.
    QCOMPARE(SqliteRows(QStringLiteral("drop trigger refuse;")), QStringList{});
    // The failed attempt was pass 1, so the next is due on pass 11. Both cases stand at pass 10
    // after this line: 1 + 9, or 1 + 1 + 8 with the extra pass for the recovery.
    Pass(recoverWhileRefused ? 8 : 9);
    QCOMPARE(SqliteRows(QStringLiteral("select count(*) from alarm_data")), QStringList{"0"});
    // Pass 11: the new attempt succeeds.
    Pass();
    qInstallMessageHandler(nullptr);
    // Written once, as it happened, with its trigger time.
    QCOMPARE(SqliteRows(QStringLiteral("select id, state_t, state_c, time_t between '%1' and '%2' from alarm_data")
                            .arg(strBefore, strAfter)),
             QStringList{QStringLiteral("%1|%2|NO|1").arg(nID).arg(recoverWhileRefused ? "NO" : "YES")});
    QCOMPARE(objMajor.count(), 1);
    QCOMPARE(objFailed.count(), 1);
    QCOMPARE(LogLinesWith(QStringLiteral("Alarm DB Failed")), 1);
    QVERIFY(CCoreFunc::AlarmStoreProblem().isEmpty());
    // Still triggered: nothing more is written.
    Pass(20);
    QCOMPARE(SqliteRows(QStringLiteral("select count(*) from alarm_data")), QStringList{"1"});
}

void TestAlarmPass::stormOfTriggersIsOneReport()
{
    StartServices();
    constexpr int ALARMS = 300;
    // All alarms watch the same point, so a single value triggers them in one pass.
    for (int i = 0; i < ALARMS; ++i)
        AddAlarm(QStringLiteral("A%1").arg(i), Condition(m_nDevice, DEC_POINT, 0, QStringLiteral("10")), 0, true);
    QSignalSpy objChanged(CCoreFunc::GetInstance(), &CCoreFunc::siAlarmRecordChanged);
    QSignalSpy objMajor(CCoreFunc::GetInstance(), &CCoreFunc::siMajorAlarm);
    SetValue(m_nDevice, DEC_POINT, QStringLiteral("11"));
    Pass();
    // Every row is in, reported once for the pass; each major alarm is announced.
    QCOMPARE(SqliteRows(QStringLiteral("select count(*) from alarm_data where state_t = 'YES'")),
             QStringList{QString::number(ALARMS)});
    QCOMPARE(objChanged.count(), 1);
    QCOMPARE(objMajor.count(), ALARMS);
    // The recoveries of one pass are gathered into one report in the same way.
    SetValue(m_nDevice, DEC_POINT, QStringLiteral("1"));
    Pass();
    QCOMPARE(SqliteRows(QStringLiteral("select count(*) from alarm_data where state_t = 'NO'")),
             QStringList{QString::number(ALARMS)});
    QCOMPARE(objChanged.count(), 2);
}

// The services start before the main window: a major alarm that holds at
// start is found while nothing listens, and must still pop up once the window
// connects, once, and only the latest ones when there are many.
void TestAlarmPass::majorAlarmsFoundBeforeAnyoneListensAreAnnouncedOnConnecting()
{
    StartServices();
    // More than the 64 announcements the core keeps, so the oldest must be dropped.
    constexpr int ALARMS = 70;
    for (int i = 0; i < ALARMS; ++i)
        AddAlarm(QStringLiteral("M%1").arg(i), Condition(m_nDevice, DEC_POINT, 0, QStringLiteral("10")), 0, true);
    SetValue(m_nDevice, DEC_POINT, QStringLiteral("11"));
    Pass();
    QCoreApplication::processEvents();
    // With the pass asleep only the connection itself can announce them (a
    // running pass would announce what it kept on its next round anyway).
    auto *pTimer = CCoreFunc::GetInstance()->findChild<QTimer *>(QStringLiteral("alarmTimer"));
    QVERIFY(pTimer != nullptr);
    pTimer->stop();
    // Creating the spy is what connects to the signal and so plays the part of the main window.
    QSignalSpy objMajor(CCoreFunc::GetInstance(), &CCoreFunc::siMajorAlarm);
    // The kept alarms arrive through the event loop, not during the connection itself, so the test
    // has to wait for them.
    QTRY_COMPARE(objMajor.count(), 64);
    // 70 - 64 = 6: M0 to M5 are dropped, and M6 to M69 arrive in the order they were found.
    QCOMPARE(objMajor.first().first().toString(), QStringLiteral("M%1").arg(ALARMS - 64));
    QCOMPARE(objMajor.last().first().toString(), QStringLiteral("M%1").arg(ALARMS - 1));
    // Further passes must not repeat them, although the alarms still hold unconfirmed.
    Pass(5);
    QCoreApplication::processEvents();
    QCOMPARE(objMajor.count(), 64);
    // A second listener hears nothing of what the first one heard.
    QSignalSpy objLater(CCoreFunc::GetInstance(), &CCoreFunc::siMajorAlarm);
    QTest::qWait(50);
    QCOMPARE(objLater.count(), 0);
}

void TestAlarmPass::passSleepsUntilThereIsWork_data()
{
    QTest::addColumn<QString>("strWake");
    QTest::newRow("an alarm added") << "add";
    QTest::newRow("alarms read from a profile") << "profile";
    QTest::newRow("a confirmation the table refuses") << "confirm";
}

// With no alarm configured, none open and nothing to write, the 100 ms pass
// stops its timer; whatever gives it work again starts it, and the pass then
// does that work on its own.
void TestAlarmPass::passSleepsUntilThereIsWork()
{
    QFETCH(QString, strWake);
    const QString strProfile = m_objDir.path() + QStringLiteral("/alarms.kel");
    if (strWake == QLatin1String("profile")) {
        // Saves a project with an alarm, then builds an empty one, so the services start without
        // an alarm and only the import brings it in.
        AddAlarm(QStringLiteral("High"), Condition(m_nDevice, DEC_POINT, 0, QStringLiteral("10")), 1, true);
        QVERIFY(SaveProfileToFile(strProfile));
        m_nDevice = BuildAlarmProject();
    }
    StartServices();
    // The row can be added only now, because starting the services creates the table in the empty
    // folder. Its state_t is NO, so it does not count as open and the pass may still go to sleep.
    if (strWake == QLatin1String("confirm")) {
        // A finished alarm nobody confirmed: the table's rows refuse changes.
        QCOMPARE(SqliteRows(QStringLiteral("insert into alarm_data values(7, 'Old', 'Process', 'Minor', 'NO', "
                                           "'NO', '2026-01-01 00:00:00', '', '2026-01-01 00:01:00', '')")),
                 QStringList{});
        // Confirming updates the row, so this makes it fail and leaves a write waiting for another
        // attempt.
        QCOMPARE(SqliteRows(QStringLiteral("create trigger refuse before update on alarm_data "
                                           "begin select raise(abort, 'database or disk is full'); end;")),
                 QStringList{});
    }
    QTimer *pTimer = CCoreFunc::GetInstance()->findChild<QTimer *>(QStringLiteral("alarmTimer"));
    QVERIFY(pTimer != nullptr);
    // The timer starts with the services even when there is nothing to do; it is the pass that
    // finds no work and stops it.
    QVERIFY(pTimer->isActive());
    Pass(2);
    QTRY_VERIFY(!pTimer->isActive());

    if (strWake == QLatin1String("add"))
        AddAlarm(QStringLiteral("High"), Condition(m_nDevice, DEC_POINT, 0, QStringLiteral("10")), 1, true);
    else if (strWake == QLatin1String("profile"))
        QCOMPARE(ImportProfile(strProfile), QStringLiteral("OK"));
    else
        CCoreFunc::GetInstance()->slAlarmConfirm(0);
    QTRY_VERIFY(pTimer->isActive());

    if (strWake == QLatin1String("confirm")) {
        QCOMPARE(SqliteRows(QStringLiteral("drop trigger refuse")), QStringList{});
        // No pass is called here: the woken timer has to repeat the write by itself. The attempts
        // are a second apart, so the limit leaves room for several.
        QTRY_COMPARE_WITH_TIMEOUT(SqliteRows(QStringLiteral("select state_c from alarm_data")), QStringList{"YES"},
                                  5000);
        return;
    }
    SetValue(m_nDevice, DEC_POINT, QStringLiteral("11"));
    // The timer also has to evaluate the alarm on its own, which shows that it is really running
    // the pass and not merely marked active.
    QTRY_COMPARE(SqliteRows(QStringLiteral("select name, state_t from alarm_data")), QStringList{"High|YES"});
}

// No display is needed, but the application object is: the timer and the waiting checks run on its
// event loop.
QTEST_GUILESS_MAIN(TestAlarmPass)
#include "tst_alarmpass.moc"
