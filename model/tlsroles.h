#pragma once

// The role table of a TLS server channel: for each role a client's
// certificate may carry (its Modbus Role extension), what the client may
// do. A client without a role, or with a role the table does not name, gets
// the channel's access for clients without a role (read only unless the
// user chose otherwise).
//
// In the channel record and the profile the table is one text: entries
// "role=r" (read only) or "role=rw" (read and write) joined by ";", a role
// name with "%", "=" or ";" in it percent-encoded.

#include <QByteArray>
#include <QList>
#include <QString>

enum TLS_ACCESS_EN : quint16 {
    TLS_ACCESS_READ = 0,
    TLS_ACCESS_READ_WRITE = 1,
};

struct TLS_ROLE_S
{
    QString strRole;
    TLS_ACCESS_EN enAccess = TLS_ACCESS_READ;
};

// Entries that are not "name=r" or "name=rw", and later entries of a role
// already listed, are left out.
QList<TLS_ROLE_S> ParseTlsRoles(const QString &strText);
QString TlsRolesText(const QList<TLS_ROLE_S> &lstRoles);

// What a client may do: the access of its role in the table, else nNoRole.
TLS_ACCESS_EN TlsAccessOf(const QList<TLS_ROLE_S> &lstRoles, bool bHasRole, const QString &strRole,
                          quint16 nNoRole);

// Whether a client whose access is read only may send a request: the reads
// of bits and registers (1 to 4), the server id (17) and the device
// identification (43 with MEI type 14). Every other function, diagnostics,
// file and FIFO reads and user codes included, is refused before it reaches
// a device or is forwarded, so a code nobody listed falls on the safe side.
// objData: the request's data after its function code.
bool TlsReadOnlyAllows(quint8 nFuncCode, const QByteArray &objData);
