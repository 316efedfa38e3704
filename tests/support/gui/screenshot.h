#pragma once

// Saves a picture of a widget as
// <build>/screenshots/<area>/<name>-<zh|en>.png, the language being the one
// the message table uses now. Returns the file path, empty on failure.
// The widget is shown (offscreen in tests) and laid out first.

#include <QString>

class QWidget;

QString SaveScreenshot(QWidget *pWidget, const QString &strArea, const QString &strName);
