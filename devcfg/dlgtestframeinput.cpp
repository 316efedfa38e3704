/*
 * Takes a raw Modbus PDU as hex text, with a start address, and hands both to whoever is connected
 * to siParseRawFrame. Submit runs slCheckInput, which checks the length and the address before
 * emitting. The answer decides what follows: "OK" closes the dialog as accepted, other text is
 * shown as a toast and the input stays for correction.
 */
#include "devcfg/dlgtestframeinput.h"

#include "app/byteorder.h"
#include "app/msgbox.h"
#include "app/msgtable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int MSG_TEST_FRAME_TITLE = 701;
constexpr int MSG_START_ADDR = 702;
constexpr int MSG_PDU_HINT = 703;
constexpr int MSG_NEED_START_ADDR = 706;
// A PDU is a function code and at least two bytes of data.
constexpr int MIN_PDU_BYTES = 3;

// The read functions (coils, inputs, holding and input registers) answer
// without addresses, so the parser needs the request's start address.
bool NeedsStartAddress(quint8 nFuncCode)
{
    return nFuncCode >= 1 && nFuncCode <= 4;
}

} // namespace

CDlgTestFrameInput::CDlgTestFrameInput(QWidget *pParent) : QDialog(pParent)
{
    BuildUI();
}

void CDlgTestFrameInput::BuildUI()
{
    setWindowTitle(GetMsgText(MSG_TEST_FRAME_TITLE));

    auto *pAddrLabel = new QLabel(GetMsgText(MSG_START_ADDR), this);
    pAddrLabel->setFixedHeight(30);
    m_pAddrSpin = new QSpinBox(this);
    m_pAddrSpin->setFixedSize(100, 30);
    // The full range of a 16-bit address, so the cast to quint16 on submit loses nothing.
    m_pAddrSpin->setRange(0, 65535);
    m_pAddrSpin->setValue(0);
    auto *pAddrRow = new QHBoxLayout;
    pAddrRow->setSpacing(5);
    pAddrRow->setContentsMargins(0, 0, 0, 0);
    pAddrRow->addWidget(pAddrLabel);
    pAddrRow->addWidget(m_pAddrSpin);
    pAddrRow->addStretch();

    m_pPduEdit = new QTextEdit(this);
    m_pPduEdit->setFixedSize(600, 300);
    m_pPduEdit->setAcceptRichText(false);
    m_pPduEdit->setPlaceholderText(GetMsgText(MSG_PDU_HINT));

    auto *pSubmit = new QPushButton(GetMsgText(MSG_SUBMIT), this);
    pSubmit->setFixedSize(600, 30);
    pSubmit->setObjectName("greenButton");
    connect(pSubmit, &QPushButton::clicked, this, &CDlgTestFrameInput::slCheckInput);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addLayout(pAddrRow);
    pLayout->addWidget(m_pPduEdit);
    pLayout->addWidget(pSubmit);
}

void CDlgTestFrameInput::slCheckInput()
{
    const QByteArray objPdu = HexStrToByteArray(m_pPduEdit->toPlainText());
    if (objPdu.size() < MIN_PDU_BYTES) {
        ShowToast(GetMsgText(MSG_INVALID_DATA));
        return;
    }
    // Tests the text because a cleared spin box still returns a number from value(). Reading the
    // first byte relies on the length check above.
    if (NeedsStartAddress(static_cast<quint8>(objPdu.at(0))) && m_pAddrSpin->text().isEmpty()) {
        ShowToast(GetMsgText(MSG_NEED_START_ADDR));
        return;
    }
    // The signal's return value is the connected slot's, so the connection must be direct. Without
    // a receiver the result is an empty string, and the dialog stays open.
    const QString strResult = emit siParseRawFrame(static_cast<quint16>(m_pAddrSpin->value()), objPdu);
    if (strResult == "OK")
        accept();
    else
        ShowToast(strResult);
}
