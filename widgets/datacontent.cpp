#include "widgets/datacontent.h"

namespace {

// -1, 0 or 1 as the two values order; the typed forms read unreadable text as 0.
int CompareTyped(const QString &value, const QString &target, const QString &strType)
{
    if (strType == "int") {
        const qlonglong nA = value.toLongLong();
        const qlonglong nB = target.toLongLong();
        return nA < nB ? -1 : (nA > nB ? 1 : 0);
    }
    if (strType == "float") {
        const float fA = value.toFloat();
        const float fB = target.toFloat();
        return fA < fB ? -1 : (fA > fB ? 1 : 0);
    }
    if (strType == "double") {
        const double fA = value.toDouble();
        const double fB = target.toDouble();
        return fA < fB ? -1 : (fA > fB ? 1 : 0);
    }
    // QByteArray orders byte by byte as unsigned values, a prefix first.
    const QByteArray objA = value.toUtf8();
    const QByteArray objB = target.toUtf8();
    return objA < objB ? -1 : (objA > objB ? 1 : 0);
}

} // namespace

bool CompareValue(const QString &value, const QString &opSpec, const QString &target)
{
    const QStringList objParts = opSpec.split('|', Qt::KeepEmptyParts, Qt::CaseSensitive);
    QString strOp = opSpec;
    QString strType;
    if (objParts.size() == 2) {
        strOp = objParts.at(0);
        strType = objParts.at(1);
    }
    if (strOp == "contains")
        return value.contains(target, Qt::CaseSensitive);

    static const QStringList s_objOperators = {"==", "!=", ">", ">=", "<", "<="};
    if (!s_objOperators.contains(strOp))
        return false;
    const int nOrder = CompareTyped(value, target, strType);
    if (strOp == "==")
        return nOrder == 0;
    if (strOp == "!=")
        return nOrder != 0;
    if (strOp == ">")
        return nOrder > 0;
    if (strOp == ">=")
        return nOrder >= 0;
    if (strOp == "<")
        return nOrder < 0;
    return nOrder <= 0;
}

bool HasJobRows(const DATA_CONTENT_S &stJob)
{
    return !stJob.rows.isEmpty() || !stJob.content.isEmpty();
}

bool IsGroupedContent(const QStringList &subTitle1, const QStringList &subTitle2)
{
    return !subTitle1.isEmpty() && !subTitle2.isEmpty() && subTitle1.size() == subTitle2.size();
}

QStringList RowCells(const QString &strRow, const QString &strSeparator, int nColumns)
{
    QStringList objCells = strRow.split(strSeparator, Qt::KeepEmptyParts);
    while (objCells.size() < nColumns)
        objCells << QString();
    return objCells;
}

bool IsRowHighlighted(const DATA_CONTENT_S &stJob, const QStringList &objCells)
{
    if (stJob.checkColumn < 0)
        return false;
    const QString strCell = stJob.checkColumn < objCells.size() ? objCells.at(stJob.checkColumn) : QString();
    return CompareValue(strCell, stJob.checkType, stJob.checkValue);
}
