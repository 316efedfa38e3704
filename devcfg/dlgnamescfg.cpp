#include "devcfg/dlgnamescfg.h"

#include "app/msgbox.h"
#include "app/msgtable.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int MSG_OK = 3;
constexpr int MSG_CANCEL = 4;
constexpr int MSG_ADD = 350;
constexpr int MSG_REMOVE = 351;
constexpr int MSG_EMPTY_NAME = 645;
constexpr int MSG_SAME_NAME = 646;

} // namespace

CDlgNamesCfg::CDlgNamesCfg(const QString &strTitle, const QStringList &lstNames, QWidget *pParent)
    : QDialog(pParent)
{
    BuildUI(strTitle);
    // A stored list may already hold blanks or repeats; it is shown as kept.
    for (const QString &strName : lstNames)
        AddItem(strName);
}

void CDlgNamesCfg::BuildUI(const QString &strTitle)
{
    setWindowTitle(strTitle);
    setMinimumSize(360, 420);

    m_pNameEdit = new QLineEdit(this);
    m_pNameEdit->setFixedHeight(30);
    m_pAddBtn = new QPushButton(GetMsgText(MSG_ADD), this);
    m_pDelBtn = new QPushButton(GetMsgText(MSG_REMOVE), this);
    m_pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    m_pCancelBtn = new QPushButton(GetMsgText(MSG_CANCEL), this);
    for (QPushButton *pButton : {m_pAddBtn, m_pDelBtn, m_pOkBtn, m_pCancelBtn}) {
        pButton->setObjectName(QStringLiteral("greenButton"));
        pButton->setFixedSize(100, 30);
        pButton->setAutoDefault(false);
    }
    connect(m_pAddBtn, &QPushButton::clicked, this, &CDlgNamesCfg::slAddName);
    connect(m_pNameEdit, &QLineEdit::returnPressed, this, &CDlgNamesCfg::slAddName);
    connect(m_pDelBtn, &QPushButton::clicked, this, &CDlgNamesCfg::slDeleteNames);
    connect(m_pOkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    m_pList = new QListWidget(this);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    connect(m_pList, &QListWidget::itemChanged, this, &CDlgNamesCfg::slItemChanged);

    auto *pEditRow = new QHBoxLayout;
    pEditRow->setSpacing(5);
    pEditRow->setContentsMargins(0, 0, 0, 0);
    pEditRow->addWidget(m_pNameEdit, 1);
    pEditRow->addWidget(m_pAddBtn);
    pEditRow->addWidget(m_pDelBtn);

    auto *pButtons = new QHBoxLayout;
    pButtons->setSpacing(10);
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->addStretch(1);
    pButtons->addWidget(m_pOkBtn);
    pButtons->addWidget(m_pCancelBtn);
    pButtons->addStretch(1);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addLayout(pEditRow);
    pLayout->addWidget(m_pList, 1);
    pLayout->addLayout(pButtons);
}

void CDlgNamesCfg::AddItem(const QString &strName)
{
    const QSignalBlocker objBlock(m_pList);
    auto *pItem = new QListWidgetItem(strName, m_pList);
    pItem->setFlags(pItem->flags() | Qt::ItemIsEditable);
    m_lstAccepted << strName;
}

int CDlgNamesCfg::NameRefusal(const QStringList &lstNames, const QString &strName, int nRow)
{
    if (strName.trimmed().isEmpty())
        return MSG_EMPTY_NAME;
    for (int i = 0; i < lstNames.size(); ++i) {
        if (i != nRow && lstNames.at(i) == strName)
            return MSG_SAME_NAME;
    }
    return 0;
}

QStringList CDlgNamesCfg::GetNames() const
{
    return m_lstAccepted;
}

void CDlgNamesCfg::slAddName()
{
    const QString strName = m_pNameEdit->text().trimmed();
    const int nRefusal = NameRefusal(m_lstAccepted, strName, -1);
    if (nRefusal != 0) {
        ShowToast(GetMsgText(nRefusal));
        return;
    }
    AddItem(strName);
    m_pList->setCurrentRow(m_pList->count() - 1);
    m_pNameEdit->clear();
}

void CDlgNamesCfg::slDeleteNames()
{
    // From the bottom, so the rows still to remove keep their numbers.
    for (int nRow = m_pList->count() - 1; nRow >= 0; --nRow) {
        if (!m_pList->item(nRow)->isSelected())
            continue;
        delete m_pList->takeItem(nRow);
        m_lstAccepted.removeAt(nRow);
    }
}

void CDlgNamesCfg::slItemChanged(QListWidgetItem *pItem)
{
    const int nRow = m_pList->row(pItem);
    if (nRow < 0 || nRow >= m_lstAccepted.size())
        return;
    const QString strName = pItem->text().trimmed();
    const int nRefusal = NameRefusal(m_lstAccepted, strName, nRow);
    const QSignalBlocker objBlock(m_pList);
    if (nRefusal != 0) {
        ShowToast(GetMsgText(nRefusal));
        pItem->setText(m_lstAccepted.at(nRow));
        return;
    }
    pItem->setText(strName);
    m_lstAccepted[nRow] = strName;
}
