/*
 * Wraps a date picker and a time picker in one dialog with OK and Cancel. The two constructor
 * flags decide which picker is visible, but both are created in either case. The getters and
 * setters pass straight through to the pickers, so there is no copy of the chosen date or time
 * here, and the values must be read before the dialog is destroyed.
 */
#include "devcfg/dlgdatetimesel.h"

#include "app/msgtable.h"
#include "widgets/wdatesel.h"
#include "widgets/wtimesel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int MSG_DATE_TIME_TITLE = 1064;
const QSize BUTTON_SIZE(120, 30);

} // namespace

CDlgDateTimeSel::CDlgDateTimeSel(bool bShowDate, bool bShowTime, QWidget *pParent) : QDialog(pParent)
{
    BuildUI(bShowDate, bShowTime);
}

void CDlgDateTimeSel::BuildUI(bool bShowDate, bool bShowTime)
{
    setWindowTitle(GetMsgText(MSG_DATE_TIME_TITLE));
    m_pDateSel = new CWDateSel(this);
    m_pTimeSel = new CWTimeSel(this);
    // Hiding rather than leaving out a picker keeps both pointers usable: GetTime and SetTime work
    // on a dialog that shows the date alone, and the layout gives a hidden widget no room.
    m_pDateSel->setVisible(bShowDate);
    m_pTimeSel->setVisible(bShowTime);

    auto *pPickers = new QVBoxLayout;
    pPickers->setContentsMargins(0, 0, 0, 0);
    pPickers->setSpacing(5);
    pPickers->setAlignment(Qt::AlignCenter);
    pPickers->addWidget(m_pDateSel);
    pPickers->addWidget(m_pTimeSel);

    auto *pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    auto *pCancelBtn = new QPushButton(GetMsgText(MSG_CANCEL), this);
    for (QPushButton *pButton : {pOkBtn, pCancelBtn}) {
        pButton->setFixedSize(BUTTON_SIZE);
        pButton->setObjectName("greenButton");
    }
    connect(pOkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto *pButtons = new QHBoxLayout;
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->setSpacing(5);
    pButtons->setAlignment(Qt::AlignCenter);
    pButtons->addWidget(pOkBtn);
    // The stretch pushes OK to the left edge and Cancel to the right one.
    pButtons->addStretch();
    pButtons->addWidget(pCancelBtn);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setSpacing(5);
    pLayout->setAlignment(Qt::AlignCenter);
    pLayout->addLayout(pPickers);
    pLayout->addStretch();
    pLayout->addLayout(pButtons);
}

QDate CDlgDateTimeSel::GetDate() const
{
    return m_pDateSel->GetDate();
}

void CDlgDateTimeSel::SetDate(const QDate &objDate)
{
    m_pDateSel->SetDate(objDate);
}

QTime CDlgDateTimeSel::GetTime() const
{
    return m_pTimeSel->GetTime();
}

void CDlgDateTimeSel::SetTime(const QTime &objTime)
{
    m_pTimeSel->SetTime(objTime);
}
