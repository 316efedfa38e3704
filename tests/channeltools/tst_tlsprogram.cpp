// The real korvant on an X display of its own with the demo profile made
// secure: its slave channel a Modbus/TCP Security server and its master
// channel a TLS client polling it, with test certificates the program made
// for the user. The master's live value moves, a value written through the
// master reaches the slave, and the frame log shows a line for each side of
// the handshake. With the master given another CA, and outside peers
// (pymodbus's async TLS client, openssl s_client) knocking with and without
// the made certificates, the reasons of each refusal reach the log in words
// and the window shows the master's in its device tree and channel manager;
// a slave channel whose port is taken says why there too. Skipped without
// the X tools.

#include "support/windowdriver/windowdriver.h"

#include "app/msgtable.h"
#include "app/syspara.h"
#include "comm/tlstestcerts.h"
#include "support/peerprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTcpServer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

using namespace match;

namespace {

const char *const SLAVE_DEVICE = "[S]NET001-001";
const char *const MASTER_DEVICE = "[M]NET002-001";
const char *const LIVE_POINT = "Temperature";
const char *const FIXED_POINT = "Flow";
constexpr int COL_COMMAND = 3;
constexpr int COL_WRITE = 4;

// Makes both demo channels speak TLS on nPort: the slave with the files of
// strServerPki and a role table, the master with those of strClientPki.
bool SecureDemo(QByteArray &objXml, const QString &strServerPki, const QString &strClientPki, quint16 nPort)
{
    const QByteArray objServer = "Name=\"NET001\" Remarks=\"Demo slave (TCP server)\"";
    const QByteArray objClient = "Name=\"NET002\" Remarks=\"Demo master (TCP client)\"";
    if (objXml.count(objServer) != 1 || objXml.count(objClient) != 1)
        return false;
    const QString strServer = " Tls=\"1\" TlsCA=\"%1/ca.pem\" TlsCert=\"%1/server.pem\" TlsKey=\"%1/server.key\""
                              " TlsRoles=\"operator=rw;viewer=r\"";
    const QString strClient = " Tls=\"1\" TlsCA=\"%1/ca.pem\" TlsCert=\"%1/client-operator.pem\""
                              " TlsKey=\"%1/client-operator.key\"";
    objXml.replace(objServer, objServer + strServer.arg(strServerPki).toUtf8());
    objXml.replace(objClient, objClient + strClient.arg(strClientPki).toUtf8());
    // The port the slave listens on and the master connects to, whatever it was.
    const auto setPort = [&objXml, nPort](const QByteArray &objChannel, const QByteArray &objAttr) {
        const int nAt = objXml.indexOf(objChannel);
        const int nStart = objXml.lastIndexOf('<', nAt);
        const int nEnd = objXml.indexOf('>', nAt);
        QString strElement = QString::fromUtf8(objXml.mid(nStart, nEnd - nStart));
        strElement.replace(QRegularExpression(" " + QString::fromLatin1(objAttr) + "=\"\\d+\""),
                           QString(" %1=\"%2\"").arg(QString::fromLatin1(objAttr)).arg(nPort));
        objXml.replace(nStart, nEnd - nStart, strElement.toUtf8());
    };
    setPort(objServer, "LocalPortID");
    setPort(objClient, "DesPortID");
    return true;
}

} // namespace

class TstTlsProgram : public QObject
{
    Q_OBJECT

public:
    TstTlsProgram() { g_stSysPara.Language = 1; }

private slots:
    void secureDemoPollsWritesAndLogsItsHandshakes();
    void refusalsShowTheirReasonsInTheLogAndTheWindow_data();
    void refusalsShowTheirReasonsInTheLogAndTheWindow();

private:
    QJsonObject DeviceItem(const QString &strName)
    {
        return CWindowDriver::Item(m_objDriver.WaitFind(OfClass("CTreeCommon")), CWindowDriver::ItemText(strName));
    }

    CWindowDriver m_objDriver;
};

