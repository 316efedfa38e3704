/*
 * Builds the paged view's SQL by joining text, with no database access. The list functions split a
 * comma-separated setting and pass each name through the caller's quoting function; the results
 * then go into the page, count, aggregate and content queries. Nothing is quoted at that last
 * stage, so names must arrive ready.
 */
#include "widgets/dbpagesql.h"

const char *const g_pszWhereAll = "WHERE 1=1";

int DbPageTypeFromName(const QString &strName)
{
    static const struct { const char *pszName; int nType; } s_astTypes[] = {
        {"SQLITE", DB_PAGE_SQLITE},         {"MYSQL", DB_PAGE_MYSQL},
        {"POSTGRESQL", DB_PAGE_POSTGRESQL}, {"SQLSERVER", DB_PAGE_SQLSERVER},
        {"KINGBASE", DB_PAGE_KINGBASE},
    };
    const QString strUpper = strName.toUpper();
    for (const auto &stType : s_astTypes) {
        if (strUpper == QLatin1String(stType.pszName))
            return stType.nType;
    }
    return DB_PAGE_OTHER;
}

QString QuoteColumnList(const QString &strColumns, const IdentifierQuote &fnQuote)
{
    QStringList objNames;
    for (const QString &strPart : strColumns.split(',', Qt::KeepEmptyParts)) {
        const QString strName = strPart.trimmed();
        // A quoted "*" would be read as a column name.
        objNames << (strName == QLatin1String("*") ? strName : fnQuote(strName));
    }
    return objNames.join(',');
}

QString QuoteOrderList(const QString &strOrder, const IdentifierQuote &fnQuote)
{
    QStringList objItems;
    for (const QString &strPart : strOrder.split(',', Qt::KeepEmptyParts)) {
        QString strName = strPart.trimmed();
        QString strDirection;
        const int nBlank = strName.lastIndexOf(' ');
        const QString strLast = strName.mid(nBlank + 1);
        // The last word counts as a direction only if a name precedes it, so a column called
        // "desc" is still quoted as a name. "name desc, id" becomes "name" desc,"id" with a driver
        // that uses double quotes.
        if (nBlank > 0 && (strLast.compare("asc", Qt::CaseInsensitive) == 0
                           || strLast.compare("desc", Qt::CaseInsensitive) == 0)) {
            strDirection = ' ' + strLast;
            strName = strName.left(nBlank).trimmed();
        }
        objItems << fnQuote(strName) + strDirection;
    }
    return objItems.join(',');
}

QString WhereSqlFor(const QStringList &objQuotedColumns, const QString &strOp, const QString &strJoin)
{
    if (objQuotedColumns.isEmpty())
        return g_pszWhereAll;
    QStringList objTerms;
    // One placeholder per column, in column order: a and b with "==" and "OR" give "WHERE a == ?
    // OR b == ?".
    for (const QString &strColumn : objQuotedColumns)
        objTerms << strColumn + ' ' + strOp + " ?";
    return "WHERE " + objTerms.join(' ' + strJoin + ' ');
}

QString PageSql(int nDbType, const QString &strColumns, const QString &strTable, const QString &strWhere,
                const QString &strOrder, int nStart, int nCount)
{
    const QString strBase = "select " + strColumns + " from " + strTable + ' ' + strWhere + " order by " + strOrder;
    const QString strStart = QString::number(nStart);
    const QString strCount = QString::number(nCount);
    // For start 60 and count 30 the forms are "limit 30 offset 60", "offset 60 rows fetch next 30
    // rows only" and "limit 60,30"; note that the last puts the start first.
    switch (nDbType) {
    case DB_PAGE_POSTGRESQL:
    case DB_PAGE_KINGBASE:
        return strBase + " limit " + strCount + " offset " + strStart + ';';
    case DB_PAGE_SQLSERVER:
        return strBase + " offset " + strStart + " rows fetch next " + strCount + " rows only";
    case DB_PAGE_NONE:
        // The empty text makes DbPage::bindData clear its model.
        return QString();
    default:
        return strBase + " limit " + strStart + ',' + strCount + ';';
    }
}

QString CountSql(const QString &strTable, const QString &strWhere)
{
    return "select count(*) from " + strTable + ' ' + strWhere;
}

QString AggregateSql(const QString &strFunction, const QString &strColumn, const QString &strTable,
                     const QString &strWhere)
{
    // The cast makes text columns compare as numbers; as text, "9" would rank above "10".
    return "select " + strFunction + "(cast(" + strColumn + " as float)) from " + strTable + ' ' + strWhere;
}

QString ContentSql(const QString &strColumns, const QString &strTable, const QString &strWhere)
{
    return "select " + strColumns + " from " + strTable + ' ' + strWhere;
}
