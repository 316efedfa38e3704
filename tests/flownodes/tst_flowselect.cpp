// Selectors, multiplexers and the analog and digital switches: which text
// goes on and when the output is announced.

#include "app/syspara.h"
#include "flow/registerflowmodels.h"
#include "nodes/nodedelegatemodel.h"
#include "nodes/nodedelegatemodelregistry.h"

#include <QSignalSpy>
#include <QtTest>

using QtNodes::NodeDelegateModel;

// Feeds texts to node models made by the registry and compares the text on output 0 and the number
// of dataUpdated signals with a table. Each table row gets a node of its own, so nothing carries
// over between rows; the registry is shared, and initTestCase has to build it before a test can
// create a node. The manual switch takes no inputs, so its test clicks the embedded widget
// instead.
class TestFlowSelect : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<QtNodes::NodeDelegateModelRegistry> m_pRegistry;

private slots:
    void initTestCase()
    {
        g_stSysPara.Language = 1;
        qRegisterMetaType<QtNodes::PortIndex>("QtNodes::PortIndex");
        m_pRegistry = RegisterFlowModels();
    }

    // Each step is "port=text"; the last two columns are Y after all steps
    // and how many announcements they made.
    void deliveries_data()
    {
        QTest::addColumn<QString>("strModel");
        QTest::addColumn<QStringList>("lstSteps");
        QTest::addColumn<QString>("strY");
        QTest::addColumn<int>("nAnnounced");
        // 5 and 5.0 are equal as numbers, so port 0 keeps its place; the second step is still
        // announced although Y stays the same text.
        QTest::newRow("high tie keeps lower port") << "DS_Hight" << QStringList{"0=5", "1=5.0"} << "5" << 2;
        QTest::newRow("high passes text on") << "DS_Hight" << QStringList{"0=1", "1=5.0"} << "5.0" << 2;
        QTest::newRow("high non-numeric reads 0") << "DS_Hight" << QStringList{"0=abc", "1=-1"} << "abc" << 2;
        QTest::newRow("high all empty keeps Y") << "DS_Hight" << QStringList{"0=7", "0="} << "7" << 1;
        QTest::newRow("high same text ignored") << "DS_Hight" << QStringList{"0=7", "0=7"} << "7" << 1;
        QTest::newRow("high other port ignored") << "DS_Hight" << QStringList{"0=7", "3=9"} << "7" << 1;
        QTest::newRow("low") << "DS_Low" << QStringList{"0=3", "1=-2", "2=8"} << "-2" << 3;
        // The median speaks only once all three inputs hold a text: 3 and 1 announce nothing, then
        // 2 completes the set and becomes Y.
        QTest::newRow("median") << "DS_Med" << QStringList{"0=3", "1=1", "2=2"} << "2" << 1;
        QTest::newRow("median two inputs") << "DS_Med" << QStringList{"0=3", "1=1"} << "" << 0;
        QTest::newRow("median equal values") << "DS_Med" << QStringList{"0=4", "1=4", "2=1"} << "4" << 1;
        QTest::newRow("median formats") << "DS_Med" << QStringList{"0=2.50", "1=1", "2=9"} << "2.5" << 1;
        QTest::newRow("data mux last wins") << "DataMux" << QStringList{"3=7", "0=2"} << "2" << 2;
        QTest::newRow("data mux empty ignored") << "DataMux" << QStringList{"3=7", "1="} << "7" << 1;
        QTest::newRow("bit mux") << "BitMux" << QStringList{"2=1", "1=0"} << "0" << 2;
        // Port 0 selects, ports 1 and 2 carry X1 and X2. Without a selector 5 and 6 go
        // unannounced, 0=1 announces 6, and the later 9 on X1 is silent because X2 is selected.
        QTest::newRow("analog sw 1 follows X2") << "S_SW_A" << QStringList{"1=5", "2=6", "0=1", "1=9"} << "6" << 1;
        QTest::newRow("analog sw 0 follows X1") << "S_SW_A" << QStringList{"0=0", "1=5", "2=6"} << "5" << 2;
        QTest::newRow("analog sw abc clears") << "S_SW_A" << QStringList{"1=5", "0=0", "0=abc"} << "" << 2;
        QTest::newRow("analog sw other port") << "S_SW_A" << QStringList{"0=0", "3=5"} << "" << 1;
        // The digital switch differs from the analog one: a selector of abc counts as 0 instead of
        // clearing Y, and inputs are announced even while they are not selected.
        QTest::newRow("digital sw abc selects X1") << "S_SW_D" << QStringList{"1=1", "2=0", "0=abc"} << "1" << 3;
        QTest::newRow("digital sw 1 selects X2") << "S_SW_D" << QStringList{"1=1", "2=0", "0=1"} << "0" << 3;
        QTest::newRow("digital sw empty") << "S_SW_D" << QStringList{"1=1", "2=0"} << "" << 2;
        QTest::newRow("digital sw other port") << "S_SW_D" << QStringList{"0=1", "4=1"} << "" << 1;
    }

    void deliveries()
    {
        QFETCH(QString, strModel);
        QFETCH(QStringList, lstSteps);
        QFETCH(QString, strY);
        QFETCH(int, nAnnounced);
        auto pNode = m_pRegistry->create(strModel);
        QVERIFY(pNode);
        QSignalSpy objSpy(pNode.get(), &NodeDelegateModel::dataUpdated);
        for (const QString &strStep : lstSteps) {
            // A step such as "0=" gives an empty text, which is how a row clears a port.
            const int nEq = strStep.indexOf('=');
            pNode->setInputData(strStep.mid(nEq + 1), strStep.left(nEq).toInt());
        }
        QCOMPARE(pNode->outputData(0), strY);
        QCOMPARE(objSpy.size(), nAnnounced);
    }

    void manualSwitchClicks()
    {
        auto pNode = m_pRegistry->create("Switch");
        QVERIFY(pNode);
        QCOMPARE(pNode->outputData(0), QStringLiteral("0"));
        QWidget *pButton = pNode->embeddedWidget();
        QCOMPARE(pButton->size(), QSize(60, 24));
        QSignalSpy objSpy(pNode.get(), &NodeDelegateModel::dataUpdated);
        QStringList lstSeen;
        // Reading the output inside the handler proves that the new state is in place before the
        // announcement goes out.
        connect(pNode.get(), &NodeDelegateModel::dataUpdated, this, [&]() { lstSeen << pNode->outputData(0); });
        QTest::mouseClick(pButton, Qt::LeftButton);
        QTest::mouseClick(pButton, Qt::LeftButton);
        QCOMPARE(lstSeen, (QStringList{"1", "0"}));
        pNode->setInputData("1", 0); // no inputs
        QCOMPARE(objSpy.size(), 2);
    }
};

QTEST_MAIN(TestFlowSelect)
#include "tst_flowselect.moc"
