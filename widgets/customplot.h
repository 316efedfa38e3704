#pragma once

// The one way in to QCustomPlot's header: two of its templates loop with
// Qt's foreach keyword, which this project switches off (QT_NO_FOREACH), so
// the keyword is lent to it as a plain range loop for the include only.

#ifndef foreach
#define foreach(variable, container) for (variable : qAsConst(container))
#include <qcustomplot.h>
#undef foreach
#else
#include <qcustomplot.h>
#endif
