/*
 * Pages through one table with a query per page. select() counts the matching records, derives the
 * page total and binds the first page; after that the navigation methods move m_nPageCurrent and
 * m_nStartIndex together and have bindData run the query built by getPageSql. The queries share
 * m_strWhereSql and m_objWhereValues, which execQuery binds, so the count, the page, the summaries
 * and the export cover the same records. The setters for connection, table, columns, order and
 * clause query nothing themselves, so call them before select().
 */
#include "widgets/dbpage.h"

#include "widgets/dbpagesql.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

DbPage::DbPage(QObject *pParent) : QObject(pParent), m_pModel(new DbPageModel(this)), m_strWhereSql(g_pszWhereAll)
{
}

DbPage::~DbPage()
{
    // The page's query must be gone before its connection is removed.
    if (m_pView && m_pView->model() == m_pModel)
        m_pView->setModel(nullptr);
    // The model is a child object, deleted only after this body has run, so its query has to be
    // released by hand here.
    m_pModel->clear();
    QSqlDatabase::removeDatabase(m_strConnName);
}

QSqlDatabase DbPage::database() const
{
    // Passing true opens the connection on first use; setConnName only registers it.
    return QSqlDatabase::database(m_strConnName, true);
}

QString DbPage::quoteIdentifier(const QString &strName, bool bTable) const
{
    // Passing false keeps quoting from opening the database, as only the driver is needed.
    const QSqlDatabase objDb = QSqlDatabase::database(m_strConnName, false);
    if (objDb.isValid() && objDb.driver() != nullptr)
        return objDb.driver()->escapeIdentifier(strName, bTable ? QSqlDriver::TableName : QSqlDriver::FieldName);
    // No driver to ask: the standard form, which every database here reads.
    QString strQuoted = strName;
    // An embedded quote is doubled so that it cannot end the name early: a"b becomes "a""b".
    strQuoted.replace('"', QLatin1String("\"\""));
    return '"' + strQuoted + '"';
}

QString DbPage::quotedTable() const
{
    return quoteIdentifier(m_strTableName, true);
}

// Prepares, binds and runs one query. The values go in by position, so m_objWhereValues must hold
// exactly one value for each "?" in the clause, in the same order. The forward-only mode has to be
// set before the query runs.
bool DbPage::execQuery(QSqlQuery &objQuery, const QString &strSql, bool bForwardOnly) const
{
    // The view's model needs to move back and forth; one-pass reads need not.
    objQuery.setForwardOnly(bForwardOnly);
    if (!objQuery.prepare(strSql))
        return false;
    for (const QVariant &objValue : m_objWhereValues)
        objQuery.addBindValue(objValue);
    return objQuery.exec();
}

// An empty text, which getPageSql gives for a type without a page query, empties the model instead
// of running anything. After a failed query the model holds no rows, so the view does not go on
// showing the previous page.
void DbPage::bindData(const QString &sql)
{
    if (sql.isEmpty()) {
        m_pModel->clear();
    } else {
        QSqlQuery objQuery(database());
        if (!execQuery(objQuery, sql, false))
            qDebug() << "Page query failed:" << objQuery.lastError().text();
        m_pModel->setQuery(objQuery);
    }
    // Set on every binding because clear() detaches the model from the view.
    if (m_pView)
        m_pView->setModel(m_pModel);
    // Headers can only be set on columns that exist, hence after the query and for no more names
    // than it has columns; further columns keep the database's names.
    const int nNamed = qMin(m_pModel->columnCount(), m_objColumnNames.size());
    for (int i = 0; i < nNamed; ++i)
        m_pModel->setHeaderData(i, Qt::Horizontal, m_objColumnNames.at(i));
    // Reported after every binding, also when the records fill exactly one
    // page, so the navigation bar always knows the page count.
    emit receivePage(quint32(m_nPageCurrent), quint32(m_nPageTotal), quint32(m_nRecordsTotal),
                     quint32(m_nRecordsPerpage));
}

