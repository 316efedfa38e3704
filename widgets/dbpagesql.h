#pragma once

// The SQL texts of the paged database view. Identifiers reach these
// functions already quoted (by the connection's driver); values never do:
// a where clause carries "?" placeholders whose values are bound apart.

#include <QString>
#include <QStringList>

#include <functional>

// Paging syntax of a database type.
enum DB_PAGE_TYPE_EN {
    DB_PAGE_OTHER = 0,       // limit form
    DB_PAGE_SQLITE = 1,      // limit form
    DB_PAGE_MYSQL = 2,       // limit form
    DB_PAGE_POSTGRESQL = 3,  // limit-offset form
    DB_PAGE_SQLSERVER = 4,   // offset-fetch form
    DB_PAGE_NONE = 5,        // no page query
    DB_PAGE_KINGBASE = 6,    // limit-offset form
};

// The where clause that matches every record.
extern const char *const g_pszWhereAll;

// The type for a name ("SQLITE", "MYSQL", ...), compared upper-cased; any
// other name gives DB_PAGE_OTHER.
int DbPageTypeFromName(const QString &strName);

using IdentifierQuote = std::function<QString(const QString &)>;

// A comma-separated column list with each name quoted; "*" stays.
QString QuoteColumnList(const QString &strColumns, const IdentifierQuote &fnQuote);
// An order list ("name [asc|desc], ...") with each name quoted.
QString QuoteOrderList(const QString &strOrder, const IdentifierQuote &fnQuote);

// "WHERE c1 <op> ? <join> c2 <op> ? ..." over quoted columns; the
// match-all clause for no columns.
QString WhereSqlFor(const QStringList &objQuotedColumns, const QString &strOp, const QString &strJoin);

// The query of one page: nStart records skipped, nCount shown.
QString PageSql(int nDbType, const QString &strColumns, const QString &strTable, const QString &strWhere,
                const QString &strOrder, int nStart, int nCount);
QString CountSql(const QString &strTable, const QString &strWhere);
// strFunction is avg, max or min; the column is read as a float.
QString AggregateSql(const QString &strFunction, const QString &strColumn, const QString &strTable,
                     const QString &strWhere);
QString ContentSql(const QString &strColumns, const QString &strTable, const QString &strWhere);
