#pragma once

// The page manager: adds, removes and configures the dashboard's pages
// (name, canvas size, background colour, background image). Every change
// goes to the project store the moment it is made; OK only closes.

#include <QDialog>

class CKvTableWidget;
class QPushButton;
class QTableWidgetItem;

class CDlgPageMgr : public QDialog
{
    Q_OBJECT

public:
    enum PAGE_COLUMN_EN { COL_ID = 0, COL_NAME, COL_WIDTH, COL_HEIGHT, COL_COLOR, COL_IMAGE, COL_NUM };

    explicit CDlgPageMgr(QWidget *pParent = nullptr);

    CKvTableWidget *GetTable() const { return m_pTable; }

public slots:
    void slNewPage();
    void slDelPage();
    void slTblCellDoubleClicked(int nRow, int nColumn);
    void slTblCellChanged(int nRow, int nColumn);
    // Removes the row's background image (the file dialog's cancel keeps it).
    void slClearImage(int nRow);

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    void BuildUI();
    void FillTable();
    void AppendPageRow(quint32 nPageID);
    quint32 RowPageID(int nRow) const;
    void ShowImageMenu(const QPoint &objPos);

    CKvTableWidget *m_pTable = nullptr;
    QPushButton *m_pAddBtn = nullptr;
    QPushButton *m_pDelBtn = nullptr;
    QPushButton *m_pOkBtn = nullptr;
};
