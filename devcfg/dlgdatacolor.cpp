/*
 * Holds one colour in m_objColor and lets two buttons change it: one opens the colour picker, the
 * other makes the colour invalid, which stands for no colour. After either change ShowColor
 * repaints the dialog's background to match. OK and Cancel merely end the dialog and do not
 * restore the colour it was opened with, so the caller has to look at the dialog's result before
 * it uses GetColor.
 */
#include "devcfg/dlgdatacolor.h"

#include "app/msgtable.h"
#include "widgets/customcolordialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int MSG_SET_BG_COLOR = 418;

QPushButton *NewGreenButton(int nMsgID, const QSize &objSize, QWidget *pParent)
{
    auto *pButton = new QPushButton(GetMsgText(nMsgID), pParent);
    pButton->setFixedSize(objSize);
    pButton->setObjectName("greenButton");
    return pButton;
}

} // namespace

CDlgDataColor::CDlgDataColor(const QColor &objColor, QWidget *pParent)
    : QDialog(pParent), m_objColor(objColor)
{
    BuildUI();
    ShowColor();
}

void CDlgDataColor::BuildUI()
{
    setWindowTitle(GetMsgText(MSG_SET_BG_COLOR));
    m_pSelectBtn = NewGreenButton(MSG_SELECT_COLOR, {220, 30}, this);
    m_pResetBtn = NewGreenButton(MSG_RESET_COLOR, {220, 30}, this);
    m_pOkBtn = NewGreenButton(MSG_OK, {100, 30}, this);
    m_pCancelBtn = NewGreenButton(MSG_CANCEL, {100, 30}, this);
    connect(m_pSelectBtn, &QPushButton::clicked, this, &CDlgDataColor::slSelColor);
    connect(m_pResetBtn, &QPushButton::clicked, this, &CDlgDataColor::slResetColor);
    connect(m_pOkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *pColorButtons = new QVBoxLayout;
    pColorButtons->setAlignment(Qt::AlignCenter);
    pColorButtons->setSpacing(30);
    pColorButtons->setContentsMargins(0, 0, 0, 0);
    pColorButtons->addWidget(m_pSelectBtn);
    pColorButtons->addWidget(m_pResetBtn);

    auto *pDialogButtons = new QHBoxLayout;
    pDialogButtons->setAlignment(Qt::AlignCenter);
    pDialogButtons->setSpacing(20);
    pDialogButtons->setContentsMargins(0, 0, 0, 0);
    pDialogButtons->addWidget(m_pOkBtn);
    pDialogButtons->addWidget(m_pCancelBtn);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setAlignment(Qt::AlignCenter);
    pLayout->setSpacing(50);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addLayout(pColorButtons);
    pLayout->addLayout(pDialogButtons);
}

// Shows m_objColor through the dialog's palette and has to run after each change of that member.
// Without a valid colour an empty palette is set, which drops the earlier override and brings back
// the inherited colours.
void CDlgDataColor::ShowColor()
{
    if (!m_objColor.isValid()) {
        setPalette(QPalette());
        return;
    }
    // Starts from the present palette so that the window background alone changes; QPalette::All
    // covers the active, inactive and disabled states alike.
    QPalette objPalette = palette();
    objPalette.setBrush(QPalette::All, QPalette::Window, m_objColor);
    setPalette(objPalette);
}

void CDlgDataColor::slSelColor()
{
    m_objColor = CustomColorDialog::getColor(m_objColor, this);
    ShowColor();
}

void CDlgDataColor::slResetColor()
{
    // A default-built QColor is invalid, the mark for "no colour".
    m_objColor = QColor();
    ShowColor();
}
