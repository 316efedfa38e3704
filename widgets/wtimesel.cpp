#include "widgets/wtimesel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

constexpr int TIME_BOX_HEIGHT = 30;
// Room for two digits beside the 30-pixel step buttons.
constexpr int BOX_MIN_WIDTH = 72;
const QSize COLON_SIZE(10, 30);

const char *const SPIN_BOX_STYLE =
    "QSpinBox{border: 1px solid rgb(64, 64, 64);border-radius: 3px;color: rgb(200, 200, 200);"
    "background-color: rgb(33, 36, 37);selection-color: rgb(235, 235, 235);"
    "selection-background-color: rgb(83, 121, 180);}QSpinBox::up-button{ width: 30px; }"
    "QSpinBox::down-button{ width: 30px; }QSpinBox::down-arrow{width: 16px;}"
    "QSpinBox::up-arrow{width: 16px;}";

// The boxes' text is two pixels larger than the widget's own.
QFont EnlargedFont(QFont objFont)
{
    if (objFont.pixelSize() > 0)
        objFont.setPixelSize(objFont.pixelSize() + 2);
    else
        objFont.setPointSizeF(objFont.pointSizeF() + 1.5);
    return objFont;
}

} // namespace

CWTimeSel::CWTimeSel(QWidget *pParent) : QWidget(pParent)
{
    BuildUI();
}

CWTimeSel::~CWTimeSel()
{
    // QWidget's destructor closes a selector shown as a window of its own,
    // which takes the focus from a box, and the box reports a finished
    // edit: by then this object is only a QWidget and must not signal.
    for (QSpinBox *pBox : {m_pHour, m_pMinute, m_pSecond})
        disconnect(pBox, nullptr, this, nullptr);
}

void CWTimeSel::BuildUI()
{
    setAttribute(Qt::WA_TranslucentBackground);
    const QFont objFont = EnlargedFont(font());

    auto fnNewBox = [this, &objFont](int nMax) {
        auto *pBox = new QSpinBox(this);
        pBox->setStyleSheet(SPIN_BOX_STYLE);
        pBox->setFont(objFont);
        pBox->setFixedHeight(TIME_BOX_HEIGHT);
        pBox->setMinimumWidth(BOX_MIN_WIDTH);
        pBox->setAlignment(Qt::AlignCenter);
        pBox->setRange(0, nMax);
        connect(pBox, &QSpinBox::editingFinished, this, &CWTimeSel::siTimeChanged);
        return pBox;
    };
    auto fnNewColon = [this]() {
        auto *pLabel = new QLabel(":", this);
        pLabel->setFixedSize(COLON_SIZE);
        pLabel->setAlignment(Qt::AlignCenter);
        return pLabel;
    };
    m_pHour = fnNewBox(23);
    m_pMinute = fnNewBox(59);
    m_pSecond = fnNewBox(59);

    auto *pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(2);
    pLayout->addWidget(m_pHour);
    pLayout->addWidget(fnNewColon());
    pLayout->addWidget(m_pMinute);
    pLayout->addWidget(fnNewColon());
    pLayout->addWidget(m_pSecond);
}

QTime CWTimeSel::GetTime() const
{
    return QTime(m_pHour->value(), m_pMinute->value(), m_pSecond->value(), 0);
}

void CWTimeSel::SetTime(const QTime &objTime)
{
    if (!objTime.isValid())
        return;
    m_pHour->setValue(objTime.hour());
    m_pMinute->setValue(objTime.minute());
    m_pSecond->setValue(objTime.second());
}
