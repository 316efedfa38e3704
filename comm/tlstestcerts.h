#pragma once

// Certificates for a first try of Modbus/TCP Security without a PKI: a CA,
// a server certificate and client certificates carrying a chosen role,
// made with the library's API and written as PEM files. Keys are P-256
// elliptic-curve keys; the CA's key is not kept, so nothing more can be
// signed with it later.

#include <QByteArray>
#include <QString>
#include <QStringList>

// One certificate to make.
struct TLS_CERT_REQ_S
{
    QString strCommonName;
    bool bCA = false;
    bool bServer = false;          // server authentication, else client authentication
    bool bWithRole = false;        // carries the Modbus Role extension
    QString strRole;
    QStringList lstHostNames;      // server: names and addresses it answers to
    qint64 nValidFromSecs = -3600; // from now
    qint64 nValidForSecs = 0;      // 0: TLS_TEST_CERT_DAYS
};

// A certificate and its private key, both PEM.
struct TLS_CERT_PAIR_S
{
    QByteArray objCertPem;
    QByteArray objKeyPem;
};

constexpr int TLS_TEST_CERT_DAYS = 825;

// Makes a key and a certificate for it, signed by pIssuer (self-signed when
// null). False, with the reason, when the library fails.
bool MakeTlsCertificate(const TLS_CERT_REQ_S &stReq, const TLS_CERT_PAIR_S *pIssuer, TLS_CERT_PAIR_S &stMade,
                        QString &strError);

// The files MakeTestCertificates writes for the roles, by name: ca.pem,
// server.pem, server.key, then client-<role>.pem and .key per role (a
// client without a role when the list is empty).
QStringList TestCertificateFiles(const QStringList &lstRoles);
// The file name part of a role: characters other than letters, digits,
// "-" and "_" become "_".
QString RoleFileName(const QString &strRole);
// Writes the files into strFolder (keys readable by the user only), the
// server certificate for strServerName and 127.0.0.1. False, with the
// reason, when a certificate cannot be made or a file not written.
bool MakeTestCertificates(const QString &strFolder, const QString &strServerName, const QStringList &lstRoles,
                          QString &strError);
