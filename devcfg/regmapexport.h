#pragma once

// The register map a device's points make: CSV text with a header line of
// the device type's columns (titles in the current language) and one line
// per point, written so that importing it gives the same points back. No
// widget, no store.

#include "model/configrecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The map's text: fields quoted as RFC 4180 asks, lines ending in CR LF.
QString RegMapExportText(int nDeviceType, quint16 nAddrUIMode, const QList<DEVICE_DATA_PARA_S> &lstPoints);
// The bytes of the file: UTF-8 with a byte-order mark, which spreadsheet
// programs take as UTF-8 whatever the system's code page.
QByteArray RegMapFileBytes(const QString &strText);
