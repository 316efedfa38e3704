#include <QCoreApplication>

// Each test class of this area runs in turn inside one application object.
int RunUtilityTest(int argc, char *argv[]);
int RunLogHandlerTest(int argc, char *argv[]);
int RunSysParaTest(int argc, char *argv[]);
int RunCondensedLogTest(int argc, char *argv[]);
int RunSleepingTickTest(int argc, char *argv[]);

int main(int argc, char *argv[])
{
    QCoreApplication objApp(argc, argv);
    int nStatus = 0;
    for (auto pRun : {RunUtilityTest, RunLogHandlerTest, RunSysParaTest, RunCondensedLogTest, RunSleepingTickTest})
        nStatus |= pRun(argc, argv);
    return nStatus;
}
