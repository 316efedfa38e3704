#include "devcfg/regmapexport.h"

#include "app/csvtext.h"
#include "devcfg/regmapcolumns.h"
#include "devcfg/regmapnotation.h"

#include <algorithm>

namespace {

const QChar MAP_SEPARATOR = QLatin1Char(',');
const QLatin1String MAP_LINE_END("\r\n");

QString MapHostTypeText(const DEVICE_DATA_PARA_S &stData)
{
    return stData.ShowType == SHOW_TYPE_STRING ? QStringLiteral("string") : MapTypeText(stData);
}

QString MapCellText(int nColumn, int nDeviceType, quint16 nAddrUIMode, const DEVICE_DATA_PARA_S &stData)
{
    switch (nColumn) {
    case RMC_NAME:
        return stData.Name;
    case RMC_AREA:
        return MapAreaText(stData.BLOCK);
    case RMC_ADDRESS:
        return MapAddressText(nAddrUIMode, stData.Addr);
    case RMC_TYPE:
        return nDeviceType == DEV_TYPE_HOST ? MapHostTypeText(stData) : MapTypeText(stData);
    case RMC_QUANTITY:
        return QString::number(stData.Size);
    case RMC_BIT_OFFSET:
        return QString::number(stData.BitOffset);
    case RMC_BIT_COUNT:
        return QString::number(stData.BitNum);
    case RMC_BYTE_ORDER:
        return MapByteOrderText(stData);
    case RMC_SCALE:
        return MapNumberText(stData.Gain);
    case RMC_OFFSET:
        return MapNumberText(stData.Offset);
    case RMC_UNIT:
        return stData.Unit;
    case RMC_DECIMALS:
        return QString::number(stData.PointNum);
    case RMC_DISPLAY:
        return MapDisplayText(stData.ShowType);
    case RMC_ENUMS:
        return MapEnumsText(stData.ENUMS);
    case RMC_ACCESS:
        return MapAccessText(stData);
    case RMC_INITIAL:
        if (nDeviceType == DEV_TYPE_HOST)
            return stData.CmdValue;
        return stData.VALUE.Stategy == SIMUL_FIXED ? stData.VALUE.Coef_a : QString();
    case RMC_STRATEGY:
        return MapStrategyText(stData.VALUE.Stategy);
    case RMC_RANGE:
        return stData.Range;
    case RMC_LEARNT:
        return stData.Learnt != 0 ? QStringLiteral("yes") : QString();
    default:
        return QString();
    }
}

} // namespace

QString RegMapExportText(int nDeviceType, quint16 nAddrUIMode, const QList<DEVICE_DATA_PARA_S> &lstPoints)
{
    // The learnt mark only where a slave holds learnt points.
    const bool bLearnt = nDeviceType == DEV_TYPE_MB_SLAVE
                         && std::any_of(lstPoints.cbegin(), lstPoints.cend(),
                                        [](const DEVICE_DATA_PARA_S &stData) { return stData.Learnt != 0; });
    const QList<int> lstColumns = RegMapDeviceColumns(nDeviceType, bLearnt);
    QStringList lstFields;
    for (int nColumn : lstColumns)
        lstFields << RegMapColumnTitle(nColumn);
    QString strText = CsvJoinFields(lstFields, MAP_SEPARATOR) + MAP_LINE_END;
    for (const DEVICE_DATA_PARA_S &stData : lstPoints) {
        lstFields.clear();
        for (int nColumn : lstColumns)
            lstFields << MapCellText(nColumn, nDeviceType, nAddrUIMode, stData);
        strText += CsvJoinFields(lstFields, MAP_SEPARATOR) + MAP_LINE_END;
    }
    return strText;
}

QByteArray RegMapFileBytes(const QString &strText)
{
    return QByteArray("\xEF\xBB\xBF") + strText.toUtf8();
}
