#pragma once

// Picks devices of the project, narrowed by device type and by channel
// (host devices count as on the channel "HOST"), and, where the caller
// says so, to a set of devices. The ticked devices' IDs are read back after
// the dialog was accepted.

#include "widgets/dlgitemsel.h"

#include <QList>
#include <QSet>

class CDlgDeviceSel : public CDlgItemSel
{
    Q_OBJECT

public:
    // nExcludeID 0 excludes nothing; nTypeMask -1 admits every device type.
    CDlgDeviceSel(quint32 nExcludeID, int nTypeMask, QWidget *pParent = nullptr);

    void GetSelDeviceIDs(QList<quint32> &objIDs) const;
    // Lists only these devices, whatever the filters admit besides.
    void AdmitOnly(const QSet<quint32> &setDeviceIDs);

public slots:
    void slFilterType();
    void slFilterPort();

private:
    void RefreshDeviceItems();
    bool IsTypeAdmitted(quint32 nDeviceType) const;
    bool IsAnyPortAdmitted(const QStringList &objPorts) const;
    // Runs the filter dialog over the items; true when they were replaced.
    bool EditFilter(int nTitleMsgID, QList<SEL_ITEM_S> &objItems);

    quint32 m_nExcludeID = 0;
    int m_nTypeMask = -1;
    bool m_bAdmitOnly = false;
    QSet<quint32> m_setAdmitted;
    QList<SEL_ITEM_S> m_objTypeItems;
    QList<SEL_ITEM_S> m_objPortItems;
};
