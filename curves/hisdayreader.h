#pragma once

// Reads one day's history file straight through SQLite rather than a Qt
// connection: a curve over days reads millions of values, and a text made
// for each of them costs more than reading it. The file is opened
// read-only for the life of the reader, which one thread uses at a time.

#include <QDate>
#include <QStringList>

#include <functional>
#include <vector>

struct sqlite3;

// One row as the reader hands it over: the time text (not terminated) and
// the value of each column asked for, a NULL being 0 with its flag set.
struct HIS_DAY_ROW_S
{
    const char *pTime = nullptr;
    int nTimeLen = 0;
    std::vector<double> vecValues;
    std::vector<char> vecNull;
};

class CHisDayReader
{
public:
    explicit CHisDayReader(const QDate &objDay);
    ~CHisDayReader();
    CHisDayReader(const CHisDayReader &) = delete;
    CHisDayReader &operator=(const CHisDayReader &) = delete;

    // False when the day has no file or it cannot be read as a database.
    bool IsOpen() const { return m_pDb != nullptr; }

    // The "D_<n>" columns of the device's table in table order; empty
    // without the table.
    QStringList DataColumns(quint32 nDeviceID) const;
    // The number of rows of the device's table, counted from the table's
    // pages without reading the rows' values; 0 without the table.
    qint64 RowCount(quint32 nDeviceID) const;
    // Every row of the device's table in table order with the time and the
    // columns named (names from DataColumns), until fnRow returns false;
    // false when the query fails or fnRow stopped it.
    bool ReadRows(quint32 nDeviceID, const QStringList &lstColumns,
                  const std::function<bool(const HIS_DAY_ROW_S &)> &fnRow) const;

private:
    sqlite3 *m_pDb = nullptr;
};
