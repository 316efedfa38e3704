/*
 * Checks how the project store creates, changes, renames and deletes alarms, the alarm type list,
 * and MQTT links with their publish topics, subscribe topics and tags. Each case and each data row
 * starts from a project emptied by init(), so the first ID handed out is 1 and the literal IDs in
 * the checks hold. Small helpers add one record and return its ID, which the case then uses to
 * address the record or its children. Where a case needs IDs the Add functions would not give, it
 * writes into the store's own container under that container's mutex.
 */
#include "storefixture.h"

#include "model/storecontainers.h"

#include <QtTest>

// An alias and not a type of its own, so the key lists of the alarm map compare with it directly.
typedef QList<quint32> IdList;

namespace {

quint32 NewAlarm()
{
    // The add call writes the new ID into the passed record, which is where it is read back from.
    ALARM_PARA_S stAlarm;
    AddAlarmCfg(stAlarm);
    return stAlarm.ID;
}

quint32 NewLink()
{
    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    return stLink.ID;
}

quint32 NewPubTopic(quint32 nLinkID)
{
    MQTT_PUB_TOPIC_S stTopic;
    // 0 stands for a failed add; the IDs given out in these cases start at 1, so the two cannot be
    // confused.
    return AddMqttPubTopic(nLinkID, stTopic) ? stTopic.ID : 0;
}

quint32 NewSubTopic(quint32 nLinkID)
{
    MQTT_SUB_TOPIC_S stTopic;
    return AddMqttSubTopic(nLinkID, stTopic) ? stTopic.ID : 0;
}

} // namespace

class TestAlarmMqttStore : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each case and again before each data row; the "empty map" row and
    // the fixed IDs depend on it.
    void init() { ClearProjectCfg(); }

    void newAlarmIds_data();
    void newAlarmIds();
    void newAlarmHasInvalidConditions();
    void setAlarmNeverInsertsAndKeepsItsKey();
    void deleteAlarmsIgnoresUnknownIds();
    void alarmTypeList();

    void newLinksAndTopicsTakeTheirDefaults();
    void topicAndTagIdsArePerList();
    void addingUnderAMissingParentFails_data();
    void addingUnderAMissingParentFails();
    void renameSubTopic_data();
    void renameSubTopic();
    void renamePubTopic_data();
    void renamePubTopic();
    void tagsAreSetAndDeletedInTheirTopic();
    void deletesStopAtAMissingLevel();
};

void TestAlarmMqttStore::newAlarmIds_data()
{
    QTest::addColumn<IdList>("lstStored");
    QTest::addColumn<quint32>("nExpected");
    QTest::newRow("empty map") << IdList{} << 1u;
    // The next ID is one past the largest key, so 7 gives 8 and the gap from 3 to 6 stays open.
    QTest::newRow("after 1, 2 and 7") << IdList{1, 2, 7} << 8u;
    // One past 0xFFFFFFFF would wrap to 0, so the new ID is taken after the other key, 1, and is
    // 2.
    QTest::newRow("largest unsigned key") << IdList{1, 0xFFFFFFFF} << 2u;
}

void TestAlarmMqttStore::newAlarmIds()
{
    QFETCH(IdList, lstStored);
    QFETCH(quint32, nExpected);
    for (quint32 nID : lstStored) {
        ALARM_PARA_S stAlarm;
        stAlarm.ID = nID;
        // The lock lasts for one pass of the loop and is released before NewAlarm() enters the
        // store.
        QMutexLocker objLock(&store::g_mtxAlarmCfg);
        store::g_mapAlarmCfg.insert(nID, stAlarm);
    }
    QCOMPARE(NewAlarm(), nExpected);
    // An insert under a key already in use would replace that alarm and leave the count as it was;
    // 3 stored alarms must become 4.
    QCOMPARE(GetAlarmCfgCount(), lstStored.size() + 1);
}

