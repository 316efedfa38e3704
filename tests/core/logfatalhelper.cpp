// Writes one debug line through the log handler, then a fatal message.
// Arguments: the application directory of the log, the swlog value.
#include "app/loghandler.h"
#include "app/syspara.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication objApp(argc, argv);
    if (argc < 3)
        return 2;
    SetLogAppDir(QString::fromLocal8Bit(argv[1]));
    g_stSysPara.swlog = QByteArray(argv[2]).toUInt();
    qInstallMessageHandler(LogMessageHandler);
    qDebug("before the fatal message");
    qFatal("fatal message");
    return 0;
}
