/*
 * Builds a dialog from a statement, a feedback box and a contact box, and handles the two buttons
 * in it. Feedback text is trimmed, checked for length and repetition, and sent as UTF-8, with a
 * toast for each outcome. The last text sent successfully is kept in the dialog object, so repeats
 * are recognised only during that object's lifetime.
 */
#include "mainwin/dlgwelcome.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/platform/desktopopener.h"
#include "app/utility.h"
#include "comm/backendlink.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Both limits are inclusive and count UTF-16 units, not bytes: 1000 units can become up to 3000
// bytes of UTF-8.
constexpr int MIN_FEEDBACK_CHARS = 6;
constexpr int MAX_FEEDBACK_CHARS = 1000;
} // namespace

CDlgWelcome::CDlgWelcome(QWidget *pParent) : QDialog(pParent)
{
    BuildUI();
}

void CDlgWelcome::BuildUI()
{
    setWindowTitle(GetMsgText(730));

    auto *pStatement = new QLabel(this);
    pStatement->setObjectName("statementLabel");
    pStatement->setText(GetAppTitle() + GetMsgText(736) + GetBuildTime() + "\n\n" + GetMsgText(735));
    QFont objFont = font();
    objFont.setPixelSize(18);
    objFont.setWeight(QFont::Normal);
    pStatement->setFont(objFont);
    pStatement->setWordWrap(true);
    pStatement->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *pFeedbackBox = new QGroupBox(GetMsgText(1067), this);
    auto *pFeedbackLayout = new QHBoxLayout(pFeedbackBox);
    pFeedbackLayout->setSpacing(5);
    pFeedbackLayout->setContentsMargins(5, 25, 5, 5);
    m_pFeedbackEdit = new QTextEdit(pFeedbackBox);
    m_pFeedbackEdit->setObjectName("feedbackEdit");
    m_pFeedbackEdit->setFixedHeight(80);
    // Pasted formatting is dropped, so the box shows the plain text that slSendTalk reads.
    m_pFeedbackEdit->setAcceptRichText(false);
    m_pFeedbackEdit->setPlaceholderText(GetMsgText(1068));
    auto *pSubmit = new QPushButton(GetMsgText(704), pFeedbackBox);
    pSubmit->setObjectName("greenButton");
    pSubmit->setFixedSize(80, 80);
    connect(pSubmit, &QPushButton::clicked, this, &CDlgWelcome::slSendTalk);
    pFeedbackLayout->addWidget(m_pFeedbackEdit);
    pFeedbackLayout->addWidget(pSubmit);

    auto *pContactBox = new QGroupBox(GetMsgText(765), this);
    auto *pContactLayout = new QHBoxLayout(pContactBox);
    pContactLayout->setSpacing(5);
    pContactLayout->setContentsMargins(5, 25, 5, 5);
    auto *pWebButton = new QPushButton(GetMsgText(1066), pContactBox);
    pWebButton->setObjectName("greenButton");
    pWebButton->setFixedSize(150, 40);
    connect(pWebButton, &QPushButton::clicked, this, &CDlgWelcome::slOpenWebSite);
    auto *pQrLabel = new QLabel(pContactBox);
    pQrLabel->setPixmap(QPixmap(":/img/qrcode"));
    pContactLayout->addWidget(pWebButton);
    pContactLayout->addStretch();
    pContactLayout->addWidget(pQrLabel);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    pLayout->addWidget(pStatement);
    pLayout->addWidget(pFeedbackBox);
    pLayout->addWidget(pContactBox);
}

// Expects text that is already trimmed. An empty strLast, as before the first sending, cannot
// match, because a text that short already fails the length test.
int CDlgWelcome::CheckFeedback(const QString &strText, const QString &strLast)
{
    if (strText.size() < MIN_FEEDBACK_CHARS || strText.size() > MAX_FEEDBACK_CHARS || strText == strLast)
        return 1069;
    return 0;
}

void CDlgWelcome::slOpenWebSite()
{
    const QString strAddr = GetMsgText(764);
    // fromUserInput supplies a scheme when the message text has none, so the address may be stored
    // without one.
    OpenDesktopUrl(QUrl::fromUserInput(strAddr));
}

void CDlgWelcome::slSendTalk()
{
    // Trimming comes before the check, so blanks do not count: "  hello  " is 5 characters and is
    // refused.
    const QString strText = m_pFeedbackEdit->toPlainText().trimmed();
    if (CheckFeedback(strText, m_strLastFeedback) != 0)
    {
        ShowToast(GetMsgText(1069));
        return;
    }
    if (SendFeedbackMsg(strText.toUtf8()))
    {
        ShowToast(GetMsgText(1070));
        // Remembered only on success, so the same text can be submitted again after a failed
        // sending. The edit keeps its text, and a second click after a success is refused as a
        // repeat.
        m_strLastFeedback = strText;
    }
    else
    {
        ShowToast(GetMsgText(1071));
    }
}
