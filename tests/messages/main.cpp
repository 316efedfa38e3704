#include <QApplication>

// Each test class of this area runs in turn inside one application object.
int RunMsgTableTest(int argc, char *argv[]);
int RunMsgBoxTest(int argc, char *argv[]);
int RunEnumLabelTest(int argc, char *argv[]);
int RunSnackbarTest(int argc, char *argv[]);

int main(int argc, char *argv[])
{
    QApplication objApp(argc, argv);
    int nStatus = 0;
    for (auto pRun : {RunMsgTableTest, RunMsgBoxTest, RunEnumLabelTest, RunSnackbarTest})
        nStatus |= pRun(argc, argv);
    return nStatus;
}
