#pragma once

// Drawing steps the round painted dials share. Apart from the background,
// they draw in the logical 200-unit square of dialgeometry.h, centred on
// the origin.

#include <QColor>

class QFont;
class QPainter;
class QRect;
class QWidget;

// Fills the widget's rect with the background colour; a transparent
// background draws nothing.
void DrawDialBackground(QPainter *pPainter, const QRect &objRect, const QColor &objBgColor);

// Moves the origin to the widget's centre and scales the logical 200-unit
// square to fit it.
void CentreDialSquare(QPainter *pPainter, const QWidget *pWidget);

// The major labels of a scale: minimum to maximum in nMajor steps with
// nPrecision decimals, each centred on the circle of radius fRadius.
struct DIAL_LABELS_S
{
    int nStartAngle;
    int nEndAngle;
    double fMin;
    double fMax;
    int nMajor;
    int nPrecision;
    double fRadius;
};
void DrawDialLabels(QPainter *pPainter, const QFont &objFont, const QColor &objColor, const DIAL_LABELS_S &stLabels);

// A kite-shaped pointer hanging from the origin, fLength units long,
// rotated by fAngle degrees (DialPointerAngle).
void DrawDialPointer(QPainter *pPainter, const QColor &objColor, double fAngle, double fLength);
