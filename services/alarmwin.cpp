/*
 * Shows the alarm counters and turns a double-click on the pending one into a confirmation of all
 * alarms. The counts come straight from the database through the summary connection, once at
 * construction and again at every change signal from the core object. The confirmation goes back
 * to that object as a signal, and the counters move only when the resulting change is reported.
 */
#include "services/alarmwin.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "services/alarmrecords.h"
#include "services/corefunc.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int MSG_TOTAL = 308;
constexpr int MSG_PENDING = 309;
constexpr int MSG_CONFIRM_ALL = 310;
constexpr int MSG_MAJOR = 156;
constexpr int MSG_MINOR = 157;
constexpr int MSG_TIP = 158;

QFont PixelFont(const QFont &objBase, int nPixels, int nWeight)
{
    QFont objFont(objBase);
    objFont.setPixelSize(nPixels);
    objFont.setWeight(nWeight);
    return objFont;
}

} // namespace

CAlarmWin::CAlarmWin(QWidget *pParent) : ColorButton(pParent)
{
    setSuperTextAlign(TextAlign_Top_Center);
    setSuperTextFont(PixelFont(font(), 20, 75));
    setSuperTextColor(QColor(210, 105, 30));
    setShowSuperText(false);
    setNormalColor(QColor(255, 255, 255, 0));
    setPressedColor(QColor(0, 255, 255));
    setBorderColor(QColor(255, 255, 255, 0));

    m_pTotal = NewCounter(MSG_TOTAL, QColor("#16A085"));
    m_pPending = NewCounter(MSG_PENDING, QColor("#2980B9"));
    connect(m_pPending, &ColorButton::siDoubleClicked, this, &CAlarmWin::slConfirmAlarm);
    m_pMajor = NewCounter(MSG_MAJOR, QColor("#FF4500"));
    m_pMinor = NewCounter(MSG_MINOR, QColor("#FF8C00"));
    m_pTip = NewCounter(MSG_TIP, QColor("#F4A460"));

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setAlignment(Qt::AlignCenter);
    auto *pRow1 = new QHBoxLayout;
    pRow1->setSpacing(10);
    pRow1->setContentsMargins(0, 0, 0, 0);
    pRow1->addWidget(m_pTotal);
    pRow1->addWidget(m_pPending);
    auto *pRow2 = new QHBoxLayout;
    pRow2->setSpacing(10);
    pRow2->setContentsMargins(0, 0, 0, 0);
    pRow2->addWidget(m_pMajor);
    pRow2->addWidget(m_pMinor);
    pRow2->addWidget(m_pTip);
    // The counters are created without a parent. Adding the rows to the layout already installed
    // on this widget makes them its children, so they are deleted with it.
    pLayout->addLayout(pRow1);
    pLayout->addLayout(pRow2);

    // Counts rows that were in the table before this window existed, as no change signal will come
    // for them.
    slAlarmsUpdate();
    // The core object must already exist here, since GetInstance would otherwise create it in this
    // window's thread. With the two objects in different threads, both connections below are
    // queued, so each slot runs in its receiver's thread.
    CCoreFunc *pCore = CCoreFunc::GetInstance();
    connect(pCore, &CCoreFunc::siAlarmRecordChanged, this, &CAlarmWin::slAlarmsUpdate);
    connect(this, &CAlarmWin::siAlarmConfirm, pCore, &CCoreFunc::slAlarmConfirm);
}

CAlarmWin::~CAlarmWin() = default;

ColorButton *CAlarmWin::NewCounter(int nCaptionMsgID, const QColor &objColor)
{
    auto *pCounter = new ColorButton;
    pCounter->setShowSuperText(true);
    pCounter->setSuperText(GetMsgText(nCaptionMsgID));
    pCounter->setSuperTextAlign(TextAlign_Bottom_Center);
    pCounter->setSuperTextFont(PixelFont(pCounter->font(), 14, 50));
    pCounter->setTextAlign(TextAlign_Top_Center);
    pCounter->setTextFont(PixelFont(pCounter->font(), 22, 75));
    pCounter->setText(QStringLiteral("0"));
    pCounter->setBorderColor(QColor(255, 255, 255, 0));
    pCounter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pCounter->setNormalColor(objColor);
    return pCounter;
}

void CAlarmWin::slAlarmsUpdate()
{
    ALARM_COUNTS_S stCounts;
    // A database that cannot answer leaves the counters as they were.
    if (!CountAlarms(AlarmReaderDb(QString::fromLatin1(g_pszAlarmSummaryConn)), stCounts))
        return;
    m_pMajor->setText(QStringLiteral("%1").arg(stCounts.nMajor));
    m_pMinor->setText(QStringLiteral("%1").arg(stCounts.nMinor));
    m_pTip->setText(QStringLiteral("%1").arg(stCounts.nTip));
    m_pPending->setText(QStringLiteral("%1").arg(stCounts.nPending));
    // The total is the sum of the three levels, not of the rows read: a row with an unknown level
    // name can raise Pending without raising Total.
    m_pTotal->setText(QStringLiteral("%1").arg(stCounts.Total()));
}

void CAlarmWin::slConfirmAlarm()
{
    // The displayed number serves as the state, so a double-click at 0 asks nothing. It may lag
    // behind the table when the last recount failed.
    if (m_pPending->text().toInt() <= 0)
        return;
    if (AskYesNo(GetMsgText(MSG_CONFIRM_ALL), QString()))
        emit siAlarmConfirm(0);
}
