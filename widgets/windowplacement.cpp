/*
 * Sizes a window, centres it over its owner and brings it to the front. ShowWindowOver calls
 * PlaceWindowOver only while the window has never been moved, so a position chosen later is kept.
 * PlaceWindowOver sets the size before the position, because WindowPosOver centres by the final
 * size.
 */
#include "widgets/windowplacement.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

namespace {

// nStart moved into [nLow, nHigh - nLength], the low end winning when the
// length does not fit.
int KeepInside(int nStart, int nLength, int nLow, int nHigh)
{
    // On a range of 0 to 1920, a length of 800 starting at 1500 moves to 1120; a length of 2000
    // gives -80, which the low end raises to 0.
    return std::max(nLow, std::min(nStart, nHigh - nLength));
}

const char CLOSE_ON_ESCAPE[] = "closeOnEscape";

// Without a window manager a window of its own has no close control: it
// closes on Escape, as a dialog does (a dialog has that already).
void CloseOnEscape(QWidget *pWindow)
{
    // The named shortcut is looked for first because ShowWindowOver comes here at each showing,
    // and two shortcuts on one key would be ambiguous and stop closing the window.
    if (qobject_cast<QDialog *>(pWindow) != nullptr
        || pWindow->findChild<QShortcut *>(CLOSE_ON_ESCAPE, Qt::FindDirectChildrenOnly) != nullptr)
        return;
    auto *pShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), pWindow, pWindow, &QWidget::close);
    pShortcut->setObjectName(CLOSE_ON_ESCAPE);
}

} // namespace

QPoint WindowPosOver(const QRect &objOwner, const QSize &objWindow, const QRect &objScreen)
{
    const QPoint objCentre = objOwner.center();
    // An owner 400 wide at x 100 has its centre at 299; a window 200 wide takes off 99 and starts
    // at 200, with 100 pixels free on both sides.
    const int nX = objCentre.x() - (objWindow.width() - 1) / 2;
    const int nY = objCentre.y() - (objWindow.height() - 1) / 2;
    if (!objScreen.isValid())
        return QPoint(nX, nY);
    // QRect's right and bottom are the last pixels inside, so one is added to get the end that
    // KeepInside expects.
    return QPoint(KeepInside(nX, objWindow.width(), objScreen.left(), objScreen.right() + 1),
                  KeepInside(nY, objWindow.height(), objScreen.top(), objScreen.bottom() + 1));
}

QSize WindowSizeOn(const QSize &objWish, const QSize &objMinimum, const QRect &objScreen)
{
    QSize objSize = objWish.expandedTo(objMinimum);
    if (objScreen.isValid())
        objSize = objSize.boundedTo(objScreen.size());
    return objSize;
}

void PlaceWindowOver(QWidget *pWindow, const QWidget *pOwner)
{
    if (pWindow == nullptr)
        return;
    const QWidget *pOwnerWindow = pOwner != nullptr ? pOwner->window() : nullptr;
    const QScreen *pScreen = pOwnerWindow != nullptr ? pOwnerWindow->screen() : QGuiApplication::primaryScreen();
    // With no screen the rectangle is invalid, and both geometry functions then skip their screen
    // limits.
    const QRect objScreen = pScreen != nullptr ? pScreen->availableGeometry() : QRect();
    // Until a window is resized explicitly its size says nothing about its content, so the size
    // hint is used.
    const QSize objWish = pWindow->testAttribute(Qt::WA_Resized) ? pWindow->size() : pWindow->sizeHint();
    pWindow->resize(WindowSizeOn(objWish, pWindow->minimumSizeHint().expandedTo(pWindow->minimumSize()), objScreen));
    const QRect objOwner = pOwnerWindow != nullptr ? pOwnerWindow->frameGeometry() : objScreen;
    // Moving also sets WA_Moved, which keeps ShowWindowOver from placing the window again.
    pWindow->move(WindowPosOver(objOwner, pWindow->size(), objScreen));
}

void ShowWindowOver(QWidget *pWindow, const QWidget *pOwner)
{
    if (pWindow == nullptr)
        return;
    if (!pWindow->testAttribute(Qt::WA_Moved))
        PlaceWindowOver(pWindow, pOwner);
    CloseOnEscape(pWindow);
    // A plain show would leave a minimised window minimised; for others it keeps the state, such
    // as maximised.
    if (pWindow->isMinimized())
        pWindow->showNormal();
    else
        pWindow->show();
    pWindow->raise();
    pWindow->activateWindow();
}
