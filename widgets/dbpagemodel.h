#pragma once

// The query model of the paged database view: the rows of one page, with
// per-column alignment, and a hovered row and a masked column driven by the
// model's dynamic properties ("hoverRow", "hoverBgColor", "hoverTextColor";
// "hideColumn", "hideStart", "hideEnd", "hideLetter").

#include <QList>
#include <QSqlQueryModel>

class DbPageModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit DbPageModel(QObject *pParent = nullptr);

    void setAllCenter(bool allCenter) { m_bAllCenter = allCenter; }
    void setAlignCenterColumn(const QList<int> &alignCenterColumn) { m_objCenterColumns = alignCenterColumn; }
    void setAlignRightColumn(const QList<int> &alignRightColumn) { m_objRightColumns = alignRightColumn; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    bool m_bAllCenter = false;
    QList<int> m_objCenterColumns;
    QList<int> m_objRightColumns;
};
