/*
 * Turns parameter texts into typed values through Qt's conversions, without telling the caller
 * about a failure.
 */
#include "board/chipkeyreaders.h"

#include <QDebug>

double ReadParaNumber(const QString &strValue)
{
    return strValue.toDouble();
}

int ReadParaInt(const QString &strValue)
{
    // Whole numbers only: "3.5" gives 0.
    return strValue.toInt();
}

quint32 ReadParaUInt(const QString &strValue)
{
    // A negative text such as "-1" gives 0.
    return strValue.toUInt();
}

QColor ReadParaColor(const QString &strValue)
{
    // An unknown colour text gives an invalid QColor.
    return QColor(strValue);
}

bool ReadParaSwitch(const QString &strValue)
{
    return strValue == QLatin1String("ON");
}

void WarnInvalidExtroPara(const char *pszWhere, const QString &strKey, const QString &strValue)
{
    qDebug() << "Invalid Extro Para:" << pszWhere << strKey << strValue;
}
