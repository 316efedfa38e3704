#pragma once

// The two channel steps shared by the device dialogs and the device list:
// asking which channels a device works on, and the short text of a channel
// list for a table cell.

#include <QString>
#include <QStringList>

// Asks which channels the device belongs to, among those that carry no
// device of another type. A master gets one choice, other types several.
// True when the user confirmed a non-empty choice; false without a dialog
// when there is nothing to choose from or the device has no channel yet.
bool SelectDeviceChannels(quint32 nDeviceType, quint32 nDeviceID, const QStringList &lstCurrPorts,
                          QStringList &lstChosen);

// One channel: its name for text and tooltip. Several: the first name with
// "*" appended, the tooltip all names joined by ", ". None: both empty.
void FormatChannelList(const QStringList &lstPorts, QString &strText, QString &strToolTip);
