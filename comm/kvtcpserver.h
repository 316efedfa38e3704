#pragma once

// A listening socket that hands every accepted connection on as a bare
// descriptor, so the TCP server manager decides which port takes it.

#include <QTcpServer>

class CKvTCPServer : public QTcpServer
{
    Q_OBJECT

public:
    using QTcpServer::QTcpServer;

signals:
    void siNewConnect(qintptr socketDescriptor);

protected:
    void incomingConnection(qintptr socketDescriptor) override;
};
