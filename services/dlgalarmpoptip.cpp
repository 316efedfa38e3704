#include "services/dlgalarmpoptip.h"

#include "app/msgtable.h"
#include "services/corefunc.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int FLASH_MS = 600;
const char STYLE_YELLOW[] = "CDlgAlarmPopTip{border:2px solid yellow; background-color: yellow; border-radius: 10px;}";
const char STYLE_RED[] = "CDlgAlarmPopTip{border:2px solid red; background-color: red; border-radius: 10px;}";

} // namespace

CDlgAlarmPopTip::CDlgAlarmPopTip(QWidget *pParent)
    : QWidget(pParent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // The type selector of the style sheet needs the background painted.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QString::fromLatin1(STYLE_YELLOW));
    setFixedWidth(800);

    auto *pTitle = new QLabel(QStringLiteral("WARNING"), this);
    pTitle->setFixedHeight(50);
    pTitle->setAlignment(Qt::AlignCenter);
    pTitle->setStyleSheet(QStringLiteral("background-color: black; font:bold 30px; color: yellow; padding: 5px;"));

    m_pMessage = new QLabel(QStringLiteral("WARNING"), this);
    m_pMessage->setFixedHeight(400);
    m_pMessage->setAlignment(Qt::AlignCenter);
    // A long alarm name wraps inside the band instead of widening the window.
    m_pMessage->setWordWrap(true);
    m_pMessage->setStyleSheet(
        QStringLiteral("background-color: transparent; font:bold 28px; color: white; padding: 10px;"));

    m_pStoreProblem = new QLabel(this);
    m_pStoreProblem->setObjectName(QStringLiteral("alarmStoreProblem"));
    m_pStoreProblem->setAlignment(Qt::AlignCenter);
    m_pStoreProblem->setWordWrap(true);
    m_pStoreProblem->setStyleSheet(
        QStringLiteral("background-color: black; font:bold 18px; color: yellow; padding: 8px;"));
    m_pStoreProblem->hide();

    m_pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    m_pOkBtn->setFixedHeight(50);
    m_pOkBtn->setObjectName(QStringLiteral("blackButton"));
    connect(m_pOkBtn, &QPushButton::clicked, this, &CDlgAlarmPopTip::slHideMe);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(pTitle);
    pLayout->addWidget(m_pMessage);
    pLayout->addWidget(m_pStoreProblem);
    pLayout->addWidget(m_pOkBtn);

    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(FLASH_MS);
    connect(m_pTimer, &QTimer::timeout, this, &CDlgAlarmPopTip::slTimer, Qt::DirectConnection);
    m_pTimer->start();
}

CDlgAlarmPopTip::~CDlgAlarmPopTip() = default;

void CDlgAlarmPopTip::SetTipText(const QString &strText)
{
    m_pMessage->setText(strText);
    SetStoreProblem(CCoreFunc::AlarmStoreProblem());
}

void CDlgAlarmPopTip::SetStoreProblem(const QString &strFile)
{
    m_pStoreProblem->setText(strFile.isEmpty() ? QString() : GetMsgText(MSG_ALARM_DB_FAILED) + strFile);
    m_pStoreProblem->setVisible(!strFile.isEmpty());
    // The wrapped band takes the height its text needs at the fixed width,
    // in its style sheet font.
    ensurePolished();
    resize(width(), heightForWidth(width()));
}

QString CDlgAlarmPopTip::TipText() const
{
    return m_pMessage->text();
}

bool CDlgAlarmPopTip::event(QEvent *pEvent)
{
    // Qt tells a window it is blocked from inside the showing of the modal
    // one; the hand-over waits until that is done.
    if (pEvent->type() == QEvent::WindowBlocked)
        QMetaObject::invokeMethod(this, &CDlgAlarmPopTip::StayAnswerable, Qt::QueuedConnection);
    return QWidget::event(pEvent);
}

void CDlgAlarmPopTip::StayAnswerable()
{
    QWindow *pOwn = windowHandle();
    QWindow *pModal = QGuiApplication::modalWindow();
    if (pOwn == nullptr || pModal == nullptr || pModal == pOwn)
        return;
    // A modal window blocks every window but the ones it owns.
    pOwn->setTransientParent(pModal);
    if (isVisible())
        raise();
}

void CDlgAlarmPopTip::slHideMe()
{
    hide();
    emit siConfirmed();
}

void CDlgAlarmPopTip::slTimer()
{
    if (!isVisible())
        return;
    setStyleSheet(QString::fromLatin1(m_bFlash ? STYLE_RED : STYLE_YELLOW));
    m_bFlash = !m_bFlash;
}
