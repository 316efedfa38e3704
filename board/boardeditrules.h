#pragma once

// The value rules of the chip parameter panel and the page manager: clamps
// of typed values, refresh period in seconds against board ticks, and
// colour texts. Pure functions, no widget.

#include "board/extroparas.h"

#include <QColor>
#include <QString>

// Standard rows of the panel: left, top, width, height, refresh period.
enum CHIP_STD_ROW_EN { CHIP_STD_ROW_X = 0, CHIP_STD_ROW_Y, CHIP_STD_ROW_W, CHIP_STD_ROW_H, CHIP_STD_ROW_INTVL,
                       CHIP_STD_ROW_NUM };

// The typed text of a standard row after its clamp: place values as
// integers not below 0 (a text that is no number reads 0), a period below
// 0.1 s (or no number) becomes "1.0", any other period stays as typed.
QString ClampChipStdText(int nRow, const QString &strText);

// Refresh period text in seconds to board ticks of 100 ms (at least 1; the
// fraction of a tick dropped).
int RefreshSecondsToTicks(const QString &strSeconds);
// Board ticks to the seconds text with one decimal ("1.0" for 10).
QString TicksToSecondsText(int nTicks);

// A typed parameter value lowered to its maximum and raised to its minimum
// where the row gives them; integers compare as integers, the rest as reals.
QString ClampExtroParaText(const CHIP_EXTRO_PARA_S &stPara, const QString &strText);

constexpr int PAGE_MIN_WIDTH = 100;
constexpr int PAGE_MAX_WIDTH = 60000;
constexpr int PAGE_MIN_HEIGHT = 100;
constexpr int PAGE_MAX_HEIGHT = 50000;
int ClampPageWidth(int nWidth);
int ClampPageHeight(int nHeight);
// A cleared page name becomes "Page".
QString PageNameOrDefault(const QString &strName);

// A stored colour text as a colour; objDefault for a text that is no colour.
QColor ColorFromText(const QString &strText, const QColor &objDefault);
// The #AARRGGBB form, upper case, that pages and chips store.
QString ColorToText(const QColor &objColor);
