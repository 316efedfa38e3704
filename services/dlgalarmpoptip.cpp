#include "services/dlgalarmpoptip.h"

#include "app/msgtable.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int MSG_ALARM = 725;
constexpr int MSG_OK = 3;

} // namespace

CDlgAlarmPopTip::CDlgAlarmPopTip(QWidget *pParent) : QDialog(pParent)
{
    setWindowTitle(GetMsgText(MSG_ALARM));
    m_pText = new QLabel(this);
    m_pText->setWordWrap(true);
    m_pText->setStyleSheet("color: #C0392B; font-weight: bold;");
    auto *pOk = new QPushButton(GetMsgText(MSG_OK), this);
    pOk->setObjectName("greenButton");
    connect(pOk, &QPushButton::clicked, this, [this] {
        hide();
        emit siConfirmed();
    });
    auto *pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pText);
    pLayout->addWidget(pOk, 0, Qt::AlignRight);
    setMinimumSize(320, 140);
}

void CDlgAlarmPopTip::SetTipText(const QString &strText)
{
    m_pText->setText(strText);
}
