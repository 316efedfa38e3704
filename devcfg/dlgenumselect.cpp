#include "devcfg/dlgenumselect.h"

#include "app/enumlabel.h"
#include "app/msgtable.h"
#include "widgets/platform/kvradiobutton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Up to two choices stand side by side, up to eight in one column, more
// in rows of four.
constexpr int MAX_ONE_ROW = 2;
constexpr int MAX_ONE_COLUMN = 8;
constexpr int GRID_COLUMNS = 4;

} // namespace

CDlgEnumSelect::CDlgEnumSelect(const QList<DATA_ENUM_ITEM_S> &objItems, const QString &strCurrName,
                               const QString &strTitle, QWidget *pParent)
    : QDialog(pParent), m_objItems(objItems)
{
    qint32 nSelValue = 0;
    for (const DATA_ENUM_ITEM_S &stItem : m_objItems) {
        if (stItem.Name == strCurrName) {
            nSelValue = stItem.Value;
            break;
        }
    }
    setWindowTitle(strTitle);
    BuildUI(nSelValue);
}

CDlgEnumSelect::CDlgEnumSelect(const QList<DATA_ENUM_ITEM_S> &objItems, qint32 nCurrValue,
                               const QString &strTitle, QWidget *pParent)
    : QDialog(pParent), m_objItems(objItems)
{
    setWindowTitle(strTitle);
    BuildUI(nCurrValue);
}

CDlgEnumSelect::CDlgEnumSelect(const QStringList &objTexts, const QString &strCurrText,
                               const QString &strTitle, QWidget *pParent)
    : QDialog(pParent)
{
    qint32 nSelValue = 0;
    for (int i = 0; i < objTexts.size(); ++i) {
        DATA_ENUM_ITEM_S stItem;
        stItem.Value = i;
        stItem.Name = objTexts.at(i);
        m_objItems << stItem;
        if (objTexts.at(i) == strCurrText)
            nSelValue = i;
    }
    setWindowTitle(strTitle);
    BuildUI(nSelValue);
}

CDlgEnumSelect::CDlgEnumSelect(qint32 nEnumKey, qint32 nCurrValue, const QString &strTitle,
                               QWidget *pParent)
    : QDialog(pParent)
{
    setWindowTitle(strTitle);
    qint32 nCount = 0;
    const DATA_ENUM_ITEM_S *pItems = GetEnumTable(nEnumKey, nCount);
    if (pItems == nullptr || nCount <= 0)
        return;
    for (qint32 i = 0; i < nCount; ++i)
        m_objItems << pItems[i];
    BuildUI(nCurrValue);
}

void CDlgEnumSelect::BuildUI(qint32 nSelValue)
{
    auto *pGrid = new QGridLayout;
    pGrid->setSpacing(10);
    pGrid->setContentsMargins(0, 0, 0, 0);
    const int nCount = m_objItems.size();
    for (int i = 0; i < nCount; ++i) {
        const DATA_ENUM_ITEM_S &stItem = m_objItems.at(i);
        auto *pButton = new CKvRadioButton(GetEnumItemName(&stItem), this);
        pButton->setChecked(stItem.Value == nSelValue);
        connect(pButton, &QAbstractButton::toggled, this, &CDlgEnumSelect::slUpdateOkButton);
        m_objButtons << pButton;
        if (nCount <= MAX_ONE_ROW)
            pGrid->addWidget(pButton, 0, i, Qt::AlignLeft);
        else if (nCount <= MAX_ONE_COLUMN)
            pGrid->addWidget(pButton, i, 0, Qt::AlignLeft);
        else
            pGrid->addWidget(pButton, i / GRID_COLUMNS, i % GRID_COLUMNS, Qt::AlignLeft);
    }

    m_pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    m_pCancelBtn = new QPushButton(GetMsgText(MSG_CANCEL), this);
    for (QPushButton *pButton : {m_pOkBtn, m_pCancelBtn}) {
        pButton->setFixedSize(120, 35);
        pButton->setObjectName("greenButton");
    }
    connect(m_pOkBtn, &QPushButton::clicked, this, &CDlgEnumSelect::accept);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &CDlgEnumSelect::reject);
    auto *pButtons = new QHBoxLayout;
    pButtons->setSpacing(50);
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->addWidget(m_pOkBtn);
    pButtons->addWidget(m_pCancelBtn);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(10);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addLayout(pGrid);
    pLayout->addLayout(pButtons);
    slUpdateOkButton();
}

CKvRadioButton *CDlgEnumSelect::checkedButton() const
{
    for (CKvRadioButton *pButton : m_objButtons) {
        if (pButton->isChecked())
            return pButton;
    }
    return nullptr;
}

void CDlgEnumSelect::slUpdateOkButton()
{
    if (m_pOkBtn != nullptr)
        m_pOkBtn->setEnabled(checkedButton() != nullptr);
}

void CDlgEnumSelect::accept()
{
    if (checkedButton() == nullptr) {
        reject();
        return;
    }
    QDialog::accept();
}

QString CDlgEnumSelect::GetSelText() const
{
    const CKvRadioButton *pButton = checkedButton();
    return pButton != nullptr ? pButton->text() : QString();
}

qint16 CDlgEnumSelect::GetSelValue() const
{
    const CKvRadioButton *pButton = checkedButton();
    if (pButton == nullptr)
        return -1;
    for (const DATA_ENUM_ITEM_S &stItem : m_objItems) {
        if (GetEnumItemName(&stItem) == pButton->text())
            return static_cast<qint16>(stItem.Value);
    }
    return -1;
}

void CDlgEnumSelect::DisableValue(qint32 nValue)
{
    for (int i = 0; i < m_objItems.size(); ++i) {
        if (m_objItems.at(i).Value == nValue) {
            m_objButtons.at(i)->setEnabled(false);
            return;
        }
    }
}

void CDlgEnumSelect::EnableOnlyValues(const QList<qint32> &objValues)
{
    for (int i = 0; i < m_objItems.size(); ++i)
        m_objButtons.at(i)->setEnabled(objValues.contains(m_objItems.at(i).Value));
}

void CDlgEnumSelect::DisableAllBut(qint32 nValue)
{
    for (int i = 0; i < m_objItems.size(); ++i) {
        if (m_objItems.at(i).Value != nValue)
            m_objButtons.at(i)->setEnabled(false);
    }
}
