#pragma once

// The editable table of the application: columns set up from a static
// column table, check columns whose cells read "Checked" / "Unchecked", a
// header double click that checks or unchecks a whole column, drags of
// cells inside one column (only reported: the owner moves the data),
// Ctrl+C copying as tab-separated text and Ctrl+A selecting all.

#include "widgets/tblcolumncfg.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QTableWidget>

class CKvTableWidget : public QTableWidget
{
    Q_OBJECT

public:
    explicit CKvTableWidget(QWidget *pParent = nullptr);

    // pTable must outlive the table: it is read again on every click.
    void InitColumns(const TBL_COLUMN_CFG_S *pTable, int nCount);
    void SetDragEnable(bool bEnable);
    // Ctrl+C copies only the current column of the selected rows.
    void SetCopyColumnOnly(bool bOnly);
    // The width that shows every column at its width from the column table:
    // their sum, the frame and, while it is always shown, the vertical
    // scroll bar. A window sized from it opens with no column cut.
    int FullWidth() const;
    // On: the table has no maximum width and its shown columns fill it, each
    // at least its width from the column table and what its title and the
    // texts of the shown rows need; they are fitted again as the table is
    // resized and whenever FitColumns is called (after new rows). Off (the
    // default): the columns keep their widths and the table its maximum.
    void SetFillWidth(bool bOn);
    void FitColumns();

    void SetCellChecked(int nRow, int nColumn, bool bChecked);
    bool IsCellChecked(int nRow, int nColumn) const;

    static QTableWidgetItem *NewCheckItem(bool bEnable, bool bChecked);
    static void InitCheckItem(QTableWidgetItem *pItem, bool bEnable, bool bChecked);
    static void SetItemChecked(QTableWidgetItem *pItem, bool bChecked);
    static bool IsItemChecked(const QTableWidgetItem *pItem);

signals:
    void siDragCell(const QList<int> &objSrcRows, int nSrcColumn, int nNewRow, int nNewColumn);
    void siTitleDClicked(int nColumn);
    void siCellEdited(int nRow, int nColumn);

public slots:
    void slTblColumHeaderDoubleClicked(int nColum);
    void slInfoTblcellClicked(int nRow, int nColumn);

protected:
    void keyPressEvent(QKeyEvent *pEvent) override;
    void dragMoveEvent(QDragMoveEvent *pEvent) override;
    void dragLeaveEvent(QDragLeaveEvent *pEvent) override;
    void dropEvent(QDropEvent *pEvent) override;
    void showEvent(QShowEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;
    void wheelEvent(QWheelEvent *pEvent) override;
    void startDrag(Qt::DropActions supportedActions) override;

    // Runs the drag itself once the cells are taken up; a test replaces it
    // to stay out of the platform's drag loop.
    virtual void ExecDrag(Qt::DropActions supportedActions);

private:
    void CopySelection();
    bool HasSelectedItem() const;
    void ToggleCheckColumn(int nColumn);
    void TogglePlainColumn(int nColumn);
    void SelectWholeRow(int nRow);

    bool m_bWidthAdjusted = false;
    const TBL_COLUMN_CFG_S *m_pColumns = nullptr;
    int m_nColumnCount = 0;
    // The cells taken up by the drag in progress; persistent, so cells the
    // owner deletes meanwhile read as row and column -1 instead of dangling.
    QList<QPersistentModelIndex> m_objDragItems;
    bool m_bCopyColumnOnly = false;
    bool m_bFillWidth = false;
};
