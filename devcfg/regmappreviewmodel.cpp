/*
 * Presents an import plan as a flat table whose rows are regrouped so that problems come first.
 * SetPlan takes over the lines and builds m_vecOrder, the mapping from row to line; data() then
 * finds the line through LineAt and has CellText build the text on request. Before the first
 * SetPlan the table has no rows.
 */
#include "devcfg/regmappreviewmodel.h"

#include "app/msgtable.h"
#include "devcfg/regmapnotation.h"
#include "model/datastore.h"

#include <QColor>

namespace {

// Message numbers for GetMsgText, which headers and result cells look up at each request rather
// than storing text.
constexpr int MSG_PREVIEW_LINE = 1787;
constexpr int MSG_PREVIEW_RESULT = 1788;
constexpr int MSG_PREVIEW_REASON = 1789;
constexpr int MSG_PREVIEW_ADDED = 1790;
constexpr int MSG_PREVIEW_REPLACED = 1791;
constexpr int MSG_PREVIEW_REFUSED = 1792;
constexpr int MSG_PREVIEW_NAME = 116;
constexpr int MSG_PREVIEW_AREA = 1841;
constexpr int MSG_PREVIEW_ADDRESS = 1842;
constexpr int MSG_PREVIEW_TYPE = 1843;

// Indexed by column, so the titles must keep the order of COLUMN_EN.
const int PreviewColumnTitles[CRegMapPreviewModel::COL_NUM] = {MSG_PREVIEW_LINE, MSG_PREVIEW_RESULT, MSG_PREVIEW_NAME, MSG_PREVIEW_AREA,
                                                        MSG_PREVIEW_ADDRESS, MSG_PREVIEW_TYPE, MSG_PREVIEW_REASON};

const QColor PREVIEW_REFUSED_COLOR(255, 214, 214);
const QColor PREVIEW_OVERLAP_COLOR(255, 232, 192);

// Refusal outranks overlap: a refused line that also overlaps goes in group 0, in line with its
// background colour in data().
int PreviewLineGroup(const REGMAP_LINE_S &stLine)
{
    if (stLine.enResult == REGMAP_REFUSED)
        return 0;
    return stLine.bOverlaps ? 1 : 2;
}

} // namespace

CRegMapPreviewModel::CRegMapPreviewModel(QObject *pParent) : QAbstractTableModel(pParent) {}

void CRegMapPreviewModel::SetPlan(const REGMAP_PLAN_S &stPlan, quint16 nAddrUIMode)
{
    // Lines and order change together inside the reset, so views drop their old indexes and never
    // see one without the other.
    beginResetModel();
    m_lstLines = stPlan.lstLines;
    m_nAddrUIMode = nAddrUIMode;
    m_vecOrder.clear();
    m_vecOrder.reserve(m_lstLines.size());
    // One pass per group keeps file order within it. For a plain, a refused and an overlapping
    // line the order becomes 1, 2, 0.
    for (int nGroup = 0; nGroup < 3; ++nGroup) {
        for (int i = 0; i < m_lstLines.size(); ++i) {
            if (PreviewLineGroup(m_lstLines.at(i)) == nGroup)
                m_vecOrder.append(i);
        }
    }
    endResetModel();
}

const REGMAP_LINE_S &CRegMapPreviewModel::LineAt(int nRow) const
{
    // nRow must be a valid row. The reference points into the model's own list, so do not keep it
    // across SetPlan.
    return m_lstLines.at(m_vecOrder.at(nRow));
}

int CRegMapPreviewModel::rowCount(const QModelIndex &objParent) const
{
    // A valid parent is a cell, and cells have no children in a table.
    return objParent.isValid() ? 0 : m_vecOrder.size();
}

int CRegMapPreviewModel::columnCount(const QModelIndex &objParent) const
{
    return objParent.isValid() ? 0 : COL_NUM;
}

QString CRegMapPreviewModel::CellText(const REGMAP_LINE_S &stLine, int nColumn) const
{
    const bool bShape = stLine.enResult != REGMAP_REFUSED;
    switch (nColumn) {
    case COL_LINE:
        return QString::number(stLine.nLine);
    case COL_RESULT:
        return GetMsgText(stLine.enResult == REGMAP_ADDED      ? MSG_PREVIEW_ADDED
                          : stLine.enResult == REGMAP_REPLACED ? MSG_PREVIEW_REPLACED
                                                               : MSG_PREVIEW_REFUSED);
    case COL_NAME:
        return stLine.stData.Name;
    case COL_AREA:
        // Area and address have flags of their own, so a refused line can still show whichever is
        // set.
        return stLine.bHasArea ? MapAreaText(stLine.stData.BLOCK) : QString();
    case COL_ADDRESS:
        return stLine.bPlaced ? DataAddressText(m_nAddrUIMode, stLine.stData.Addr) : QString();
    case COL_TYPE:
        return bShape ? MapTypeText(stLine.stData) : QString();
    case COL_REASON:
        return stLine.strReason;
    default:
        return QString();
    }
}

QVariant CRegMapPreviewModel::data(const QModelIndex &objIndex, int nRole) const
{
    if (!objIndex.isValid() || objIndex.row() >= m_vecOrder.size())
        return QVariant();
    const REGMAP_LINE_S &stLine = LineAt(objIndex.row());
    switch (nRole) {
    case Qt::DisplayRole:
        return CellText(stLine, objIndex.column());
    case Qt::ToolTipRole:
        // Repeats the reason as a tooltip, for when the column is too narrow to show it whole.
        return objIndex.column() == COL_REASON && !stLine.strReason.isEmpty() ? QVariant(stLine.strReason) : QVariant();
    case Qt::BackgroundRole:
        if (stLine.enResult == REGMAP_REFUSED)
            return PREVIEW_REFUSED_COLOR;
        return stLine.bOverlaps ? QVariant(PREVIEW_OVERLAP_COLOR) : QVariant();
    case Qt::TextAlignmentRole:
        return objIndex.column() == COL_NAME || objIndex.column() == COL_REASON
                   ? int(Qt::AlignLeft | Qt::AlignVCenter)
                   : int(Qt::AlignCenter);
    default:
        return QVariant();
    }
}

QVariant CRegMapPreviewModel::headerData(int nSection, Qt::Orientation enOrientation, int nRole) const
{
    if (enOrientation != Qt::Horizontal || nRole != Qt::DisplayRole || nSection < 0 || nSection >= COL_NUM)
        return QVariant();
    return GetMsgText(PreviewColumnTitles[nSection]);
}
