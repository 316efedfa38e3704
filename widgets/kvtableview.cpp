/*
 * A table view that puts the texts of its selected cells on the clipboard, with a static helper
 * that gives the common look to any QTableView, not just to this class.
 */
#include "widgets/kvtableview.h"

#include "widgets/tablecopytext.h"
#include "widgets/tblheaderstyle.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>

CKvTableView::CKvTableView(QWidget *pParent) : QTableView(pParent)
{
}

void CKvTableView::SetDefaultStyle(QTableView *pView)
{
    if (pView == nullptr)
        return;
    pView->verticalHeader()->setHidden(true);
    pView->verticalHeader()->setDefaultSectionSize(30);
    pView->setShowGrid(true);
    pView->setAlternatingRowColors(true);
    pView->horizontalHeader()->setStyleSheet(TBL_HEADER_STYLE_SHEET);
}

void CKvTableView::keyPressEvent(QKeyEvent *pEvent)
{
    // An exact match: with Shift or another modifier held as well, the key goes to the base class.
    if (pEvent->modifiers() == Qt::ControlModifier && pEvent->key() == Qt::Key_C) {
        const QModelIndexList objIndexes = selectedIndexes();
        // With nothing selected, the key is left to the base handling and no empty text is copied
        // here.
        if (!objIndexes.isEmpty()) {
            QVector<QPair<int, QString>> objCells;
            objCells.reserve(objIndexes.size());
            for (const QModelIndex &objIndex : objIndexes)
                objCells.append({objIndex.row(), objIndex.data(Qt::DisplayRole).toString()});
            QApplication::clipboard()->setText(IndexListCopyText(objCells));
            // The base handling would put the current cell alone on the
            // clipboard over the copied block.
            pEvent->accept();
            return;
        }
    }
    QTableView::keyPressEvent(pEvent);
}
