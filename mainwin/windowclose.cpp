/*
 * Asks the application's top-level windows to close, one by one through QWidget::close, then looks
 * once more at what is still visible to decide the result.
 */
#include "mainwin/windowclose.h"

#include <QApplication>
#include <QSet>
#include <QWidget>

namespace {

bool IsOpenWindow(const QWidget *pWidget, const QWidget *pKeep)
{
    return pWidget != pKeep && pWidget->isVisible() && pWidget->windowType() != Qt::Desktop;
}

} // namespace

bool CloseTopLevelWindowsBut(const QWidget *pKeep, QWidget *pFirst)
{
    // A close may open or delete other windows, so the list is taken anew
    // after each one; each window is asked once.
    QSet<const QWidget *> objAsked;
    if (pFirst != nullptr && IsOpenWindow(pFirst, pKeep)) {
        objAsked.insert(pFirst);
        if (!pFirst->close())
            return false;
    }
    for (;;) {
        QWidget *pNext = nullptr;
        const QWidgetList objWindows = QApplication::topLevelWidgets();
        for (QWidget *pWidget : objWindows) {
            if (IsOpenWindow(pWidget, pKeep) && !objAsked.contains(pWidget)) {
                pNext = pWidget;
                break;
            }
        }
        if (pNext == nullptr)
            break;
        // Marked before the close, so a window that accepts yet stays visible is not picked again
        // and the loop comes to an end.
        objAsked.insert(pNext);
        if (!pNext->close())
            return false;
    }
    // An accepted close does not prove the window is gone, and closing one may show another that
    // was already asked, so only this last look counts.
    const QWidgetList objWindows = QApplication::topLevelWidgets();
    for (const QWidget *pWidget : objWindows) {
        if (IsOpenWindow(pWidget, pKeep))
            return false;
    }
    return true;
}
