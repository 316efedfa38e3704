#pragma once

// A modal check list: one row per item with its ID text, its name and a
// tick. Callers hand in the items, run the dialog and read the items back
// after it was accepted. Derived dialogs add their own buttons to the top row.

#include <QDialog>
#include <QList>
#include <QString>

class CKvTableWidget;
class CSearchBox;
class QHBoxLayout;
class QVBoxLayout;
class QPushButton;

struct SEL_ITEM_S
{
    QString strID;
    QString strName;
    bool bChecked = false;
};

class CDlgItemSel : public QDialog
{
    Q_OBJECT

public:
    CDlgItemSel(const QString &strTitle, const QList<SEL_ITEM_S> &objItems, QWidget *pParent = nullptr);
    ~CDlgItemSel() override;

    void SetItems(const QList<SEL_ITEM_S> &objItems);
    void GetItems(QList<SEL_ITEM_S> &objItems) const;
    // At most one row ticked while on; the rows stay as they are.
    void SetSingleSelect(bool bSingle);

    CKvTableWidget *Table() const { return m_pTable; }

protected:
    QHBoxLayout *TopLayout() const { return m_pTopLayout; }

private:
    void BuildUI();

    CKvTableWidget *m_pTable = nullptr;
    CSearchBox *m_pSearchBox = nullptr;
    QPushButton *m_pOkBtn = nullptr;
    QPushButton *m_pCancelBtn = nullptr;
    QHBoxLayout *m_pTopLayout = nullptr;
    QVBoxLayout *m_pMainLayout = nullptr;
};
