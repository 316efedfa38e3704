/*
 * Return in the field or a press on the button runs slDoFind, which emits siSearch first and then,
 * with a table bound, steps to the next matching row. m_nNextStartRow remembers where to go on and
 * holds only while the key stays the same. Cells are tested through the virtual IsMatch, so a
 * subclass can change the rule and keep the stepping.
 */
#include "widgets/searchbox.h"

#include "app/msgtable.h"
#include "widgets/searchmatch.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

namespace {

constexpr int MSG_FIND_NAME = 314;
constexpr int BOX_WIDTH = 140;
constexpr int SEARCH_BOX_HEIGHT = 30;
constexpr int BUTTON_SIZE = 30;

QString EditStyleSheet()
{
    const QString strJoint = QString(8, QLatin1Char('\t')) + QStringLiteral("  ");
    return QStringLiteral("QLineEdit{border: 2px solid gray;") + strJoint
           + QStringLiteral("border-radius: 10px; padding: 0 8px; background: rgba(245,245,220,255);") + strJoint
           + QStringLiteral("selection-background-color: darkgray;}");
}

} // namespace

// The edit is both a member and a child widget. Members are destroyed before the QWidget base
// deletes its children, so it has left the child list by then and is not deleted twice.
CSearchBox::CSearchBox(QWidget *pParent) : QWidget(pParent), m_objEdit(this)
{
    setFixedSize(BOX_WIDTH, SEARCH_BOX_HEIGHT);

    auto *pLayout = new QHBoxLayout(this);
    pLayout->setSpacing(2);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setAlignment(Qt::AlignLeft);

    m_objEdit.setFixedHeight(SEARCH_BOX_HEIGHT);
    m_objEdit.setPlaceholderText(GetMsgText(MSG_FIND_NAME));
    m_objEdit.setStyleSheet(EditStyleSheet());
    connect(&m_objEdit, &QLineEdit::returnPressed, this, &CSearchBox::slDoFind);

    m_pBtn = new QPushButton(this);
    m_pBtn->setFixedSize(BUTTON_SIZE, BUTTON_SIZE);
    m_pBtn->setIconSize(m_pBtn->size());
    m_pBtn->setIcon(QIcon(QStringLiteral(":/img/search")));
    m_pBtn->setObjectName(QStringLiteral("picBtn"));
    connect(m_pBtn, &QPushButton::pressed, this, &CSearchBox::slDoFind);

    pLayout->addWidget(&m_objEdit);
    pLayout->addWidget(m_pBtn);
}

void CSearchBox::SetSearchTable(QTableWidget *pTable, int nColumn)
{
    m_pTable = pTable;
    m_nColumn = nColumn;
}

bool CSearchBox::IsMatch(const QString &strCellText, const QString &strKey) const
{
    return IsNameMatch(strCellText, strKey);
}

void CSearchBox::slDoFind()
{
    const QString strKey = m_objEdit.text().trimmed();
    // A receiver may delete the bound table (a dialog closing on search).
    const QPointer<QTableWidget> pTable = m_pTable;
    emit siSearch(strKey);
    if (pTable.isNull())
        return;

    // An empty key is stored too, so searching with an empty field and then with the old key
    // starts again from row 0.
    if (strKey != m_strLastKey) {
        m_strLastKey = strKey;
        m_nNextStartRow = 0;
    }
    if (strKey.isEmpty())
        return;

    const int nRow = FindNextMatchRow(m_nNextStartRow, pTable->rowCount(), [&](int nCandidate) {
        if (pTable->isRowHidden(nCandidate))
            return false;
        const QTableWidgetItem *pItem = pTable->item(nCandidate, m_nColumn);
        return pItem != nullptr && IsMatch(pItem->text(), strKey);
    });
    // With matches in rows 2 and 5, the searches find 2, then 5, then nothing, which leaves row 5
    // selected and resets the start, then 2 again.
    if (nRow < 0) {
        m_nNextStartRow = 0;
        return;
    }
    // The match replaces the earlier one: two marked rows would leave the
    // user guessing which one was found.
    QTableWidgetItem *pItem = pTable->item(nRow, m_nColumn);
    pTable->clearSelection();
    pItem->setSelected(true);
    pTable->scrollToItem(pItem, QAbstractItemView::PositionAtTop);
    m_nNextStartRow = nRow + 1;
}
