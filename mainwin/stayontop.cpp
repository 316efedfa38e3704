/*
 * Touches the flag only when it differs, so repeating the current state causes no hide and show.
 */
#include "mainwin/stayontop.h"

#include <QWidget>

void SetWidgetStayOnTop(QWidget *pWidget, bool bOn)
{
    if (pWidget == nullptr || pWidget->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == bOn)
        return;
    const bool bWasVisible = pWidget->isVisible();
    pWidget->setWindowFlag(Qt::WindowStaysOnTopHint, bOn);
    if (bWasVisible && !pWidget->isVisible())
        pWidget->show();
}
