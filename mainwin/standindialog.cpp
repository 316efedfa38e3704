/*
 * Builds its whole content in the constructor: icon, grey title and OK button in one column, with
 * the button wired to accept, so a modal run ended by it returns Accepted.
 */
#include "mainwin/standindialog.h"

#include "app/msgtable.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
}

CStandInDialog::CStandInDialog(const QString &strIcon, int nTitleMsg, QWidget *pParent) : QDialog(pParent)
{
    setWindowTitle(GetMsgText(nTitleMsg));
    setWindowIcon(QIcon(strIcon));
    setMinimumSize(360, 220);

    auto *pIcon = new QLabel(this);
    pIcon->setPixmap(QIcon(strIcon).pixmap(64, 64));
    auto *pTitle = new QLabel(GetMsgText(nTitleMsg), this);
    pTitle->setStyleSheet("color: #7F8C8D;");
    auto *pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    pOkBtn->setObjectName("greenButton");
    pOkBtn->setFixedSize(100, 40);
    connect(pOkBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto *pLayout = new QVBoxLayout(this);
    // This stretch and the one below the title share the spare height equally, which centres the
    // pair and keeps the button at the bottom.
    pLayout->addStretch();
    pLayout->addWidget(pIcon, 0, Qt::AlignHCenter);
    pLayout->addWidget(pTitle, 0, Qt::AlignHCenter);
    pLayout->addStretch();
    pLayout->addWidget(pOkBtn, 0, Qt::AlignHCenter);
}
