#pragma once

// Where a window opens: the geometry as pure functions, and the one step
// that applies it to a window of its own.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The top-left corner that centres a window of objWindow over objOwner (the
// frame of the window it belongs to), moved as little as needed to lie on
// objScreen (the screen's available area); a window larger than the screen
// keeps its top-left corner on it.
QPoint WindowPosOver(const QRect &objOwner, const QSize &objWindow, const QRect &objScreen);

// The size a window opens at: its wish (the size hint, or what it was
// resized to), no smaller than its minimum and no larger than the screen's
// available area, which wins.
QSize WindowSizeOn(const QSize &objWish, const QSize &objMinimum, const QRect &objScreen);

// Gives a window of its own that was never placed its size on the owner's
// screen and centres it over the owner's window, whole on that screen. Qt
// would open it at the screen's corner, or cap its size at two thirds of
// the screen.
void PlaceWindowOver(QWidget *pWindow, const QWidget *pOwner);

// Shows a window of its own in front: the first time over its owner, whole
// on the owner's screen (PlaceWindowOver), later where the user left it; a
// minimised one comes back at its size, a maximised one stays so. Escape
// closes it, as it closes a dialog.
void ShowWindowOver(QWidget *pWindow, const QWidget *pOwner);
