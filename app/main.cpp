#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication objApp(argc, argv);
    return objApp.exec();
}