void TestAlarmMqttStore::newAlarmHasInvalidConditions()
{
    ALARM_PARA_S stAlarm;
    // A leftover name shows that adding resets the whole record and does not merely fill in the
    // ID.
    stAlarm.Name = "stale";
    QVERIFY(AddAlarmCfg(stAlarm));
    QVERIFY(stAlarm.Name.isEmpty());
    QCOMPARE(stAlarm.Level, 0u);
    QVERIFY(stAlarm.OUT.isEmpty());
    for (const ALARM_CONDITION_S &stCond : {stAlarm.Condition1, stAlarm.Condition2, stAlarm.Condition3}) {
        QVERIFY(!stCond.isValid);
        QCOMPARE(stCond.Type, 0u);
        QVERIFY(stCond.Th1.isEmpty() && stCond.Th2.isEmpty() && stCond.Rd1.isEmpty() && stCond.Rd2.isEmpty());
        QVERIFY(!stCond.isDes);
        QCOMPARE(stCond.desDv1 + stCond.desData1 + stCond.desDv2 + stCond.desData2, 0u);
    }
    // The same reset is checked on a condition standing alone, dirtied first in a flag, a text and
    // a number.
    ALARM_CONDITION_S stCond;
    stCond.isValid = true;
    stCond.Th1 = "5";
    stCond.desData2 = 3;
    InitAlarmCondition(stCond);
    QVERIFY(!stCond.isValid);
    QVERIFY(stCond.Th1.isEmpty());
    QCOMPARE(stCond.desData2, 0u);
}

void TestAlarmMqttStore::setAlarmNeverInsertsAndKeepsItsKey()
{
    const quint32 nID = NewAlarm();
    ALARM_PARA_S stAlarm;
    QVERIFY(GetAlarmCfg(nID, stAlarm));
    stAlarm.Name = "high level";
    stAlarm.ID = 9; // a record naming another ID is stored under its key
    SetAlarmCfg(nID, stAlarm);
    // Key 5 is not in the map, so this call must change nothing.
    SetAlarmCfg(5, stAlarm);

    ALARM_CFG_MAP mapAlarms;
    GetAlarmCfgs(mapAlarms);
    // Neither 9, the ID inside the record, nor 5, the unknown key, may have become an entry.
    QCOMPARE(mapAlarms.keys(), IdList{nID});
    QCOMPARE(mapAlarms.first().Name, QString("high level"));
    QCOMPARE(mapAlarms.first().ID, nID);
    QVERIFY(!GetAlarmCfg(5, stAlarm));
}

void TestAlarmMqttStore::deleteAlarmsIgnoresUnknownIds()
{
    NewAlarm();
    NewAlarm();
    NewAlarm();
    // The unknown 99 stands between two known IDs, so a delete that stopped at it would leave
    // alarm 1 behind.
    DeleteAlarmCfgs({3, 99, 1});
    ALARM_CFG_MAP mapAlarms;
    GetAlarmCfgs(mapAlarms);
    QCOMPARE(mapAlarms.keys(), IdList{2});
    // Only alarm 2 is left, so the next ID is 2 + 1 = 3: the ID of a deleted alarm can be given
    // out again.
    QCOMPARE(NewAlarm(), 3u);
}

void TestAlarmMqttStore::alarmTypeList()
{
    SetAlarmTypeList({"Temperature", "Pressure"});
    QStringList &lstTypes = GetAlarmTypeList();
    QCOMPARE(lstTypes, (QStringList{"Temperature", "Pressure"}));
    // The setter receives the very reference the getter returned. If that is the stored list
    // itself, emptying it before reading the argument would lose both entries.
    SetAlarmTypeList(lstTypes);
    QCOMPARE(GetAlarmTypeList().size(), 2);
}

