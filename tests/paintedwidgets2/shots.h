#pragma once

// Screenshots of a painted widget in the "painted" area, enabled and
// disabled, and a pixel probe for checks of what a paint really drew.

#include <QColor>
#include <QImage>
#include <QString>

class QWidget;

// Saves <name> (enabled) and <name>-disabled in the current language.
void ShootEnabledAndDisabled(QWidget *pWidget, const QString &strName);

// The widget drawn into an image of its own size.
QImage RenderWidget(QWidget *pWidget);

// True when the colours differ by at most nTolerance in every channel.
bool ColorNear(const QColor &objA, const QColor &objB, int nTolerance = 3);
