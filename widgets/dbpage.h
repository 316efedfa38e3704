#pragma once

// Shows one database table page by page in a table view: counts the records
// that match the where clause, queries the current page in the paging syntax
// of the database type and reports the page state to a navigation bar. It
// also answers whole-table queries for summaries and exports.
//
// Table and column names are quoted by the connection's driver; the values a
// where clause compares with are bound to its "?" placeholders, so neither
// can change what a query does.

#include "widgets/dbpagemodel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

class QSqlDatabase;
class QSqlQuery;
class QTableView;

class DbPage : public QObject
{
    Q_OBJECT

public:
    explicit DbPage(QObject *pParent = nullptr);
    ~DbPage() override;

    int startIndex() const { return m_nStartIndex; }
    int pageCurrent() const { return m_nPageCurrent; }
    int pageTotal() const { return m_nPageTotal; }
    int recordsTotal() const { return m_nRecordsTotal; }
    int recordsPerpage() const { return m_nRecordsPerpage; }
    QString whereSql() const { return m_strWhereSql; }
    DbPageModel *model() const { return m_pModel; }

    // A table or column name as the connection's driver quotes it.
    QString quoteIdentifier(const QString &strName, bool bTable = false) const;

signals:
    void receivePage(quint32 pageCurrent, quint32 pageTotal, quint32 recordsTotal, quint32 recordsPerpage);

public slots:
    void bindData(const QString &sql);
    QString getPageSql();
    void receiveCount(const QString &tag, int count, int msec);
    void setControl(QTableView *tableView);
    void setConnName(const QString &connName, const QString &dbName);
    void setDbType(const QString &dbType);
    void setDbType(int dbType);
    void setTableName(const QString &tableName);
    void setSelectColumn(const QString &selectColumn);
    void setOrderSql(const QString &orderSql);
    // The whole clause with its WHERE keyword; each "?" in it takes the next
    // of whereValues.
    void setWhereSql(const QString &whereSql, const QVariantList &whereValues = QVariantList());
    // A clause comparing each column with its value by "==", joined by strJoin.
    void setWhereEquals(const QStringList &columns, const QVariantList &values, const QString &strJoin = "OR");
    int GetTblRows();
    QString GetMaxValue(const QString &strColumnName);
    QString GetMinValue(const QString &strColumnName);
    QString GetAvrValue(const QString &strColumnName);
    // Every matching record (all pages) appended as the list of its values as
    // text; a value holding any text stays one cell.
    void GetDataContent(const QString &strColumnNames, QList<QStringList> &strContent);
    void GetDataContent(const QString &strColumnNames, const QString &strSheetName, QList<QStringList> &strContent);
    // At least 1: a smaller size becomes 1.
    void setRecordsPerpage(int recordsPerpage);
    void setColumnNames(const QStringList &columnNames);
    void setAllCenter(bool allCenter);
    void setAlignCenterColumn(const QList<int> &alignCenterColumn);
    void setAlignRightColumn(const QList<int> &alignRightColumn);
    void clear();
    void select();
    void selectPage(int page);
    void first();
    void previous();
    void next();
    void last();

private:
    QSqlDatabase database() const;
    bool execQuery(QSqlQuery &objQuery, const QString &strSql, bool bForwardOnly = true) const;
    QString aggregate(const QString &strFunction, const QString &strColumn);
    QString quotedTable() const;
    void countPages();

    int m_nStartIndex = 0;
    DbPageModel *m_pModel;
    QPointer<QTableView> m_pView;
    QString m_strDbName;
    QString m_strConnName = "qt_sql_default_connection";
    int m_nDbType = 1;
    int m_nPageCurrent = 0;
    int m_nPageTotal = 0;
    int m_nRecordsTotal = 0;
    int m_nRecordsPerpage = 30;
    QString m_strTableName = "LogInfo";
    QString m_strSelectColumn = "*";
    QString m_strOrderSql = "rowid asc";
    QString m_strWhereSql;
    QVariantList m_objWhereValues;
    QStringList m_objColumnNames;
};
