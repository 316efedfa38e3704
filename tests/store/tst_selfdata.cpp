/*
 * Checks the built-in descriptions of a device's own data, five entries with the IDs 0xFFFFF001 to
 * 0xFFFFF005, and the names and work modes of device types. The entry names follow
 * g_stSysPara.Language at the time of the call, so the tests that compare names set it first.
 */
#include "app/msgtable.h"
#include "app/syspara.h"
#include "model/selfdata.h"

#include <QtTest>

class TestSelfData : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this after a failed check too, so a language of 0 cannot carry over into the
    // next test.
    void cleanup() { g_stSysPara.Language = 1; }

    void selfDataInfo_data();
    void selfDataInfo();
    void listReplacesWhatTheListHeld();
    void namesFollowTheLanguage();
    void deviceTypes_data();
    void deviceTypes();
};

// Besides the five entries, the rows take the IDs directly below and above them, which must not be
// found.
void TestSelfData::selfDataInfo_data()
{
    QTest::addColumn<quint32>("nDataID");
    QTest::addColumn<bool>("bFound");
    QTest::addColumn<QString>("strName");
    QTest::addColumn<quint16>("nShowType");
    QTest::newRow("name") << 0xFFFFF001u << true << "Device Name" << quint16(5);
    QTest::newRow("type") << 0xFFFFF002u << true << "Device Type" << quint16(2);
    QTest::newRow("status") << 0xFFFFF003u << true << "Device Status" << quint16(2);
    QTest::newRow("unit") << 0xFFFFF004u << true << "Device Unit" << quint16(2);
    QTest::newRow("control") << 0xFFFFF005u << true << "Device Ctrl." << quint16(2);
    QTest::newRow("start of the reserved range") << 0xFFFFF000u << false << "" << quint16(0);
    QTest::newRow("just above the five") << 0xFFFFF006u << false << "" << quint16(0);
    QTest::newRow("ordinary data id") << 1u << false << "" << quint16(0);
}

void TestSelfData::selfDataInfo()
{
    QFETCH(quint32, nDataID);
    QFETCH(bool, bFound);
    QFETCH(QString, strName);
    QFETCH(quint16, nShowType);
    g_stSysPara.Language = 1;
    // The start values differ from those of the rows, so a failed lookup that writes into the
    // caller's record is noticed.
    SELF_DATA_INFO_S stInfo{7, "untouched", 9};
    QCOMPARE(GetSelfDataInfo(nDataID, stInfo), bFound);
    QCOMPARE(stInfo.nDataID, bFound ? nDataID : 7u);
    QCOMPARE(stInfo.strName, bFound ? strName : QString("untouched"));
    QCOMPARE(stInfo.nShowType, bFound ? nShowType : quint16(9));
}

void TestSelfData::listReplacesWhatTheListHeld()
{
    QList<SELF_DATA_INFO_S> lstInfos{SELF_DATA_INFO_S{1, "old", 0}, SELF_DATA_INFO_S{2, "old", 0}};
    QVERIFY(GetSelfDataList(lstInfos));
    // The two old entries must be gone; a list that was only appended to would have 7.
    QCOMPARE(lstInfos.size(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(lstInfos.at(i).nDataID, 0xFFFFF001u + quint32(i));
}

void TestSelfData::namesFollowTheLanguage()
{
    QList<SELF_DATA_INFO_S> lstInfos;
    g_stSysPara.Language = 1;
    GetSelfDataList(lstInfos);
    QCOMPARE(lstInfos.at(0).strName, QString("Device Name"));
    g_stSysPara.Language = 0;
    GetSelfDataList(lstInfos);
    QCOMPARE(lstInfos.at(0).strName, GetMsgText(980));
    // These two checks give the comparison above its worth: a message table that returned the
    // English name or nothing would otherwise pass.
    QVERIFY(lstInfos.at(0).strName != QString("Device Name"));
    QVERIFY(!lstInfos.at(0).strName.isEmpty());
}

// An unknown type has an empty name and work mode 0xF000, which none of the known rows has. Type 3
// lies between known ones, so a plain range check would not do.
void TestSelfData::deviceTypes_data()
{
    QTest::addColumn<int>("nType");
    QTest::addColumn<QString>("strName");
    QTest::addColumn<quint16>("nWorkMode");
    QTest::newRow("master") << 1 << "MB_MASTER" << quint16(0);
    QTest::newRow("slave") << 2 << "MB_SLAVE" << quint16(1);
    QTest::newRow("host") << 4 << "HOST" << quint16(0);
    QTest::newRow("type 3") << 3 << "" << quint16(0xF000);
    QTest::newRow("negative") << -1 << "" << quint16(0xF000);
}

void TestSelfData::deviceTypes()
{
    QFETCH(int, nType);
    QFETCH(QString, strName);
    QFETCH(quint16, nWorkMode);
    QCOMPARE(GetDeviceTypeName(nType), strName);
    QCOMPARE(GetDeviceTypeWorkMode(nType), nWorkMode);
}

QTEST_GUILESS_MAIN(TestSelfData)
#include "tst_selfdata.moc"
