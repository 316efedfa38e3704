/*
 * Emits the accepted descriptor without creating a QTcpSocket, leaving nextPendingConnection()
 * empty.
 */
#include "comm/kvtcpserver.h"

void CKvTCPServer::incomingConnection(qintptr socketDescriptor)
{
    emit siNewConnect(socketDescriptor);
}
