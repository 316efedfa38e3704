/*
 * Checks the channel and device boxes of CWgDevSel against a small project of three channels and
 * five devices. The project is rebuilt before each test, and its device IDs are kept in the order
 * of creation. The tests hand a list of IDs to the widget, switch the boxes and compare the
 * entries shown with the ID last sent by siCurrDevChanged. What matters is which device is
 * reported and how often, including the zero that stands for no device.
 */
#include "app/msgtable.h"
#include "devcfg/wgdevsel.h"
#include "pickerfixture.h"
#include "support/gui/guitestenv.h"
#include "support/languagescope.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

using namespace PickerFixture;

namespace {

QStringList BoxTexts(const QComboBox *pBox)
{
    QStringList lstTexts;
    for (int i = 0; i < pBox->count(); ++i)
        lstTexts << pBox->itemText(i);
    return lstTexts;
}

} // namespace

class TestDevSel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void emptyListEmitsZeroOnce();
    void channelListsItsDevices_data();
    void channelListsItsDevices();
    void sameNameDevicesGiveOwnIDs();
    void channelChangeEndsOnFirstDevice();

private:
    // Pump and Valve on NET001, Meter on NET001 and NET002, a second Pump
    // on NET002 (remarks "Line B"), Drive on NET003; added in this order.
    QList<quint32> m_lstIDs;
};

void TestDevSel::initTestCase()
{
    InitGuiTestLook();
}

void TestDevSel::init()
{
    // Starts each test from an empty project, so devices added for an earlier test cannot show up
    // in the boxes.
    ClearProjectCfg();
    AddChannel("NET001");
    AddChannel("NET002", "Line B");
    AddChannel("NET003");
    // A braced list is evaluated from left to right, so the devices are created in this order. The
    // test data refers to them by index and expects IDs that rise with it.
    m_lstIDs = {AddDevice("Pump", {"NET001"}), AddDevice("Valve", {"NET001"}),
                AddDevice("Meter", {"NET001", "NET002"}), AddDevice("Pump", {"NET002"}),
                AddDevice("Drive", {"NET003"})};
}

void TestDevSel::emptyListEmitsZeroOnce()
{
    CWgDevSel objSel;
    QSignalSpy objSpy(&objSel, &CWgDevSel::siCurrDevChanged);
    objSel.SetDevList({});
    // With no devices the box keeps only the entry for all channels, and the single signal carries
    // 0.
    QCOMPARE(BoxTexts(objSel.ChannelBox()), QStringList{GetMsgText(MSG_ALL_CHANNEL)});
    QCOMPARE(objSel.DeviceBox()->count(), 0);
    QCOMPARE(objSpy.count(), 1);
    QCOMPARE(objSpy.first().first().toUInt(), 0u);
}

// Devices are named by their fixture index: 0 Pump, 1 Valve, 2 Meter,
// 3 Pump, 4 Drive.
void TestDevSel::channelListsItsDevices_data()
{
    QTest::addColumn<QList<int>>("lstGiven");
    QTest::addColumn<QStringList>("lstChannels");
    QTest::addColumn<int>("nChannel");
    QTest::addColumn<QList<int>>("lstListed");

    // Stands in for the caption of the first entry, which the test replaces with the text from the
    // message table.
    const QString strAll = "*";
    // Under all channels the given order 4, 2, 0, 1 is sorted by ID; under a single channel it is
    // kept, which gives 2, 0, 1 for NET001.
    QTest::newRow("all channel by ascending id") << QList<int>{4, 2, 0, 1} << QStringList{strAll, "NET001", "Line B", "NET003"}
                                                 << 0 << QList<int>{0, 1, 2, 4};
    QTest::newRow("one channel in given order") << QList<int>{4, 2, 0, 1} << QStringList{strAll, "NET001", "Line B", "NET003"}
                                                << 1 << QList<int>{2, 0, 1};
    QTest::newRow("device on two channels under the first") << QList<int>{2} << QStringList{strAll, "NET001", "Line B"}
                                                            << 1 << QList<int>{2};
    QTest::newRow("device on two channels under the second") << QList<int>{2} << QStringList{strAll, "NET001", "Line B"}
                                                             << 2 << QList<int>{2};
    // The Meter belongs to both channels but must not be listed twice here.
    QTest::newRow("device on two channels once under all") << QList<int>{2, 3} << QStringList{strAll, "NET001", "Line B"}
                                                           << 0 << QList<int>{2, 3};
    // NET002 is shown by its remarks as "Line B" and still comes before NET003, although the
    // device of NET003 is given first. Channels without a given device are left out.
    QTest::newRow("remarks shown, order by name") << QList<int>{4, 3} << QStringList{strAll, "Line B", "NET003"} << 1
                                                  << QList<int>{3};
}

