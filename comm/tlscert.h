#pragma once

// What a TLS channel reads from a certificate: its subject as text, the
// Modbus Role extension of Modbus/TCP Security (a UTF8String under
// MODBUS_ROLE_OID) and the SHA-256 fingerprint a client may pin a server's
// certificate to.

#include <QByteArray>
#include <QString>

typedef struct x509_st X509;

// The Modbus Role extension.
constexpr const char *MODBUS_ROLE_OID = "1.3.6.1.4.1.50316.802.1";
// Texts of a peer's certificate shown in the frame log are cut to this many
// characters: they come from outside.
constexpr int TLS_PEER_TEXT_MAX = 256;

// The subject in RFC 2253 form ("CN=meter-7,O=Plant"), cut to TLS_PEER_TEXT_MAX.
QString TlsSubjectText(X509 *pCert);
// How a certificate carries the Modbus Role extension. Only one,
// non-critical extension whose whole value is one UTF8String names a role;
// every other form is refused, never read as "no role".
enum TLS_ROLE_FORM_EN {
    TLS_ROLE_NONE = 0,      // no role extension
    TLS_ROLE_ONE,
    TLS_ROLE_TWICE,         // more than one role extension
    TLS_ROLE_CRITICAL,      // marked critical
    TLS_ROLE_TRAILING,      // bytes after the string
    TLS_ROLE_NOT_UTF8,      // a value that is no UTF8String
};
TLS_ROLE_FORM_EN TlsRoleFormOf(X509 *pCert, QString &strRole);
// The role the certificate carries; false unless its form is TLS_ROLE_ONE.
bool TlsRoleOf(X509 *pCert, QString &strRole);
// A peer's text as the frame log and the window show it: control
// characters (C0, DEL, C1) as \xHH, so a role cannot break or fake a line.
QString TlsShownText(const QString &strText);
// SHA-256 of the certificate's DER form.
QByteArray TlsFingerprint(X509 *pCert);

// A pin as a user types or copies it: 64 hex digits, with or without colons
// or blanks between them, in either case. False when it is no SHA-256
// fingerprint; an empty (or "--") text is no pin and gives true with objPin empty.
bool ParseTlsPin(const QString &strText, QByteArray &objPin);
// "ab:cd:…": the form a pin is shown and stored in.
QString TlsPinText(const QByteArray &objPin);
