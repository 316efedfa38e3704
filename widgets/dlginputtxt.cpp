#include "widgets/dlginputtxt.h"

#include "app/msgtable.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

CDlgInputTxt::CDlgInputTxt(const QString &strTitle, const QString &strText, QWidget *pParent)
    : QDialog(pParent)
{
    BuildUI(strTitle, strText);
}

void CDlgInputTxt::BuildUI(const QString &strTitle, const QString &strText)
{
    setMinimumSize(500, 200);
    setWindowTitle(strTitle);

    m_pEdit = new QPlainTextEdit(this);
    m_pEdit->setReadOnly(false);
    m_pEdit->insertPlainText(strText);

    m_pBtnOk = new QPushButton(GetMsgText(MSG_OK), this);
    m_pBtnCancel = new QPushButton(GetMsgText(MSG_CANCEL), this);
    for (QPushButton *pBtn : {m_pBtnOk, m_pBtnCancel}) {
        pBtn->setFixedSize(120, 30);
        pBtn->setObjectName(QStringLiteral("greenButton"));
    }
    connect(m_pBtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *pButtons = new QHBoxLayout;
    pButtons->setSpacing(5);
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->addWidget(m_pBtnOk);
    pButtons->addWidget(m_pBtnCancel);

    auto *pMain = new QVBoxLayout(this);
    pMain->setSpacing(5);
    pMain->setContentsMargins(10, 10, 10, 10);
    pMain->addWidget(m_pEdit);
    pMain->addLayout(pButtons);

    // The cursor ready to add at the end; the top of the text is brought
    // into view when shown (see showEvent).
    m_pEdit->moveCursor(QTextCursor::End);
}

void CDlgInputTxt::showEvent(QShowEvent *pEvent)
{
    // The edit scrolls to its cursor when first shown, before the dialog's
    // own show event: the first lines of a long text are to be in view.
    QDialog::showEvent(pEvent);
    m_pEdit->verticalScrollBar()->setValue(m_pEdit->verticalScrollBar()->minimum());
}

QString CDlgInputTxt::GetInputText() const
{
    return m_pEdit->toPlainText();
}
