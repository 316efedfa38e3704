/*
 * Asks for a single value and hands it back in the type it was given. The type of m_objValue
 * steers both ends: SetValidator picks the validator for typing, and GetValue picks the conversion
 * for reading, so a type added to one switch usually needs a case in the other. The constructor
 * builds the widgets first, because the validator and the text both go to m_pEdit.
 */
#include "devcfg/dlgoneedit.h"

#include "app/msgtable.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int MSG_INPUT_DATA = 311;
constexpr int TEXT_PIXEL_SIZE = 20;

// The text is read back with QString's C-locale conversions, so the
// validators use that locale too; a group separator would read as 0.
QLocale ValueLocale()
{
    QLocale objLocale(QLocale::C);
    objLocale.setNumberOptions(QLocale::RejectGroupSeparator);
    return objLocale;
}

} // namespace

CDlgOneEdit::CDlgOneEdit(const QString &strLabel, const QVariant &objValue, QWidget *pParent)
    : QDialog(pParent), m_objValue(objValue)
{
    BuildUI(strLabel);
    SetValidator();
    m_pEdit->setText(m_objValue.toString());
    // With the whole text selected, the first key typed replaces the old value.
    m_pEdit->selectAll();
}

void CDlgOneEdit::BuildUI(const QString &strLabel)
{
    setWindowTitle(GetMsgText(MSG_INPUT_DATA));
    setMinimumSize(300, 185);

    auto *pLabel = new QLabel(strLabel, this);
    pLabel->setFixedHeight(40);
    pLabel->setAlignment(Qt::AlignCenter);
    QFont objFont = pLabel->font();
    objFont.setPixelSize(TEXT_PIXEL_SIZE);
    pLabel->setFont(objFont);

    m_pEdit = new QLineEdit(this);
    m_pEdit->setFixedHeight(40);
    m_pEdit->setAlignment(Qt::AlignCenter);
    // The label already has its own copy of the font, so bold applies to the edit alone.
    objFont.setWeight(QFont::Bold);
    m_pEdit->setFont(objFont);

    m_pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    m_pCancelBtn = new QPushButton(GetMsgText(MSG_CANCEL), this);
    for (QPushButton *pButton : {m_pOkBtn, m_pCancelBtn}) {
        pButton->setFixedSize(100, 40);
        pButton->setObjectName("greenButton");
    }
    connect(m_pOkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *pButtons = new QHBoxLayout;
    pButtons->setSpacing(20);
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->addWidget(m_pOkBtn);
    pButtons->addWidget(m_pCancelBtn);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(10);
    pLayout->setContentsMargins(10, 10, 10, 10);
    pLayout->addWidget(pLabel);
    pLayout->addWidget(m_pEdit);
    pLayout->addLayout(pButtons);
}

void CDlgOneEdit::SetValidator()
{
    // The 64-bit types share the 32-bit validator: only the int range can be typed.
    QValidator *pValidator = nullptr;
    switch (m_objValue.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        pValidator = new QIntValidator(this);
        break;
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        auto *pUnsigned = new QIntValidator(this);
        // Raises the lower bound from the int minimum to 0, which leaves 0 to 2147483647 and keeps
        // a minus sign out.
        pUnsigned->setBottom(0);
        pValidator = pUnsigned;
        break;
    }
    case QMetaType::Double:
        // By default this validator also takes scientific notation: 1e3 can be typed and GetValue
        // returns 1000.
        pValidator = new QDoubleValidator(this);
        break;
    default:
        // Other types get no validator and take any text; returning here also keeps the null
        // pValidator from being used below.
        return;
    }
    pValidator->setLocale(ValueLocale());
    m_pEdit->setValidator(pValidator);
}

// Switches on the type of the original value, which is never changed after construction, not on
// what the text looks like: 12 typed for a double comes back as 12.0, and for a string as the text
// 12.
QVariant CDlgOneEdit::GetValue() const
{
    const QString strText = m_pEdit->text();
    switch (m_objValue.userType()) {
    case QMetaType::Int:
        return strText.toInt();
    case QMetaType::UInt:
        return strText.toUInt();
    case QMetaType::LongLong:
        return strText.toLongLong();
    case QMetaType::ULongLong:
        return strText.toULongLong();
    case QMetaType::Double:
        return strText.toDouble();
    default:
        return strText;
    }
}
