#pragma once

// One slice of the ring chart.

#include <QColor>
#include <QPainterPath>
#include <QString>

struct RingData
{
    int offset = 0;     // pop-out distance in chart units; 1 or more marks the legend line
    double value = 0;   // the slice's share
    QColor color;
    QString name;
    QPainterPath path;  // the slice's area in widget pixels, from the last paint
};