// Names are quoted here, at each call, so the setters can store them plain; the where clause goes
// in as it stands and must already be quoted.
QString DbPage::getPageSql()
{
    const IdentifierQuote fnQuote = [this](const QString &strName) { return quoteIdentifier(strName); };
    return PageSql(m_nDbType, QuoteColumnList(m_strSelectColumn, fnQuote), quotedTable(), m_strWhereSql,
                   QuoteOrderList(m_strOrderSql, fnQuote), m_nStartIndex, m_nRecordsPerpage);
}

void DbPage::countPages()
{
    // Rounds up: with 30 per page, 60 records give 89 / 30 = 2 pages and 61 give 90 / 30 = 3. No
    // records give 0 pages.
    m_nPageTotal = m_nRecordsTotal <= 0 ? 0 : (m_nRecordsTotal + m_nRecordsPerpage - 1) / m_nRecordsPerpage;
}

// Uses a count supplied by a signal instead of running GetTblRows, and binds again at the current
// start index. A count tagged with another table's name is ignored.
void DbPage::receiveCount(const QString &tag, int count, int msec)
{
    if (tag != m_strTableName)
        return;
    m_nRecordsTotal = count;
    countPages();
    bindData(getPageSql());
}

void DbPage::setControl(QTableView *tableView)
{
    m_pView = tableView;
    if (m_pView)
        m_pView->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void DbPage::setConnName(const QString &connName, const QString &dbName)
{
    m_strConnName = connName;
    m_strDbName = dbName;
    // A connection already registered under this name is reused as it is; dbName is then stored
    // but not applied to it.
    if (!QSqlDatabase::contains(connName)) {
        QSqlDatabase objDb = QSqlDatabase::addDatabase("QSQLITE", connName);
        objDb.setDatabaseName(dbName);
        qDebug() << "addDatabase: " + dbName;
    }
}

// The type selects the paging syntax only; it does not change the connection's driver.
void DbPage::setDbType(const QString &dbType)
{
    m_nDbType = DbPageTypeFromName(dbType);
}

void DbPage::setDbType(int dbType)
{
    m_nDbType = dbType;
}

void DbPage::setTableName(const QString &tableName)
{
    m_strTableName = tableName;
}

void DbPage::setSelectColumn(const QString &selectColumn)
{
    m_strSelectColumn = selectColumn;
}

void DbPage::setOrderSql(const QString &orderSql)
{
    m_strOrderSql = orderSql;
}

void DbPage::setWhereSql(const QString &whereSql, const QVariantList &whereValues)
{
    // Clause and values are replaced together: a call without values drops the old ones, which
    // would otherwise be bound to the new clause.
    m_strWhereSql = whereSql;
    m_objWhereValues = whereValues;
}

// Columns and values must match in number and order. The names are quoted at once, so set the
// connection first for its driver to do it.
void DbPage::setWhereEquals(const QStringList &columns, const QVariantList &values, const QString &strJoin)
{
    QStringList objQuoted;
    for (const QString &strColumn : columns)
        objQuoted << quoteIdentifier(strColumn);
    setWhereSql(WhereSqlFor(objQuoted, "==", strJoin), values);
}

// Also 0 when the query fails, so a caller cannot tell that from an empty result.
int DbPage::GetTblRows()
{
    QSqlQuery objQuery(database());
    if (!execQuery(objQuery, CountSql(quotedTable(), m_strWhereSql)) || !objQuery.next())
        return 0;
    return objQuery.value(0).toInt();
}

QString DbPage::aggregate(const QString &strFunction, const QString &strColumn)
{
    QSqlQuery objQuery(database());
    if (!execQuery(objQuery, AggregateSql(strFunction, quoteIdentifier(strColumn), quotedTable(), m_strWhereSql))) {
        qDebug() << objQuery.lastError().text();
        return "NA";
    }
    // No row, or no matching record (the database answers NULL): no figure.
    if (!objQuery.next() || objQuery.value(0).isNull())
        return "NA";
    // Averages are cut to 9 significant digits; max and min keep the text form the database value
    // converts to.
    if (strFunction == QLatin1String("avg"))
        return QString("%1").arg(objQuery.value(0).toDouble(), 0, 'g', 9);
    return objQuery.value(0).toString();
}

QString DbPage::GetMaxValue(const QString &strColumnName)
{
    return aggregate("max", strColumnName);
}

QString DbPage::GetMinValue(const QString &strColumnName)
{
    return aggregate("min", strColumnName);
}

QString DbPage::GetAvrValue(const QString &strColumnName)
{
    return aggregate("avg", strColumnName);
}

void DbPage::GetDataContent(const QString &strColumnNames, QList<QStringList> &strContent)
{
    GetDataContent(strColumnNames, m_strTableName, strContent);
}

// Reads a table that may differ from the page's own, but with the page's where clause, so that
// table needs the clause's columns. Rows are appended in whatever order the database returns them;
// on failure strContent stays as it was.
void DbPage::GetDataContent(const QString &strColumnNames, const QString &strSheetName, QList<QStringList> &strContent)
{
    const IdentifierQuote fnQuote = [this](const QString &strName) { return quoteIdentifier(strName); };
    QSqlQuery objQuery(database());
    if (!execQuery(objQuery, ContentSql(QuoteColumnList(strColumnNames, fnQuote), quoteIdentifier(strSheetName, true),
                                        m_strWhereSql))) {
        qDebug() << objQuery.lastError().text();
        return;
    }
    // Taken from the result, since "*" does not tell how many columns come back.
    const int nColumns = objQuery.record().count();
    while (objQuery.next()) {
        QStringList objCells;
        objCells.reserve(nColumns);
        for (int i = 0; i < nColumns; ++i)
            objCells << objQuery.value(i).toString();
        strContent << objCells;
    }
}

void DbPage::setRecordsPerpage(int recordsPerpage)
{
    // The lower limit keeps countPages from dividing by zero. The page total and start index are
    // not recalculated here, so follow a change with select().
    m_nRecordsPerpage = qMax(1, recordsPerpage);
}

void DbPage::setColumnNames(const QStringList &columnNames)
{
    m_objColumnNames = columnNames;
}

void DbPage::setAllCenter(bool allCenter)
{
    m_pModel->setAllCenter(allCenter);
}

void DbPage::setAlignCenterColumn(const QList<int> &alignCenterColumn)
{
    m_pModel->setAlignCenterColumn(alignCenterColumn);
}

void DbPage::setAlignRightColumn(const QList<int> &alignRightColumn)
{
    m_pModel->setAlignRightColumn(alignRightColumn);
}

// Only detaches the view; the model keeps its rows and the next binding attaches it again.
void DbPage::clear()
{
    if (m_pView)
        m_pView->setModel(nullptr);
}

// With no matching records the state is page 1 of 0, and the guards of all navigation methods then
// refuse to move.
void DbPage::select()
{
    m_nStartIndex = 0;
    m_nPageCurrent = 1;
    m_nPageTotal = 1;
    m_nRecordsTotal = GetTblRows();
    countPages();
    bindData(getPageSql());
}

void DbPage::selectPage(int page)
{
    if (page < 1 || page > m_nPageTotal || page == m_nPageCurrent)
        return;
    m_nPageCurrent = page;
    // The index counts records from 0: page 3 with 30 per page starts at 60.
    m_nStartIndex = (page - 1) * m_nRecordsPerpage;
    bindData(getPageSql());
}

void DbPage::first()
{
    if (m_nPageTotal <= 1 || m_nPageCurrent == 1)
        return;
    m_nStartIndex = 0;
    m_nPageCurrent = 1;
    bindData(getPageSql());
}

void DbPage::previous()
{
    if (m_nPageCurrent <= 1)
        return;
    --m_nPageCurrent;
    // Stepping by one page size keeps the index equal to (page - 1) * size, as selectPage computes
    // it.
    m_nStartIndex -= m_nRecordsPerpage;
    bindData(getPageSql());
}

void DbPage::next()
{
    if (m_nPageCurrent >= m_nPageTotal)
        return;
    ++m_nPageCurrent;
    m_nStartIndex += m_nRecordsPerpage;
    bindData(getPageSql());
}

void DbPage::last()
{
    if (m_nPageTotal <= 1 || m_nPageCurrent == m_nPageTotal)
        return;
    m_nPageCurrent = m_nPageTotal;
    m_nStartIndex = (m_nPageTotal - 1) * m_nRecordsPerpage;
    bindData(getPageSql());
}
