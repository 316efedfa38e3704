#include "board/chiptablefitter.h"

#include "board/chipcolumnfit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <QTableWidgetItem>

namespace {

// A text column that gives way shows a few characters before its ellipsis
// as long as it can; below that only the ellipsis, while a value column
// still has room to give.
constexpr int LEAST_TEXT_CHARS = 3;
constexpr int CELL_PADDING = 8;

} // namespace

CChipTableFitter::CChipTableFitter(QTableView *pTable, const QVector<bool> &vecValueColumns,
                                   const QVector<bool> &vecStretch)
    : QObject(pTable), m_pTable(pTable), m_vecValueColumns(vecValueColumns), m_vecStretch(vecStretch)
{
    // One line a cell: a narrow column shows the start of a name and an
    // ellipsis, never a column of broken words.
    m_pTable->setWordWrap(false);
    m_pTable->setTextElideMode(Qt::ElideRight);
    m_pTable->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    // The header's own minimum would widen the narrowest columns past the table.
    m_pTable->horizontalHeader()->setMinimumSectionSize(CELL_PADDING);
    m_pTable->viewport()->installEventFilter(this);
}

void CChipTableFitter::Refit()
{
    if (m_bPending)
        return;
    m_bPending = true;
    QMetaObject::invokeMethod(this, [this]() { FitNow(); }, Qt::QueuedConnection);
}

void CChipTableFitter::FitNow()
{
    m_bPending = false;
    QHeaderView *pHeader = m_pTable->horizontalHeader();
    const int nColumns = m_pTable->model() != nullptr ? m_pTable->model()->columnCount() : 0;
    const QFontMetrics objMetrics(m_pTable->font());
    const int nFloorText = objMetrics.horizontalAdvance(QChar(0x2026)) + CELL_PADDING;
    const int nLeastText = LEAST_TEXT_CHARS * objMetrics.averageCharWidth() + nFloorText;
    QVector<int> vecShown;
    QVector<CHIP_COLUMN_FIT_S> vecFit;
    for (int c = 0; c < nColumns; ++c) {
        if (m_pTable->isColumnHidden(c))
            continue;
        // Public through the base: the cells of the rows in view.
        const int nCells = qMax(CELL_PADDING, static_cast<const QAbstractItemView *>(m_pTable)->sizeHintForColumn(c));
        const int nWanted = pHeader->isHidden() ? nCells : qMax(nCells, pHeader->sectionSizeHint(c));
        // A value column keeps its cells whole; only its title may give way.
        const bool bValue = m_vecValueColumns.value(c, false);
        vecShown << c;
        vecFit.append({nWanted, bValue ? nCells : qMin(nWanted, nLeastText), bValue ? nCells : qMin(nWanted, nFloorText),
                       m_vecStretch.value(c, false)});
    }
    const QVector<int> vecWidths = FitChipColumns(vecFit, m_pTable->viewport()->width());
    for (int i = 0; i < vecShown.size(); ++i) {
        pHeader->setSectionResizeMode(vecShown[i], QHeaderView::Interactive);
        pHeader->resizeSection(vecShown[i], vecWidths[i]);
        // A title cut short shows whole as its tooltip.
        QAbstractItemModel *pModel = m_pTable->model();
        const QVariant objTitle = pModel->headerData(vecShown[i], Qt::Horizontal);
        if (pModel->headerData(vecShown[i], Qt::Horizontal, Qt::ToolTipRole) != objTitle)
            pModel->setHeaderData(vecShown[i], Qt::Horizontal, objTitle, Qt::ToolTipRole);
    }
}

bool CChipTableFitter::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pWatched == m_pTable->viewport() && pEvent->type() == QEvent::Resize)
        FitNow();
    return QObject::eventFilter(pWatched, pEvent);
}

void CChipTableFitter::SetValueText(QTableWidgetItem *pItem, const QString &strValue)
{
    if (pItem == nullptr || pItem->text() == strValue)
        return;
    const bool bWider = strValue.size() > pItem->text().size();
    pItem->setText(strValue);
    if (bWider)
        Refit();
}
