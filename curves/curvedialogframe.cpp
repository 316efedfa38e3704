/*
 * Assembles the common part of a dialog: a table with fixed labels on the left, and two buttons
 * wired to close it. The caller gets plain pointers to fill in and read; the widgets belong to the
 * dialog and are deleted with it.
 */
#include "curves/curvedialogframe.h"

#include "app/msgtable.h"
#include "widgets/kvtablewidget.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// pLabelMsgIDs must hold at least nRows ids. Only column 0 gets items here; the caller supplies
// column 1. The dialog must not have a layout yet.
CURVE_DIALOG_FRAME_S BuildCurveDialogFrame(QDialog *pDialog, int nRows, const int *pLabelMsgIDs)
{
    static const TBL_COLUMN_CFG_S s_arrColumns[] = {{0, 200, false, false, 139}, {1, 200, false, false, 114}};
    CURVE_DIALOG_FRAME_S stFrame;
    stFrame.pTable = new CKvTableWidget(pDialog);
    stFrame.pTable->InitColumns(s_arrColumns, 2);
    stFrame.pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The two columns fill the table; the vertical bar would otherwise push a horizontal one in.
    stFrame.pTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stFrame.pTable->setRowCount(nRows);
    for (int nRow = 0; nRow < nRows; ++nRow) {
        auto *pItem = new QTableWidgetItem(GetMsgText(pLabelMsgIDs[nRow]));
        // Enabled alone leaves the label neither selectable nor editable.
        pItem->setFlags(Qt::ItemIsEnabled);
        pItem->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        stFrame.pTable->setItem(nRow, 0, pItem);
    }
    pDialog->setMinimumWidth(stFrame.pTable->maximumWidth() + 20);

    stFrame.pOk = new QPushButton(GetMsgText(3), pDialog);
    stFrame.pCancel = new QPushButton(GetMsgText(4), pDialog);
    for (QPushButton *pButton : {stFrame.pOk, stFrame.pCancel}) {
        pButton->setFixedSize(100, 30);
        pButton->setObjectName("greenButton");
    }
    // accept() and reject() are virtual, so a dialog's own override receives the click.
    QObject::connect(stFrame.pOk, &QPushButton::clicked, pDialog, &QDialog::accept);
    QObject::connect(stFrame.pCancel, &QPushButton::clicked, pDialog, &QDialog::reject);
    auto *pButtons = new QHBoxLayout;
    pButtons->setSpacing(10);
    pButtons->addWidget(stFrame.pOk);
    pButtons->addWidget(stFrame.pCancel);
    auto *pLayout = new QVBoxLayout(pDialog);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setAlignment(Qt::AlignCenter);
    pLayout->addWidget(stFrame.pTable);
    pLayout->addLayout(pButtons);
    return stFrame;
}
