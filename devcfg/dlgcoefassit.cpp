/*
 * Turns two typed ranges into a gain and an offset and shows them while the user types. A change
 * in one of the four edits runs slUpdateValues, which asks GetCoefs for new sums and records in
 * m_bValid whether they worked out. The OK button closes the dialog only while m_bValid is set.
 * The sums themselves are not stored: a caller gets them from GetCoefs, which reads the edits
 * again, so it must ask while the dialog object still exists.
 */
#include "devcfg/dlgcoefassit.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "devcfg/scalingrules.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int MSG_MAX_VALUE = 21;
constexpr int MSG_MIN_VALUE = 22;
constexpr int MSG_GAIN = 126;
constexpr int MSG_OFFSET = 127;
constexpr int MSG_RAW_VALUE = 1074;
constexpr int MSG_SCALED_VALUE = 1075;
constexpr int MSG_COEF_TITLE = 1076;
constexpr int MSG_RANGE_ERROR = 1077;
constexpr int MSG_INVALID = 1079;
constexpr int ROW_HEIGHT = 30;

// Text that is no number, such as an emptied edit or a lone "-", counts as 0 instead of stopping
// the sums. Whether the resulting range can be used is left to CalcScaling.
double EditValue(const QLineEdit *pEdit)
{
    bool bOk = false;
    const double dValue = pEdit->text().trimmed().toDouble(&bOk);
    return bOk ? dValue : 0.0;
}

} // namespace

CDlgCoefAssit::CDlgCoefAssit(QWidget *pParent) : QDialog(pParent)
{
    BuildUI();
}

void CDlgCoefAssit::BuildUI()
{
    setWindowTitle(GetMsgText(MSG_COEF_TITLE));
    setMinimumSize(500, 200);

    auto *pGrid = new QGridLayout(this);
    pGrid->setSpacing(5);
    pGrid->setContentsMargins(5, 5, 5, 5);

    auto newLabel = [this](int nMsgID) {
        auto *pLabel = new QLabel(GetMsgText(nMsgID), this);
        pLabel->setAlignment(Qt::AlignCenter);
        pLabel->setFixedHeight(ROW_HEIGHT);
        return pLabel;
    };
    // The edits are read with the C locale, so the validator uses it too.
    QLocale objLocale(QLocale::C);
    objLocale.setNumberOptions(QLocale::RejectGroupSeparator);
    auto newEdit = [this, &objLocale](const QString &strText) {
        auto *pEdit = new QLineEdit(strText, this);
        pEdit->setAlignment(Qt::AlignCenter);
        pEdit->setFixedHeight(ROW_HEIGHT);
        auto *pValidator = new QDoubleValidator(pEdit);
        pValidator->setLocale(objLocale);
        pEdit->setValidator(pValidator);
        return pEdit;
    };

    pGrid->addWidget(newLabel(MSG_MIN_VALUE), 0, 1);
    pGrid->addWidget(newLabel(MSG_MAX_VALUE), 0, 2);
    pGrid->addWidget(newLabel(MSG_RAW_VALUE), 1, 0);
    m_pRawMin = newEdit("0");
    m_pRawMax = newEdit("65535");
    pGrid->addWidget(m_pRawMin, 1, 1);
    pGrid->addWidget(m_pRawMax, 1, 2);
    pGrid->addWidget(newLabel(MSG_SCALED_VALUE), 2, 0);
    m_pScaledMin = newEdit("0");
    m_pScaledMax = newEdit("100");
    pGrid->addWidget(m_pScaledMin, 2, 1);
    pGrid->addWidget(m_pScaledMax, 2, 2);

    m_pResult = new QLabel(this);
    m_pResult->setAlignment(Qt::AlignCenter);
    m_pResult->setWordWrap(true);
    pGrid->addWidget(m_pResult, 3, 0, 1, 3);

    m_pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    m_pCancelBtn = new QPushButton(GetMsgText(MSG_CANCEL), this);
    for (QPushButton *pButton : {m_pOkBtn, m_pCancelBtn}) {
        pButton->setFixedHeight(ROW_HEIGHT);
        pButton->setObjectName("greenButton");
        // Push buttons in a QDialog are auto-default otherwise, and Enter in an edit would then
        // press one of them.
        pButton->setAutoDefault(false);
    }
    pGrid->addWidget(m_pOkBtn, 4, 1);
    pGrid->addWidget(m_pCancelBtn, 4, 2);

    connect(m_pOkBtn, &QPushButton::clicked, this, &CDlgCoefAssit::slConfirm);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Connected last, so setting up the edits does not run the slot before the result label
    // exists.
    for (QLineEdit *pEdit : {m_pRawMin, m_pRawMax, m_pScaledMin, m_pScaledMax})
        connect(pEdit, &QLineEdit::textChanged, this, &CDlgCoefAssit::slUpdateValues);
}

void CDlgCoefAssit::slUpdateValues()
{
    // Cleared first, so that the early return below leaves OK blocked.
    m_bValid = false;
    double dGain = 0;
    double dOffset = 0;
    if (!GetCoefs(dGain, dOffset)) {
        m_pResult->setText(GetMsgText(MSG_RANGE_ERROR));
        return;
    }
    // Six significant digits are for display: a gain of 100/65535 shows as 0.0015259, while
    // GetCoefs hands out the full double.
    m_pResult->setText(QString("%1:%2, %3:%4")
                           .arg(GetMsgText(MSG_GAIN))
                           .arg(QString::number(dGain, 'g', 6))
                           .arg(GetMsgText(MSG_OFFSET))
                           .arg(QString::number(dOffset, 'g', 6)));
    m_bValid = true;
}

void CDlgCoefAssit::slConfirm()
{
    if (m_bValid)
        accept();
    else
        ShowToast(GetMsgText(MSG_INVALID));
}

bool CDlgCoefAssit::GetCoefs(double &dGain, double &dOffset) const
{
    return CalcScaling(EditValue(m_pRawMin), EditValue(m_pRawMax), EditValue(m_pScaledMin), EditValue(m_pScaledMax),
                       dGain, dOffset)
        == SCALING_OK;
}
