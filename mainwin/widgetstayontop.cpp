#include "mainwin/widgetstayontop.h"

#include <QWidget>

void SetWidgetStayOnTop(QWidget *pWidget, bool bOn)
{
    if (pWidget == nullptr)
        return;
    const bool bReshow = pWidget->parentWidget() == nullptr && pWidget->isVisible();
    // setWindowFlag hides a visible window; it is shown again below.
    pWidget->setWindowFlag(Qt::WindowStaysOnTopHint, bOn);
    if (bReshow)
        pWidget->show();
}
