#pragma once

// A combo box filled from {value, name} items that reports the chosen
// item's value instead of its index, and never changes on the mouse wheel.

#include "app/enumitem.h"

#include <QComboBox>
#include <QList>

class CPubComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CPubComboBox(QWidget *pParent = nullptr);

    // Refills the entries without reporting a change; the item whose value
    // is nCurID becomes current (the last one when several are). With
    // bShowID each entry shows "name-value".
    void SetItemList(const QList<DATA_ENUM_ITEM_S> &objItems, quint16 nCurID, bool bShowID);
    // The items of enumeration label table nEnumKind.
    void SetEnumItems(int nEnumKind, quint16 nCurID);
    // The current entry's value; -1 when no entry is current.
    int GetCurrItemID() const;

signals:
    void siUserIndexChanged(int nValue);

public slots:
    void slIndexChanged(int nIndex);

protected:
    void wheelEvent(QWheelEvent *pEvent) override;

private:
    QList<DATA_ENUM_ITEM_S> m_objItems;
};
