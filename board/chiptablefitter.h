#pragma once

// Keeps the shown columns of a table chip inside the table's width: after
// every resize of the table and whenever its owner asks (new rows, new
// values, a column shown or hidden), the columns are fitted again with
// FitChipColumns. Text columns (names, units, ranges) give way first and
// elide; value columns keep their whole width as long as anything else can
// give. Refits asked for in a burst run once, from the event loop.

#include <QObject>
#include <QVector>

class QTableView;
class QTableWidgetItem;
class QString;

class CChipTableFitter : public QObject
{
    Q_OBJECT

public:
    // One entry per column of the table's model, in column order.
    CChipTableFitter(QTableView *pTable, const QVector<bool> &vecValueColumns, const QVector<bool> &vecStretch);

    // Fits the columns once the present event is handled.
    void Refit();
    // Fits them now; the chips' tests and a first show call it directly.
    void FitNow();
    // Shows a new value in its cell; a longer value may need its column
    // wider, so a refit is due only then.
    void SetValueText(QTableWidgetItem *pItem, const QString &strValue);

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    QTableView *m_pTable;
    QVector<bool> m_vecValueColumns;
    QVector<bool> m_vecStretch;
    bool m_bPending = false;
};