void TstTlsProgram::secureDemoPollsWritesAndLogsItsHandshakes()
{
    KORVANT_SKIP_WITHOUT_X_TOOLS();
    const quint16 nPort = peers::FreeTcpPort();
    const QString strCa = m_objDriver.FilePath("pki/ca.pem");
    bool bCertsMade = false;
    const auto fnMakeCerts = [&bCertsMade](const QString &strDir) {
        QString strError;
        bCertsMade = QDir(strDir).mkpath("pki")
                     && MakeTestCertificates(strDir + "/pki", "localhost", {"operator"}, strError);
    };
    // Both demo channels speak TLS with the files made; the slave's on a free port.
    const auto fnSecure = [&](QByteArray &objXml) {
        const QString strPki = QFileInfo(strCa).path();
        return SecureDemo(objXml, strPki, strPki, nPort);
    };
    QVERIFY2(m_objDriver.Start(fnSecure, fnMakeCerts), qPrintable(m_objDriver.Error()));
    QVERIFY(bCertsMade);
    CWindowDriver &objD = m_objDriver;

    // The frame log, opened first: it keeps only the latest lines of a busy
    // demo, and the handshakes are at its start. A line for each side, with
    // the peer, the role, the version and the cipher.
    QVERIFY(objD.PickMenuEntry("messageAction"));
    const auto fnHandshakes = [](const QJsonObject &objWidget) {
        const QString strText = objWidget.value("text").toString();
        return strText.contains("NET001(127.0.0.1:")
               && strText.contains("TLS handshake: CN=Korvant Test Client operator; role: operator; TLSv1.3; ")
               && strText.contains("NET002-TLS handshake: CN=localhost; role: (none); TLSv1.3; ");
    };
    const QJsonObject objLog = objD.WaitFind(Both(Named("frameLogView"), fnHandshakes));
    QVERIFY2(!objLog.isEmpty(), objD.ProgramLog().right(2000).constData());
    QVERIFY(objD.PickMenuEntry("messageAction"));
    QVERIFY(objD.WaitGone(Named("frameLog")));

    // The master polls the slave over TLS: its live value moves.
    objD.ClickAt(RectOf(DeviceItem(MASTER_DEVICE)).center());
    QTRY_VERIFY_WITH_TIMEOUT(!objD.PointValue(LIVE_POINT).isEmpty(), CWindowDriver::WAIT_MS);
    QVERIFY2(objD.PointMoves(LIVE_POINT), qPrintable(objD.PointValue(LIVE_POINT)));

    // A value written through the master: the operator's role may write.
    objD.ClickAt(RectOf(objD.PointCell(FIXED_POINT, COL_COMMAND)).center(), 2);
    QTest::qWait(300);
    objD.Key("ctrl+a");
    objD.Type("44.5");
    objD.Key("Return");
    QTRY_COMPARE_WITH_TIMEOUT(objD.PointCell(FIXED_POINT, COL_COMMAND).value("text").toString(), QString("44.5"),
                              CWindowDriver::WAIT_MS);
    objD.ClickAt(RectOf(objD.PointCell(FIXED_POINT, COL_WRITE)).center(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(objD.PointValue(FIXED_POINT), QString("44.500"), CWindowDriver::WAIT_MS);
    objD.ClickAt(RectOf(DeviceItem(SLAVE_DEVICE)).center());
    QTRY_COMPARE_WITH_TIMEOUT(objD.PointValue(FIXED_POINT), QString("44.500"), CWindowDriver::WAIT_MS);

    QVERIFY(objD.Stop());
}

void TstTlsProgram::refusalsShowTheirReasonsInTheLogAndTheWindow_data()
{
    QTest::addColumn<QString>("strCase");
    QTest::addColumn<int>("nLanguage");
    QTest::addColumn<QSize>("objScreen");
    QTest::newRow("TLS refusals, English, 1920 x 1080") << "tls" << 1 << QSize(1920, 1080);
    QTest::newRow("TLS refusals, Chinese, 1366 x 768") << "tls" << 0 << QSize(1366, 768);
    QTest::newRow("the slave's port taken, Chinese, 1920 x 1080") << "listen" << 0 << QSize(1920, 1080);
    QTest::newRow("the slave's port taken, English, 1366 x 768") << "listen" << 1 << QSize(1366, 768);
}

void TstTlsProgram::refusalsShowTheirReasonsInTheLogAndTheWindow()
{
    KORVANT_SKIP_WITHOUT_X_TOOLS();
    QFETCH(QString, strCase);
    QFETCH(int, nLanguage);
    QFETCH(QSize, objScreen);
    const bool bListen = strCase == "listen";
    // A program of its own for each case.
    CWindowDriver objD;
    CWindowDriver::DISPLAY_SETUP_S stDisplay;
    stDisplay.objScreen = objScreen;
    stDisplay.nLanguage = nLanguage;
    objD.SetUp(stDisplay);
    const QString strShot = QString("tls-refusals-%1-%2x%3-%4")
                                .arg(strCase)
                                .arg(objScreen.width())
                                .arg(objScreen.height())
                                .arg(nLanguage == 0 ? "zh" : "en");
    const quint16 nPort = peers::FreeTcpPort();
    // Holds the slave's port in the listen case.
    QTcpServer objTaken;
    if (bListen)
        QVERIFY(objTaken.listen(QHostAddress::Any, nPort));
    QString strPki;
    bool bCertsMade = false;
    const auto fnMakeCerts = [&](const QString &strDir) {
        QString strError;
        strPki = strDir + "/pki";
        bCertsMade = QDir(strDir).mkpath("pki") && QDir(strDir).mkpath("pki-other")
                     && MakeTestCertificates(strPki, "localhost", {"operator", "viewer"}, strError)
                     && MakeTestCertificates(strDir + "/pki-other", "localhost", {"operator"}, strError);
    };
    // The slave as a user sets it; the master trusts and shows another CA.
    const auto fnSecure = [&](QByteArray &objXml) {
        const QString strDir = QFileInfo(objD.FilePath("pki/ca.pem")).path();
        return SecureDemo(objXml, strDir, strDir + "-other", nPort);
    };
    QVERIFY2(objD.Start(fnSecure, fnMakeCerts), qPrintable(objD.Error()));
    QVERIFY(bCertsMade);
    const auto logText = [&] {
        const QStringList lstLogs = QDir(objD.FilePath("log_file")).entryList({"Korvant_Log_*.txt"}, QDir::Files);
        QFile objLog(objD.FilePath("log_file/" + lstLogs.value(0)));
        return objLog.open(QIODevice::ReadOnly) ? QString::fromUtf8(objLog.readAll()) : QString();
    };

    // The channel's reason in the device tree's tool tip, beside the warning icon.
    const QString strChannel = bListen ? "NET001" : "NET002";
    const QString strReason = bListen ? QString() : GetMsgTextIn(1866, nLanguage) + GetMsgTextIn(1868, nLanguage);
    const auto channelTip = [&] {
        const QJsonObject objTree = objD.WaitFind(OfClass("CTreeCommon"));
        for (const QJsonValue &objValue : objTree.value("items").toArray()) {
            const QJsonObject objItem = objValue.toObject();
            if (objItem.value("text").toString().contains(strChannel) && !objItem.value("text").toString().contains('-'))
                return objItem.value("tip").toString();
        }
        return QString();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(channelTip().contains('\n') && channelTip().contains(strReason),
                              qPrintable(channelTip()), CWindowDriver::WAIT_MS);
    const QString strWhy = channelTip().section('\n', 1);

    if (!bListen) {
        // Outside peers: a viewer reads and is refused its write; openssl
        // without a certificate, and with one of another CA, is refused.
        PeerProcess objViewer;
        QVERIFY(objViewer.start(peers::Python(),
                                {peers::Script("pymodbus_tls_client.py"), "--port", QString::number(nPort), "--ca",
                                 strPki + "/ca.pem", "--cert", strPki + "/client-viewer.pem", "--key",
                                 strPki + "/client-viewer.key", "--op", "read:0:1", "--op", "write:1:555"}));
        QVERIFY(objViewer.waitForEnd(20000));
        const QList<QByteArray> lstAnswers = objViewer.output().trimmed().split('\n');
        QCOMPARE(lstAnswers.size(), 2);
        // Read, not denied (the demo's slave may have no register there).
        QVERIFY2(lstAnswers.at(0).startsWith("OK") || lstAnswers.at(0) == "EXC 2", objViewer.output().constData());
        QCOMPARE(lstAnswers.at(1), QByteArray("EXC 1"));
        for (const QStringList &lstArgs : {QStringList{}, QStringList{"-cert", QFileInfo(strPki).path() + "/pki-other/client-operator.pem",
                                                                       "-key", QFileInfo(strPki).path() + "/pki-other/client-operator.key"}}) {
            PeerProcess objOpenssl;
            QVERIFY(objOpenssl.start("openssl", QStringList{"s_client", "-connect", QString("127.0.0.1:%1").arg(nPort),
                                                            "-CAfile", strPki + "/ca.pem"}
                                                    + lstArgs));
            QVERIFY(objOpenssl.waitForEnd(CWindowDriver::WAIT_MS));
        }
        // Each reason in words in the log, condensed per reason: the
        // master's failed check, and the slave's refusals.
        for (const QString &strLine : {QString("TLS Failure: NET002 127.0.0.1:%1 (unknown CA)").arg(nPort),
                                       QString("TLS Client Refused: NET001 127.0.0.1:"), QString("(no certificate)"),
                                       QString("(unknown CA)")}) {
            QTRY_VERIFY2_WITH_TIMEOUT(logText().contains(strLine), qPrintable(strLine + "\n" + logText().right(1500)),
                                      CWindowDriver::WAIT_MS);
        }
        QVERIFY(logText().contains(QRegularExpression("TLS Client Refused: NET001 127\\.0\\.0\\.1:\\d+ \\(no certificate\\)")));
        QVERIFY(logText().contains(QRegularExpression("TLS Client Refused: NET001 127\\.0\\.0\\.1:\\d+ \\(unknown CA\\)")));
    }
    // A viewer that stays connected, for the channel dialog's list.
    PeerProcess objStaying;
    if (!bListen)
        QVERIFY(objStaying.start("openssl", {"s_client", "-connect", QString("127.0.0.1:%1").arg(nPort), "-CAfile",
                                             strPki + "/ca.pem", "-cert", strPki + "/client-viewer.pem", "-key",
                                             strPki + "/client-viewer.key"}));

    // The channel manager says the same in the channel's state.
    QVERIFY(objD.PickMenuEntry("channelsAction"));
    QVERIFY(objD.Click(InWindow("CDlgLinkMgr", Both(OfClass("QToolButton"), WithText(GetMsgTextIn(562, nLanguage))))));
    const auto stateShown = [&] {
        for (const QJsonObject &objTable : objD.FindAll(InWindow("CDlgLinkMgr", OfClass("CKvTableWidget")))) {
            for (const QJsonValue &objValue : objTable.value("items").toArray()) {
                if (objValue.toObject().value("text").toString().endsWith(strWhy.section(": ", 1)))
                    return true;
            }
        }
        return false;
    };
    const auto shownTexts = [&] {
        QStringList lstTexts;
        for (const QJsonObject &objTable : objD.FindAll(InWindow("CDlgLinkMgr", OfClass("CKvTableWidget"))))
            for (const QJsonValue &objValue : objTable.value("items").toArray())
                lstTexts << objValue.toObject().value("text").toString();
        return lstTexts.join(" | ");
    };
    QTRY_VERIFY2_WITH_TIMEOUT(stateShown(), qPrintable(strWhy + "\n" + shownTexts()), CWindowDriver::WAIT_MS);
    objD.Shot(strShot + "-channels");

    // The slave's dialog: every row on the screen, and the viewer listed
    // with its role and certificate.
    int nSlaveRowY = -1;
    for (const QJsonObject &objTable : objD.FindAll(InWindow("CDlgLinkMgr", OfClass("CKvTableWidget")))) {
        const QJsonObject objName = CWindowDriver::Item(objTable, CWindowDriver::ItemText("NET001"));
        if (!objName.isEmpty())
            nSlaveRowY = RectOf(objName).center().y();
    }
    QJsonObject objEdit;
    for (const QJsonObject &objButton :
         objD.FindAll(InWindow("CDlgLinkMgr", Both(OfClass("CSDPushButton"), WithText(GetMsgTextIn(373, nLanguage)))))) {
        if (RectOf(objButton).top() <= nSlaveRowY && RectOf(objButton).bottom() >= nSlaveRowY)
            objEdit = objButton;
    }
    QVERIFY2(!objEdit.isEmpty(), "no Edit button in the slave's row");
    objD.ClickAt(RectOf(objEdit).center());
    const QJsonObject objPara = objD.WaitFind(OfClass("CDlgLinkParaSet"));
    QVERIFY(!objPara.isEmpty());
    const QRect objParaRect = RectOf(objPara);
    QVERIFY2(QRect(QPoint(0, 0), objScreen).contains(objParaRect), qPrintable(QString("%1 %2").arg(objParaRect.y()).arg(objParaRect.height())));
    QTest::qWait(300);
    objD.Shot(strShot + "-dialog");
    if (!bListen) {
        const auto viewerShown = [&] {
            const QJsonObject objList = objD.Find(InWindow("CDlgLinkParaSet", Named("connectedClients")));
            for (const QJsonValue &objValue : objList.value("items").toArray()) {
                const QString strItem = objValue.toObject().value("text").toString();
                // A long certificate name is cut short in the list, and whole in the tool tip.
                if (strItem.contains(GetMsgTextIn(1778, nLanguage).mid(1).trimmed() + " viewer\nCN="))
                    return objValue.toObject().value("tip").toString() == strItem;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(viewerShown(), CWindowDriver::WAIT_MS);
    }
    // The last row, "Clients without a role", shows without scrolling.
    const QJsonObject objTable = objD.Find(InWindow("CDlgLinkParaSet", OfClass("CKvTableWidget")));
    QVERIFY(!CWindowDriver::Item(objTable, CWindowDriver::ItemText(GetMsgTextIn(1747, nLanguage))).isEmpty());
    objD.CloseWhatIsOpen();
    QVERIFY(objD.Stop());
}

QTEST_MAIN(TstTlsProgram)
#include "tst_tlsprogram.moc"
