#pragma once

// The Multi CMD node's body: up to 10 target points (chosen by a double
// click), one row each with the value to write. With write-on-change on,
// every value put into a row writes all rows that hold a value, in one
// batch through the device agent; the node turns it off while its switch
// input is connected and writes on each "1" instead.

#include "comm/runtimerecords.h"

#include <QList>
#include <QTableWidget>

class CNdMultiCmdTable : public QTableWidget
{
    Q_OBJECT

public:
    // The most points the table takes (the selection dialog's limit too).
    static constexpr int kMaxPoints = 10;

    explicit CNdMultiCmdTable(QWidget *pParent = nullptr);

    QList<KV_DEV_DATA_S> GetDevDatas() const { return m_lstDevDatas; }
    // Rebuilds the rows with empty values; points beyond kMaxPoints are
    // dropped (a flow file may hold any number). Emits nothing.
    void SetDevDatas(const QList<KV_DEV_DATA_S> &lstDevDatas);
    // A row that does not exist is ignored.
    void SetCmdValue(int nRow, const QString &strValue);
    void SetWriteOnChange(bool bOn) { m_bWriteOnChange = bOn; }
    bool IsWriteOnChange() const { return m_bWriteOnChange; }
    // The rows with both ids and a value, as one multi-device write.
    void WriteCmds();
    // What WriteCmds would send now.
    DT_LIST_DEV_DATA_MAP PendingCmds() const;

    // "X01" to "X10".
    static QString RowLabel(int nRow);

signals:
    void siDataChanged();

protected:
    void mouseDoubleClickEvent(QMouseEvent *pEvent) override;

private:
    void BuildUI();
    static QTableWidgetItem *NewCell(const QString &strText);

    QList<KV_DEV_DATA_S> m_lstDevDatas;
    bool m_bWriteOnChange = true;
};
