#include "mainwin/wtmainwidget.h"

#include "app/syspara.h"
#include "app/utility.h"

CWTMainWidget::CWTMainWidget(QWidget *pParent) : QWidget(pParent)
{
    setWindowTitle(GetAppTitle());
}

void CWTMainWidget::slRunModeChanged()
{
    if (g_stSysPara.RunMode == 1)
        showFullScreen();
    else
        showMaximized();
}
