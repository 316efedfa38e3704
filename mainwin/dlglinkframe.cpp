#include "mainwin/dlglinkframe.h"

#include "app/msgtable.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QToolBar>

namespace {

constexpr int MSG_CHANNEL_MESSAGE = 542;
constexpr int MSG_DOCK = 545;

} // namespace

CDlgLinkFrame::CDlgLinkFrame(QWidget *pParent) : QWidget(pParent)
{
    setWindowTitle(GetMsgText(MSG_CHANNEL_MESSAGE));
    BuildUI();
    setMinimumSize(700, 100);
}

void CDlgLinkFrame::BuildUI()
{
    auto *pToolBar = new QToolBar(this);
    pToolBar->setOrientation(Qt::Vertical);
    pToolBar->setIconSize(QSize(30, 30));
    pToolBar->setStyleSheet("QToolBar { spacing: 5px; }");
    m_pDockAction = pToolBar->addAction(QIcon(":/img/page_mgr"), GetMsgText(MSG_DOCK));
    m_pDockAction->setObjectName("dockAction");
    m_pDockAction->setCheckable(true);
    connect(m_pDockAction, &QAction::triggered, this, &CDlgLinkFrame::slCtrlWindPop);

    m_pTextView = new QPlainTextEdit(this);
    m_pTextView->setReadOnly(true);
    m_pTextView->setFont(QFont("Courier New"));

    auto *pLayout = new QHBoxLayout(this);
    pLayout->setSpacing(2);
    pLayout->setContentsMargins(2, 2, 2, 2);
    pLayout->addWidget(m_pTextView);
    pLayout->addWidget(pToolBar);
}

void CDlgLinkFrame::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    emit siWindVisible(visible);
}

void CDlgLinkFrame::slCtrlWindPop()
{
    emit siCtrlWindPopup(m_pDockAction->isChecked());
}
