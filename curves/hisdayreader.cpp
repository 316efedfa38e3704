/*
 * Reads a day file through the SQLite C API. The constructor opens the file, and each reading
 * method prepares its own statement on that one handle and finalises it before returning.
 * DataColumns supplies the names that ReadRows selects. ReadRows steps through the table and hands
 * each row to a callback without storing the rows, so a time text the caller wants to keep must be
 * copied or parsed inside the callback.
 */
#include "curves/hisdayreader.h"

#include "curves/hisdayfile.h"
#include "curves/hisviewrules.h"
#include "services/hisdatanames.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace {

// The recorder writes today's file meanwhile: a reader waits only briefly.
constexpr int BUSY_WAIT_MS = 200;

// A prepared statement, finalised when it goes out of scope.
class CStatement
{
public:
    CStatement(sqlite3 *pDb, const QString &strSql)
    {
        const QByteArray objSql = strSql.toUtf8();
        // A missing table already fails a SELECT here, so a null Get() is how RowCount and
        // ReadRows notice it.
        if (sqlite3_prepare_v2(pDb, objSql.constData(), objSql.size(), &m_pStmt, nullptr) != SQLITE_OK)
            m_pStmt = nullptr;
    }
    ~CStatement() { sqlite3_finalize(m_pStmt); }
    CStatement(const CStatement &) = delete;
    CStatement &operator=(const CStatement &) = delete;

    sqlite3_stmt *Get() const { return m_pStmt; }

private:
    sqlite3_stmt *m_pStmt = nullptr;
};

// A value of the given type as the Qt driver hands it over and
// QString::toDouble reads it.
double ColumnValue(sqlite3_stmt *pStmt, int nColumn, int nType)
{
    switch (nType) {
    case SQLITE_INTEGER:
        return double(sqlite3_column_int64(pStmt, nColumn));
    case SQLITE_FLOAT:
        return sqlite3_column_double(pStmt, nColumn);
    default: {
        // Text first, then its length: sqlite3_column_text may convert the value, and
        // sqlite3_column_bytes then gives the size of the converted text.
        const auto *pText = reinterpret_cast<const char *>(sqlite3_column_text(pStmt, nColumn));
        return HisValueFromText(pText, sqlite3_column_bytes(pStmt, nColumn));
    }
    }
}

} // namespace

CHisDayReader::CHisDayReader(const QDate &objDay)
{
    const QString strPath = GetHisDataDbPath(objDay);
    if (!QFileInfo::exists(strPath))
        return;
    if (sqlite3_open_v2(QFile::encodeName(strPath).constData(), &m_pDb, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr)
        != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must be closed; the
        // null then makes IsOpen false.
        sqlite3_close(m_pDb);
        m_pDb = nullptr;
        return;
    }
    sqlite3_busy_timeout(m_pDb, BUSY_WAIT_MS);
}

CHisDayReader::~CHisDayReader()
{
    sqlite3_close(m_pDb);
}

QStringList CHisDayReader::DataColumns(quint32 nDeviceID) const
{
    QStringList lstColumns;
    if (m_pDb == nullptr || nDeviceID == 0)
        return lstColumns;
    const CStatement objStmt(m_pDb,
                             QStringLiteral("PRAGMA table_info(%1)").arg(QuotedHisName(GetHisDataTblName(nDeviceID))));
    if (objStmt.Get() == nullptr)
        return lstColumns;
    while (sqlite3_step(objStmt.Get()) == SQLITE_ROW) {
        const QString strName =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(objStmt.Get(), 1)));
        if (HisDataColDataID(strName) != 0)
            lstColumns.append(strName);
    }
    return lstColumns;
}

qint64 CHisDayReader::RowCount(quint32 nDeviceID) const
{
    if (m_pDb == nullptr || nDeviceID == 0)
        return 0;
    const CStatement objStmt(m_pDb,
                             QStringLiteral("SELECT count(*) FROM %1").arg(QuotedHisName(GetHisDataTblName(nDeviceID))));
    if (objStmt.Get() == nullptr || sqlite3_step(objStmt.Get()) != SQLITE_ROW)
        return 0;
    return qMax<qint64>(0, sqlite3_column_int64(objStmt.Get(), 0));
}

bool CHisDayReader::ReadRows(quint32 nDeviceID, const QStringList &lstColumns,
                             const std::function<bool(const HIS_DAY_ROW_S &)> &fnRow) const
{
    if (m_pDb == nullptr || nDeviceID == 0)
        return false;
    // The time comes first, so lstColumns[i] is result column i + 1: D_3 and D_7 give SELECT
    // dtime,"D_3","D_7" with the values in columns 1 and 2.
    QStringList lstSelect{QStringLiteral("dtime")};
    for (const QString &strColumn : lstColumns)
        lstSelect.append(QuotedHisName(strColumn));
    const CStatement objStmt(m_pDb, QStringLiteral("SELECT %1 FROM %2")
                                        .arg(lstSelect.join(QLatin1Char(',')),
                                             QuotedHisName(GetHisDataTblName(nDeviceID))));
    if (objStmt.Get() == nullptr)
        return false;
    sqlite3_stmt *pStmt = objStmt.Get();
    const int nColumns = lstColumns.size();
    HIS_DAY_ROW_S stRow;
    stRow.vecValues.resize(size_t(nColumns));
    stRow.vecNull.resize(size_t(nColumns));
    int nResult = SQLITE_ROW;
    while ((nResult = sqlite3_step(pStmt)) == SQLITE_ROW) {
        stRow.pTime = reinterpret_cast<const char *>(sqlite3_column_text(pStmt, 0));
        stRow.nTimeLen = sqlite3_column_bytes(pStmt, 0);
        for (int i = 0; i < nColumns; ++i) {
            // The type is asked before the value is read, as a conversion would leave it
            // undefined.
            const int nType = sqlite3_column_type(pStmt, i + 1);
            stRow.vecNull[size_t(i)] = nType == SQLITE_NULL ? 1 : 0;
            stRow.vecValues[size_t(i)] = nType == SQLITE_NULL ? 0.0 : ColumnValue(pStmt, i + 1, nType);
        }
        if (!fnRow(stRow))
            return false;
    }
    // A busy or read error also ends the loop, perhaps after rows were handed over; ReadDay drops
    // the points it gathered when it gets false.
    return nResult == SQLITE_DONE;
}