void TestDevSel::channelListsItsDevices()
{
    QFETCH(QList<int>, lstGiven);
    QFETCH(QStringList, lstChannels);
    QFETCH(int, nChannel);
    QFETCH(QList<int>, lstListed);

    QList<quint32> lstIDs;
    for (int nIndex : lstGiven)
        lstIDs << m_lstIDs.at(nIndex);
    CWgDevSel objSel;
    objSel.SetDevList(lstIDs);
    lstChannels[0] = GetMsgText(MSG_ALL_CHANNEL);
    QCOMPARE(BoxTexts(objSel.ChannelBox()), lstChannels);

    // Connected after the list is set, so only signals from the change of channel are recorded.
    QSignalSpy objSpy(&objSel, &CWgDevSel::siCurrDevChanged);
    objSel.ChannelBox()->setCurrentIndex(nChannel);
    QStringList lstNames;
    QList<quint32> lstData;
    for (int nIndex : lstListed) {
        lstNames << GetDeviceName(m_lstIDs.at(nIndex));
        lstData << m_lstIDs.at(nIndex);
    }
    QCOMPARE(BoxTexts(objSel.DeviceBox()), lstNames);
    // The names may repeat, so the ID stored with each entry is compared as well.
    for (int i = 0; i < lstData.size(); ++i)
        QCOMPARE(objSel.DeviceBox()->itemData(i).toUInt(), lstData.at(i));
    // Entry 0 is already current after SetDevList, and setting the same index again sends no
    // signal. The spy would then be empty and last() would have nothing to return.
    if (nChannel != 0)
        QCOMPARE(objSpy.last().first().toUInt(), lstData.first());
}

void TestDevSel::sameNameDevicesGiveOwnIDs()
{
    CWgDevSel objSel;
    QSignalSpy objSpy(&objSel, &CWgDevSel::siCurrDevChanged);
    // The first and the second Pump look the same in the box; only the IDs behind the entries tell
    // them apart.
    objSel.SetDevList({m_lstIDs.at(0), m_lstIDs.at(3)});
    QCOMPARE(BoxTexts(objSel.DeviceBox()), (QStringList{"Pump", "Pump"}));
    QCOMPARE(objSpy.takeFirst().first().toUInt(), m_lstIDs.at(0));

    objSel.DeviceBox()->setCurrentIndex(1);
    // Choosing another device by hand sends one signal, without a zero before it.
    QCOMPARE(objSpy.count(), 1);
    QCOMPARE(objSpy.takeFirst().first().toUInt(), m_lstIDs.at(3));
    objSel.DeviceBox()->setCurrentIndex(0);
    QCOMPARE(objSpy.takeFirst().first().toUInt(), m_lstIDs.at(0));

    // Under the second channel the second Pump is the only entry.
    objSel.ChannelBox()->setCurrentIndex(2);
    QCOMPARE(objSpy.last().first().toUInt(), m_lstIDs.at(3));
}

void TestDevSel::channelChangeEndsOnFirstDevice()
{
    CWgDevSel objSel;
    objSel.SetDevList({m_lstIDs.at(0), m_lstIDs.at(1), m_lstIDs.at(4)});
    QSignalSpy objSpy(&objSel, &CWgDevSel::siCurrDevChanged);
    // Only channels with a given device are listed, so index 2 is NET003 here and not NET002.
    objSel.ChannelBox()->setCurrentIndex(2);
    // Clearing the box reports no device, the refill its first one.
    QCOMPARE(objSpy.first().first().toUInt(), 0u);
    QCOMPARE(objSpy.last().first().toUInt(), m_lstIDs.at(4));

    // A new list starts from scratch and reports only its own first device.
    objSpy.clear();
    // Unlike a change of channel, a new list must not send the zero in between: one signal in all,
    // and the channel box is back on its first entry.
    objSel.SetDevList({m_lstIDs.at(1)});
    QCOMPARE(objSel.ChannelBox()->currentIndex(), 0);
    QCOMPARE(objSpy.count(), 1);
    QCOMPARE(objSpy.first().first().toUInt(), m_lstIDs.at(1));
}

QTEST_MAIN(TestDevSel)
#include "tst_devsel.moc"
