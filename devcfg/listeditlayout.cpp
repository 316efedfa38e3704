/*
 * Builds the buttons and rows of the list editors; buttons belong to pParent, while a row has no
 * parent until the caller adds it to a layout.
 */
#include "devcfg/listeditlayout.h"

#include "app/msgtable.h"

#include <QHBoxLayout>
#include <QPushButton>

QPushButton *NewListEditButton(int nMsgID, QWidget *pParent)
{
    auto *pButton = new QPushButton(GetMsgText(nMsgID), pParent);
    pButton->setFixedSize(110, 30);
    pButton->setObjectName(QStringLiteral("greenButton"));
    // Otherwise Enter in the dialog could press this button.
    pButton->setAutoDefault(false);
    return pButton;
}

QHBoxLayout *NewListEditButtonRow(QPushButton *pLeft, QPushButton *pRight)
{
    auto *pRow = new QHBoxLayout;
    pRow->setSpacing(10);
    pRow->setContentsMargins(0, 0, 0, 0);
    pRow->addWidget(pLeft);
    pRow->addStretch(1);
    pRow->addWidget(pRight);
    return pRow;
}
