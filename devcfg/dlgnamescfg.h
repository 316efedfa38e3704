#pragma once

// An editable list of names (alarm types and the like): type a name and
// add it, rename one in place, remove the selected ones, then OK. Empty and
// duplicate names are refused with a toast and never enter the list.

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class CDlgNamesCfg : public QDialog
{
    Q_OBJECT

public:
    CDlgNamesCfg(const QString &strTitle, const QStringList &lstNames, QWidget *pParent = nullptr);

    // The names as listed, for the caller after OK.
    QStringList GetNames() const;

    // 0 when strName may stand at row nRow of lstNames (-1: a new row), else
    // the message of the refusal: 645 empty (blank) name, 646 a name listed
    // at another row.
    static int NameRefusal(const QStringList &lstNames, const QString &strName, int nRow);

    QLineEdit *NameEdit() const { return m_pNameEdit; }
    QListWidget *NameList() const { return m_pList; }
    QPushButton *AddButton() const { return m_pAddBtn; }
    QPushButton *DeleteButton() const { return m_pDelBtn; }

public slots:
    void slAddName();
    void slDeleteNames();

private slots:
    void slItemChanged(QListWidgetItem *pItem);

private:
    void BuildUI(const QString &strTitle);
    void AddItem(const QString &strName);

    QLineEdit *m_pNameEdit = nullptr;
    QListWidget *m_pList = nullptr;
    QPushButton *m_pAddBtn = nullptr;
    QPushButton *m_pDelBtn = nullptr;
    QPushButton *m_pOkBtn = nullptr;
    QPushButton *m_pCancelBtn = nullptr;
    // Each row's accepted text, to put back when an in-place rename is refused.
    QStringList m_lstAccepted;
};
