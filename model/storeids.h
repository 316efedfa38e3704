#pragma once

// Identifier allocation and lookup by ID, shared by every container of the
// project store.

#include <QList>
#include <QSet>
#include <QtGlobal>

// Device and data IDs stay below the self data range (0xFFFFF000 upwards).
constexpr quint32 MAX_DEVICE_DATA_ID = 0xFFFFEFFFu;
// Pages, chips, alarms and MQTT links, topics and tags may use the whole range
// except 0.
constexpr quint32 MAX_STORE_ID = 0xFFFFFFFFu;

// The next ID of a container: the largest ID plus one, 1 for an empty one.
// When that would pass nMaxID (only IDs taken from a hand-edited profile get
// there) the first record's ID + 1 that is free and in range is taken, and
// failing that the smallest free ID, so an ID is never handed out twice.
template <typename Container, typename IdOf>
quint32 NextStoreID(const Container &objItems, IdOf fnIdOf, quint32 nMaxID)
{
    quint32 nLargest = 0;
    for (const auto &item : objItems)
        nLargest = qMax(nLargest, quint32(fnIdOf(item)));
    if (nLargest < nMaxID)
        return nLargest + 1;

    QSet<quint32> setUsed;
    for (const auto &item : objItems)
        setUsed.insert(fnIdOf(item));
    for (const auto &item : objItems) {
        const quint64 nNext = quint64(fnIdOf(item)) + 1;
        if (nNext <= nMaxID && !setUsed.contains(quint32(nNext)))
            return quint32(nNext);
    }
    quint32 nFree = 1;
    while (setUsed.contains(nFree))
        ++nFree;
    return nFree;
}

template <typename Container>
quint32 NextStoreID(const Container &objItems, quint32 nMaxID = MAX_STORE_ID)
{
    return NextStoreID(objItems, [](const auto &item) { return item.ID; }, nMaxID);
}

// The first record with the ID, or null. A const container gives a const
// pointer, so getters never detach the stored list.
template <typename Container>
auto FindByID(Container &objItems, quint32 nID) -> decltype(&*objItems.begin())
{
    for (auto &stItem : objItems) {
        if (stItem.ID == nID)
            return &stItem;
    }
    return nullptr;
}

// The index of the first record with the ID, -1 when there is none.
template <typename Record>
int IndexOfID(const QList<Record> &lstItems, quint32 nID)
{
    for (int i = 0; i < lstItems.size(); ++i) {
        if (lstItems.at(i).ID == nID)
            return i;
    }
    return -1;
}
