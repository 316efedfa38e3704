#pragma once

// Where a window opens: pure geometry, no widget.

#include <QPoint>
#include <QRect>
#include <QSize>

// The top-left corner that centres a window of objWindow over objOwner (the
// frame of the window it belongs to), moved as little as needed to lie on
// objScreen (the screen's available area); a window larger than the screen
// keeps its top-left corner on it.
QPoint WindowPosOver(const QRect &objOwner, const QSize &objWindow, const QRect &objScreen);
