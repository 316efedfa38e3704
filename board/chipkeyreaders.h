#pragma once

// How chips read the texts of their extra parameters: unreadable numbers
// give 0, a switch is on only for the exact text "ON".

#include <QColor>
#include <QString>

double ReadParaNumber(const QString &strValue);
int ReadParaInt(const QString &strValue);
quint32 ReadParaUInt(const QString &strValue);
QColor ReadParaColor(const QString &strValue);
bool ReadParaSwitch(const QString &strValue);
// The debug line for a key the chip does not know.
void WarnInvalidExtroPara(const char *pszWhere, const QString &strKey, const QString &strValue);