void TestAlarmMqttStore::newLinksAndTopicsTakeTheirDefaults()
{
    MQTT_LINK_PARA_S stLink;
    stLink.host = "stale";
    QVERIFY(AddMqttLinkCfg(stLink));
    QCOMPARE(stLink.ID, 1u);
    // The default name is built from the ID; topics follow the same pattern with their own prefix.
    QCOMPARE(stLink.Name, QString("Link-1"));
    QVERIFY(stLink.host.isEmpty());
    QCOMPARE(stLink.port, quint16(0));
    QCOMPARE(stLink.vsion, 0u);
    QCOMPARE(stLink.kpav, 60u);
    QCOMPARE(stLink.clnssn, quint16(1));
    QCOMPARE(stLink.ssl, quint16(0));
    QVERIFY(stLink.TOPICPUB.isEmpty() && stLink.TOPICSUB.isEmpty());

    MQTT_PUB_TOPIC_S stPub;
    QVERIFY(AddMqttPubTopic(stLink.ID, stPub));
    QCOMPARE(stPub.Name, QString("pubTopic-1"));
    QCOMPARE(stPub.period, 1000u);
    QCOMPARE(stPub.qos + stPub.zip + stPub.retain + stPub.format, 0);
    MQTT_SUB_TOPIC_S stSub;
    QVERIFY(AddMqttSubTopic(stLink.ID, stSub));
    QCOMPARE(stSub.Name, QString("subTopic-1"));
    MQTT_SELF_FLAG_S stFlag;
    stFlag.Name = "stale";
    QVERIFY(AddMqttSelfFlag(stLink.ID, stPub.ID, stFlag));
    QCOMPARE(stFlag.ID, 1u);
    QCOMPARE(stFlag.Type, 0u);
    QVERIFY(stFlag.Name.isEmpty());

    // The local link was filled before the topics existed, so it has to be read again to show the
    // publish topic and its tag.
    QVERIFY(GetMqttLinkCfg(stLink.ID, stLink));
    QCOMPARE(stLink.TOPICPUB.size(), 1);
    QCOMPARE(stLink.TOPICPUB.first().TAGS.size(), 1);
}

void TestAlarmMqttStore::topicAndTagIdsArePerList()
{
    const quint32 nLink1 = NewLink();
    MQTT_LINK_PARA_S stLink;
    // A link with ID 4 leaves 2 and 3 unused; the next link still gets 4 + 1 = 5.
    stLink.ID = 4;
    {
        QMutexLocker objLock(&store::g_mtxMqttLink);
        store::g_lstMqttLink.append(stLink);
    }
    MQTT_LINK_PARA_S stNew;
    AddMqttLinkCfg(stNew);
    QCOMPARE(stNew.ID, 5u);
    QCOMPARE(stNew.Name, QString("Link-5"));

    QCOMPARE(NewPubTopic(nLink1), 1u);
    QCOMPARE(NewPubTopic(nLink1), 2u);
    QCOMPARE(NewSubTopic(nLink1), 1u);
    // Link 5 counts its publish topics from 1, although link 1 already has topics 1 and 2.
    QCOMPARE(NewPubTopic(stNew.ID), 1u);
    DeleteMqttPubTopic(nLink1, 2);
    // With topic 2 deleted the largest ID in the list is 1, so 2 is given out once more.
    QCOMPARE(NewPubTopic(nLink1), 2u);
}

void TestAlarmMqttStore::addingUnderAMissingParentFails_data()
{
    QTest::addColumn<quint32>("nLinkID");
    QTest::addColumn<quint32>("nTopicID");
    QTest::newRow("missing link") << 9u << 1u;
    // Here the link exists and only the topic is missing, so the tag calls must fail one level
    // further down.
    QTest::newRow("missing topic") << 1u << 9u;
    QTest::newRow("ids at the top") << 0xFFFFFFFFu << 0xFFFFFFFFu;
}

