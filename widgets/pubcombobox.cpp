#include "widgets/pubcombobox.h"

#include "app/enumlabel.h"
#include "app/msgtable.h"

#include <QSignalBlocker>

CPubComboBox::CPubComboBox(QWidget *pParent) : QComboBox(pParent)
{
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CPubComboBox::slIndexChanged);
}

void CPubComboBox::SetItemList(const QList<DATA_ENUM_ITEM_S> &objItems, quint16 nCurID, bool bShowID)
{
    if (&objItems != &m_objItems)
        m_objItems = objItems;

    const QSignalBlocker objBlocker(this);
    clear();
    setCurrentIndex(-1);
    int nCurrent = -1;
    for (int i = 0; i < m_objItems.size(); ++i) {
        const DATA_ENUM_ITEM_S &stItem = m_objItems[i];
        QString strText = GetEnumItemName(&stItem);
        if (bShowID)
            strText += QStringLiteral("-%1").arg(stItem.Value);
        insertItem(i, strText);
        // Compared as int: a value outside 0..65535 never equals a 16-bit id.
        if (stItem.Value == int(nCurID))
            nCurrent = i;
    }
    // The first insert makes entry 0 current; without a match none is, so a
    // stored value missing from the list is not replaced by the first item.
    setCurrentIndex(nCurrent);
}

void CPubComboBox::SetEnumItems(int nEnumKind, quint16 nCurID)
{
    qint32 nCount = 0;
    const DATA_ENUM_ITEM_S *pRows = GetEnumTable(nEnumKind, nCount);
    QList<DATA_ENUM_ITEM_S> objItems;
    for (qint32 i = 0; pRows != nullptr && i < nCount; ++i)
        objItems.append(pRows[i]);
    SetItemList(objItems, nCurID, false);
}

int CPubComboBox::GetCurrItemID() const
{
    const int nIndex = currentIndex();
    if (nIndex < 0 || nIndex >= m_objItems.size())
        return -1;
    return m_objItems[nIndex].Value;
}

void CPubComboBox::slIndexChanged(int nIndex)
{
    if (nIndex >= 0 && nIndex < m_objItems.size())
        emit siUserIndexChanged(m_objItems[nIndex].Value);
}

void CPubComboBox::wheelEvent(QWheelEvent *pEvent)
{
    // A wheel turned over a form must never change a setting by accident.
    Q_UNUSED(pEvent);
}
