/*
 * Turns the plain clicked signal into siClicked, which carries the row and column fixed at
 * construction.
 */
#include "widgets/sdpushbutton.h"

CSDPushButton::CSDPushButton(int nRow, int nColumn, QWidget *pParent)
    : QPushButton(pParent), m_nRow(nRow), m_nColumn(nColumn)
{
    connect(this, &QPushButton::clicked, this, &CSDPushButton::slBtnClicked);
}

void CSDPushButton::slBtnClicked()
{
    emit siClicked(m_nRow, m_nColumn);
}