void TestAlarmMqttStore::addingUnderAMissingParentFails()
{
    QFETCH(quint32, nLinkID);
    QFETCH(quint32, nTopicID);
    // Link 1 with publish topic 1 is all that exists in each row.
    NewPubTopic(NewLink());
    MQTT_SELF_FLAG_S stFlag;
    QVERIFY(!AddMqttSelfFlag(nLinkID, nTopicID, stFlag));
    QVERIFY(!GetMqttSelfFlag(nLinkID, nTopicID, 1, stFlag));
    MQTT_PUB_TOPIC_S stPub;
    QVERIFY(!GetMqttPubTopic(nLinkID, nTopicID, stPub));
    // In the "missing topic" row link 1 is real: adding a topic to it would succeed and upset the
    // size check at the end.
    if (nLinkID != 1) {
        QVERIFY(!AddMqttPubTopic(nLinkID, stPub));
        MQTT_SUB_TOPIC_S stSub;
        QVERIFY(!AddMqttSubTopic(nLinkID, stSub));
        MQTT_LINK_PARA_S stLink;
        QVERIFY(!GetMqttLinkCfg(nLinkID, stLink));
    }
    MQTT_LINK_PARA_S stLink;
    QVERIFY(GetMqttLinkCfg(1, stLink));
    QCOMPARE(stLink.TOPICPUB.size(), 1);
    QVERIFY(stLink.TOPICPUB.first().TAGS.isEmpty());
}

void TestAlarmMqttStore::renameSubTopic_data()
{
    // Subscribe topics subTopic-1 and subTopic-2 of link 1.
    QTest::addColumn<quint32>("nTopicID");
    // strResult is what the rename returns: the kept name when the new one is refused, otherwise
    // an empty text, also for an unknown topic. strStored is the name of topic 1 afterwards.
    QTest::addColumn<QString>("strName");
    QTest::addColumn<QString>("strResult");
    QTest::addColumn<QString>("strStored");
    QTest::newRow("new name") << 1u << "plant/cmd" << "" << "plant/cmd";
    QTest::newRow("name of the sibling") << 1u << "subTopic-2" << "subTopic-1" << "subTopic-1";
    QTest::newRow("empty text") << 1u << "" << "subTopic-1" << "subTopic-1";
    // A topic's own name is no clash with a sibling, so the result is empty as for an accepted
    // name.
    QTest::newRow("same name") << 1u << "subTopic-1" << "" << "subTopic-1";
    QTest::newRow("unknown topic") << 7u << "x" << "" << "subTopic-1";
}

void TestAlarmMqttStore::renameSubTopic()
{
    QFETCH(quint32, nTopicID);
    QFETCH(QString, strName);
    QFETCH(QString, strResult);
    QFETCH(QString, strStored);
    const quint32 nLink = NewLink();
    NewSubTopic(nLink);
    NewSubTopic(nLink);

    QCOMPARE(RenameMqttSubTopic(nLink, nTopicID, strName), strResult);
    MQTT_SUB_TOPIC_S stTopic;
    QVERIFY(GetMqttSubTopic(nLink, 1, stTopic));
    QCOMPARE(stTopic.Name, strStored);
    QVERIFY(GetMqttSubTopic(nLink, 2, stTopic));
    QCOMPARE(stTopic.Name, QString("subTopic-2"));
}

void TestAlarmMqttStore::renamePubTopic_data()
{
    QTest::addColumn<quint32>("nLinkID");
    QTest::addColumn<QString>("strName");
    QTest::addColumn<QString>("strResult");
    QTest::addColumn<QString>("strStored");
    // Unlike subscribe topics, a publish topic may take the name of its sibling.
    QTest::newRow("name of the sibling") << 1u << "pubTopic-2" << "" << "pubTopic-2";
    QTest::newRow("empty text") << 1u << "" << "pubTopic-1" << "pubTopic-1";
    QTest::newRow("unknown link") << 3u << "x" << "" << "pubTopic-1";
}

