/*
 * Looks up the page's row by its id once, at construction, and fills a centred column from it. A
 * note label waits hidden below the title until a derived page gives it text through SetNote.
 */
#include "mainwin/standinpage.h"

#include "app/msgtable.h"
#include "mainwin/pagetable.h"

#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

CStandInPage::CStandInPage(int nPageID, QWidget *pParent) : QWidget(pParent)
{
    const PAGE_TABLE_ROW_S *pRow = FindPageRow(nPageID);
    auto *pIcon = new QLabel(this);
    auto *pTitle = new QLabel(this);
    m_pNote = new QLabel(this);
    // An id without a row leaves both labels empty.
    if (pRow != nullptr) {
        pIcon->setPixmap(QIcon(pRow->pIcon).pixmap(64, 64));
        pTitle->setText(GetMsgText(pRow->nTitleMsg) + " - " + GetMsgText(pRow->nTipMsg));
    }
    pTitle->setStyleSheet("color: #7F8C8D;");
    m_pNote->setStyleSheet("color: #95A5A6;");
    m_pNote->hide();

    auto *pLayout = new QVBoxLayout(this);
    pLayout->addStretch();
    pLayout->addWidget(pIcon, 0, Qt::AlignHCenter);
    pLayout->addWidget(pTitle, 0, Qt::AlignHCenter);
    pLayout->addWidget(m_pNote, 0, Qt::AlignHCenter);
    pLayout->addStretch();
}

void CStandInPage::SetNote(const QString &strNote)
{
    m_pNote->setText(strNote);
    // An empty text hides the line again, so it takes no room in the layout.
    m_pNote->setVisible(!strNote.isEmpty());
}
