/*
 * Adjusts what the query model returns for a cell, role by role: alignment first, then the hover
 * colours, then the masked text. The hover and mask settings are read from dynamic properties at
 * each call, and an unset row or column property turns its effect off.
 */
#include "widgets/dbpagemodel.h"

#include <QColor>

DbPageModel::DbPageModel(QObject *pParent) : QSqlQueryModel(pParent)
{
}

QVariant DbPageModel::data(const QModelIndex &index, int role) const
{
    QVariant objValue = QSqlQueryModel::data(index, role);

    if (role == Qt::TextAlignmentRole) {
        if (m_bAllCenter || m_objRightColumns.contains(index.column()) || m_objCenterColumns.contains(index.column())) {
            // Centring all columns overrides both lists; a column in both lists is aligned right.
            if (!m_bAllCenter && m_objRightColumns.contains(index.column()))
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignHCenter | Qt::AlignVCenter);
        }
        return objValue;
    }

    const QVariant objHoverRow = property("hoverRow");
    if (objHoverRow.isValid() && objHoverRow.toInt() == index.row()) {
        if (role == Qt::BackgroundRole)
            return QColor(property("hoverBgColor").toString());
        if (role == Qt::ForegroundRole)
            return QColor(property("hoverTextColor").toString());
    }

    const QVariant objHideColumn = property("hideColumn");
    if (role == Qt::DisplayRole && objHideColumn.isValid() && objHideColumn.toInt() == index.column()) {
        const QString strText = objValue.toString();
        const int nStart = property("hideStart").toInt();
        const int nEnd = property("hideEnd").toInt();
        const QString strLetter = property("hideLetter").toString();
        QString strMasked;
        // Both bounds are inclusive and count from 0: "abcdef" with start 1, end 3 and letter "*"
        // shows as "a***ef". Only the display role is masked.
        for (int i = 0; i < strText.size(); ++i)
            strMasked += (i >= nStart && i <= nEnd) ? strLetter : QString(strText.at(i));
        return strMasked;
    }
    return objValue;
}
