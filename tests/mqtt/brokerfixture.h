/*
 * Runs a mosquitto broker as a child process for one test and drives mosquitto's command line
 * clients against it. Start() puts the configuration, and a password file when a user is given,
 * into the fixture's temporary folder, then launches the broker and waits for its port to answer.
 * Subscribe() and Publish() connect to the port Start() picked, so Start() has to succeed first.
 * Port and folder last as long as the object, so Stop() followed by Start() brings a broker back
 * at the same address.
 */
#pragma once

// A mosquitto broker of the test's own on a free loopback port, with or
// without a password file, and the mosquitto_sub / mosquitto_pub clients.

#include "support/peerprocess.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class BrokerFixture
{
public:
    // Starts the broker; false with the reason in error() on failure.
    bool Start(const QString &strUser = QString(), const QString &strPassword = QString())
    {
        if (!m_objDir.isValid())
            return Fail(QStringLiteral("no temporary folder"));
        // Picked on the first call alone; a restart must reuse the port because links under test
        // have it stored.
        if (m_nPort == 0)
            m_nPort = peers::FreeTcpPort();
        QString strConf = QStringLiteral("listener %1 127.0.0.1\n").arg(m_nPort);
        if (strUser.isEmpty()) {
            strConf += QStringLiteral("allow_anonymous true\n");
        } else {
            const QString strPwFile = m_objDir.filePath(QStringLiteral("passwd"));
            QFile::remove(strPwFile);
            QProcess objPasswd;
            objPasswd.start(QStringLiteral("mosquitto_passwd"), {QStringLiteral("-c"), QStringLiteral("-b"), strPwFile, strUser, strPassword});
            // waitForFinished() is also false when the program could not be started at all.
            if (!objPasswd.waitForFinished(10000) || objPasswd.exitCode() != 0)
                return Fail(QStringLiteral("mosquitto_passwd failed"));
            // A broker started as root reads its files as the mosquitto user.
            const auto nReadable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                | QFileDevice::ReadOther;
            // QTemporaryDir gives access to the owner only, and another user needs the execute
            // bits to reach files inside the folder.
            QFile::setPermissions(m_objDir.path(), nReadable | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                       | QFileDevice::ExeOther);
            QFile::setPermissions(strPwFile, nReadable);
            strConf += QStringLiteral("allow_anonymous false\npassword_file %1\n").arg(strPwFile);
        }
        const QString strConfFile = m_objDir.filePath(QStringLiteral("broker.conf"));
        QFile objConf(strConfFile);
        if (!objConf.open(QIODevice::WriteOnly) || objConf.write(strConf.toUtf8()) < 0)
            return Fail(QStringLiteral("cannot write the broker configuration"));
        // Closing flushes the text before the broker opens the file by name.
        objConf.close();
        const quint16 nPort = m_nPort;
        if (!m_objBroker.start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), strConfFile},
                               [nPort] { return peers::WaitForTcpPort(nPort, 100); }, 10000))
            return Fail(m_objBroker.lastError());
        return true;
    }
    void Stop() { m_objBroker.stop(); }
    quint16 Port() const { return m_nPort; }
    // Set through Fail(), so by Start() only; Subscribe() and Publish() return false without a
    // reason here.
    QString Error() const { return m_strError; }

    // Starts mosquitto_sub on the topic, printing "topic payload" lines.
    bool Subscribe(PeerProcess &objSub, const QString &strTopic, const QStringList &lstExtra = {})
    {
        QStringList lstArgs{QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                            QString::number(m_nPort), QStringLiteral("-t"), strTopic};
        // Options such as -v, which puts the topic before each payload, come from the caller.
        lstArgs += lstExtra;
        if (!objSub.start(QStringLiteral("mosquitto_sub"), lstArgs))
            return false;
        // The subscription is in place once the broker has had a moment.
        QTest::qWait(300);
        // A client that gave up during the wait, say on a refused login, counts as a failure.
        return objSub.isRunning();
    }

    // Sends the payload through a file, as zipped bytes may hold zeros that a command line
    // argument cannot carry. Waiting for the client to finish matters, since the next call
    // overwrites the same file.
    bool Publish(const QString &strTopic, const QByteArray &baPayload, bool bRetain = false)
    {
        const QString strFile = m_objDir.filePath(QStringLiteral("payload"));
        QFile objFile(strFile);
        if (!objFile.open(QIODevice::WriteOnly) || objFile.write(baPayload) != baPayload.size())
            return false;
        objFile.close();
        QStringList lstArgs{QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                            QString::number(m_nPort), QStringLiteral("-t"), strTopic, QStringLiteral("-f"), strFile};
        if (bRetain)
            lstArgs << QStringLiteral("-r");
        QProcess objPub;
        objPub.start(QStringLiteral("mosquitto_pub"), lstArgs);
        return objPub.waitForFinished(10000) && objPub.exitCode() == 0;
    }

    QString Path(const QString &strName) const { return m_objDir.filePath(strName); }

private:
    bool Fail(const QString &strWhy)
    {
        m_strError = strWhy;
        return false;
    }

    // Declared before the broker and so destroyed after it: the files outlast the broker object.
    QTemporaryDir m_objDir;
    PeerProcess m_objBroker;
    // 0 until the first Start().
    quint16 m_nPort = 0;
    QString m_strError;
};