void TestAlarmMqttStore::renamePubTopic()
{
    QFETCH(quint32, nLinkID);
    QFETCH(QString, strName);
    QFETCH(QString, strResult);
    QFETCH(QString, strStored);
    const quint32 nLink = NewLink();
    NewPubTopic(nLink);
    NewPubTopic(nLink);

    QCOMPARE(RenameMqttPubTopic(nLinkID, 1, strName), strResult);
    // The topic is read through the real link, so the "unknown link" row also proves that link 1
    // was left alone.
    MQTT_PUB_TOPIC_S stTopic;
    QVERIFY(GetMqttPubTopic(nLink, 1, stTopic));
    QCOMPARE(stTopic.Name, strStored);
}

void TestAlarmMqttStore::tagsAreSetAndDeletedInTheirTopic()
{
    const quint32 nLink = NewLink();
    const quint32 nTopic = NewPubTopic(nLink);
    MQTT_SELF_FLAG_S stFlag;
    AddMqttSelfFlag(nLink, nTopic, stFlag);
    // The record is used again and comes back with the next ID, 2, which the changes below apply
    // to.
    AddMqttSelfFlag(nLink, nTopic, stFlag);
    QCOMPARE(stFlag.ID, 2u);

    stFlag.Type = 2;
    stFlag.Name = "ts";
    SetMqttSelfFlag(nLink, nTopic, stFlag);
    stFlag.ID = 8;
    SetMqttSelfFlag(nLink, nTopic, stFlag); // no tag 8: nothing
    QVERIFY(GetMqttSelfFlag(nLink, nTopic, 2, stFlag));
    QCOMPARE(stFlag.Name, QString("ts"));
    QCOMPARE(stFlag.Type, 2u);
    QVERIFY(!GetMqttSelfFlag(nLink, nTopic, 8, stFlag));

    DeleteMqttSelfFlag(nLink, nTopic, 1);
    MQTT_PUB_TOPIC_S stTopic;
    QVERIFY(GetMqttPubTopic(nLink, nTopic, stTopic));
    QCOMPARE(stTopic.TAGS.size(), 1);
    // The remaining tag keeps ID 2; deleting tag 1 does not renumber the list.
    QCOMPARE(stTopic.TAGS.first().ID, 2u);
}

void TestAlarmMqttStore::deletesStopAtAMissingLevel()
{
    const quint32 nLink = NewLink();
    NewPubTopic(nLink);
    NewSubTopic(nLink);
    DeleteMqttSelfFlag(nLink, 5, 1);
    // Topic 1 does exist under link 1, so a delete that overlooked the wrong link ID would show in
    // the sizes below.
    DeleteMqttPubTopic(9, 1);
    DeleteMqttSubTopic(9, 1);
    DeleteMqttLinkCfg(9);
    MQTT_LINK_PARA_S stLink;
    QVERIFY(GetMqttLinkCfg(nLink, stLink));
    QCOMPARE(stLink.TOPICPUB.size(), 1);
    QCOMPARE(stLink.TOPICSUB.size(), 1);

    stLink.host = "broker.local";
    stLink.TOPICSUB.clear();
    // Setting a link replaces its topic lists too: the emptied TOPICSUB removes the stored
    // subscribe topic.
    SetMqttLinkCfg(stLink);
    DeleteMqttSubTopic(nLink, 1);
    QList<MQTT_LINK_PARA_S> lstLinks;
    GetMqttLinkCfgs(lstLinks);
    QCOMPARE(lstLinks.size(), 1);
    QCOMPARE(lstLinks.first().host, QString("broker.local"));
    QVERIFY(lstLinks.first().TOPICSUB.isEmpty());

    DeleteMqttLinkCfg(nLink);
    // The list still holds the link read earlier, so it must be replaced and not appended to.
    GetMqttLinkCfgs(lstLinks);
    QVERIFY(lstLinks.isEmpty());
}

// Runs the cases with a QCoreApplication and no GUI. The .moc include below is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestAlarmMqttStore)
#include "tst_alarmmqttstore.moc"
