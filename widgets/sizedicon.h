#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

// An icon drawn from its image file (SVG or bitmap) once, at the size a
// view shows it. A view painting a vector icon asks its engine for the
// pixmap each time, and the engine draws the file again whenever its
// rendering has aged out of the shared pixmap cache, as it does in a
// window that stays quiet for a while: a row changing its state then
// costs the parsing and drawing of the file. fPixelRatio is the screen's
// device pixel ratio: the icon holds the file drawn at the plain size and at
// that ratio's size, each as sharp as the file drawn there. Painting it
// leaves the shared pixmap cache alone.
QIcon SizedIcon(const QString &strPath, const QSize &objSize, qreal fPixelRatio);
