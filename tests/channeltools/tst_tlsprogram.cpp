// The real korvant on an X display of its own with the demo profile made
// secure: its slave channel a Modbus/TCP Security server and its master
// channel a TLS client polling it, with test certificates the program made
// for the user. The master's live value moves, a value written through the
// master reaches the slave, and the frame log shows a line for each side of
// the handshake. Skipped without the X tools.

#include "support/windowdriver/windowdriver.h"

#include "app/syspara.h"
#include "comm/tlstestcerts.h"
#include "support/peerprocess.h"

#include <QDeadlineTimer>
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
constexpr int DEMO_SLAVE_PORT = 5020;

} // namespace

class TstTlsProgram : public QObject
{
    Q_OBJECT

public:
    TstTlsProgram() { g_stSysPara.Language = 1; }

private slots:
    void secureDemoPollsWritesAndLogsItsHandshakes();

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
        const QByteArray objServer = R"x(Name="NET001" Remarks="Demo slave (TCP server)")x";
        const QByteArray objClient = R"x(Name="NET002" Remarks="Demo master (TCP client)")x";
        if (objXml.count(objServer) != 1 || objXml.count(objClient) != 1)
            return false;
        const QString strPki = QFileInfo(strCa).path();
        const QByteArray objCommon = QString(R"( Tls="1" TlsCA="%1/ca.pem")").arg(strPki).toUtf8();
        objXml.replace(objServer, objServer + objCommon
                                      + QString(R"( TlsCert="%1/server.pem" TlsKey="%1/server.key" TlsRoles="operator=rw")")
                                            .arg(strPki)
                                            .toUtf8());
        objXml.replace(objClient, objClient + objCommon
                                      + QString(R"( TlsCert="%1/client-operator.pem" TlsKey="%1/client-operator.key")")
                                            .arg(strPki)
                                            .toUtf8());
        const QByteArray objOldPort = QByteArray::number(DEMO_SLAVE_PORT);
        objXml.replace(R"(LocalPortID=")" + objOldPort + '"', R"(LocalPortID=")" + QByteArray::number(nPort) + '"');
        objXml.replace(R"(DesPortID=")" + objOldPort + '"', R"(DesPortID=")" + QByteArray::number(nPort) + '"');
        return true;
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

QTEST_MAIN(TstTlsProgram)
#include "tst_tlsprogram.moc"
