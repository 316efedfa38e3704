#pragma once

// The rules of the simulation strategy editor, apart from its widgets: which
// rows a strategy shows and under which labels, how edited values are put
// right, which strategies a display type allows and how the example curve
// is sampled. The table's sixteen value texts are passed as a list.

#include "model/configrecords.h"

#include <QList>
#include <QStringList>

enum SIMUL_ROW_EN {
    SIMUL_ROW_STRATEGY = 0,
    SIMUL_ROW_COEF_A = 1,
    SIMUL_ROW_COEF_B = 2,
    SIMUL_ROW_COEF_C = 3,
    SIMUL_ROW_COEF_D = 4,
    SIMUL_ROW_COEF_E = 5,
    SIMUL_ROW_RESET = 6,
    SIMUL_ROW_REFRESH = 7,
    SIMUL_ROW_TIME_AXIS = 8,
    SIMUL_ROW_RANDOM_MAX = 9,
    SIMUL_ROW_RANDOM_MIN = 10,
    SIMUL_ROW_MAX = 11,
    SIMUL_ROW_MIN = 12,
    SIMUL_ROW_DATA_SET = 13,
    SIMUL_ROW_BIND_DEVICE = 14,
    SIMUL_ROW_BIND_DATA = 15,
    SIMUL_ROW_COUNT = 16
};

// Title message ids of the five coefficient rows of a strategy; 0 = none.
struct SIMUL_COEF_LABEL_S
{
    int nStrategy;
    int nLabels[5];
};

// The labels of rows 1 to 5 for the strategy (all 0 for an unknown one).
QList<int> GetSimulCoefLabels(int nStrategy);
// Whether the row is shown for the strategy.
bool IsSimulRowVisible(int nStrategy, int nRow);
// The strategies a data point of this display type may not use.
QList<int> GetDisabledStrategies(int nShowType);
// Whether the example curve can be drawn for this display type.
bool CanDrawSimulDemo(int nShowType);

// What a value cell takes when typed: any text, a number (decimal, with an
// optional sign, fraction and exponent) or an unsigned whole number.
enum SIMUL_CELL_EN { SIMUL_CELL_TEXT = 0, SIMUL_CELL_NUMBER, SIMUL_CELL_UNSIGNED };
// The kind of row nRow's value under the strategy: the limits, random zone,
// reset and refresh rows always hold numbers; the coefficients do where
// the strategy reads them as numbers (a fixed value or a square wave's two
// values may be texts).
SIMUL_CELL_EN GetSimulCellKind(int nStrategy, int nRow);
// The pattern a typed text of that kind must match (what typing may pass
// through on the way is left to the validator that uses it).
QString GetSimulCellPattern(SIMUL_CELL_EN enKind);
// Whether a finished text is a value of that kind (a number must be finite).
bool IsSimulCellText(SIMUL_CELL_EN enKind, const QString &strText);

// Puts the sixteen value texts right after the row nRow was edited under
// the strategy; returns whether any text changed.
bool CorrectSimulRows(int nStrategy, int nRow, QStringList &objTexts);

// The time between two of the 1000 example points for a period in ms.
qint64 GetSimulDemoStep(qint64 nPeriodMs);
// The y range around the values: lo - m .. hi + m with m an eighth of the span.
void GetSimulDemoRange(double dLow, double dHigh, double &dFrom, double &dTo);

// The data set row: the texts joined by one blank, "--" for none; read back
// split at blanks. The lone "--" is the empty set's mark, not a value the
// preset strategy should serve.
QString FormatSimulDataSet(const QStringList &objValues);
QStringList ParseSimulDataSet(const QString &strText);
// Locale-independent number; text that is not a number counts as 0.
double SimulTextToDouble(const QString &strText);
