/*
 * Edits a list of values as lines of text and hands them back as a string list. The constructor
 * turns blanks into line ends, and GetDataList splits the edited text at the line ends again.
 */
#include "devcfg/dlginputmultidata.h"

#include "app/msgtable.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int MSG_MULTI_DATA_HINT = 644;

} // namespace

CDlgInputMultiData::CDlgInputMultiData(const QString &strValues, QWidget *pParent) : QDialog(pParent)
{
    BuildUI();
    // Each blank becomes one line end, so "1 2" fills two lines. Two blanks in a row leave an
    // empty line, which GetDataList drops.
    QString strLines = strValues;
    strLines.replace(' ', '\n');
    m_pTextEdit->setPlainText(strLines);
    m_pTextEdit->verticalScrollBar()->setValue(m_pTextEdit->verticalScrollBar()->minimum());
    m_pTextEdit->moveCursor(QTextCursor::End);
}

void CDlgInputMultiData::BuildUI()
{
    setMinimumSize(500, 200);

    m_pTextEdit = new QTextEdit(this);
    // Cells pasted from a spreadsheet arrive as bare text, not as a table.
    m_pTextEdit->setAcceptRichText(false);
    m_pTextEdit->setPlaceholderText(GetMsgText(MSG_MULTI_DATA_HINT));

    m_pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    m_pCancelBtn = new QPushButton(GetMsgText(MSG_CANCEL), this);
    for (QPushButton *pButton : {m_pOkBtn, m_pCancelBtn}) {
        pButton->setFixedSize(120, 30);
        pButton->setObjectName("greenButton");
    }
    connect(m_pOkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *pButtons = new QHBoxLayout;
    pButtons->setSpacing(5);
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->addWidget(m_pOkBtn);
    pButtons->addWidget(m_pCancelBtn);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addWidget(m_pTextEdit);
    pLayout->addLayout(pButtons);
}

QStringList CDlgInputMultiData::GetDataList() const
{
    // Blanks are taken out, not split at. A line of tab, 10 and blank, then an empty line, then 25
    // gives "10" and "25".
    QString strText = m_pTextEdit->toPlainText();
    strText.remove(' ');
    strText.remove('\t');
    return strText.split('\n', Qt::SkipEmptyParts);
}
