#pragma once

// Device template files (.dtkorvant): the parameters and data-point table of
// one device, written from a device of the open project and applied to an
// existing device (never creating one). Template bytes also travel through
// the template-sharing service, so what arrives from outside is bounded in
// size and in data points before anything is applied.

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

// What the export dialog tells about a template.
struct TMPL_ATTACH_S
{
    QString Factory;
    QString DeviceName;
    QString DeviceModel;
    QString CfgVersion;
};

// Largest template document and number of data points that an import takes.
constexpr qint64 MAX_TEMPLATE_BYTES = 32 * 1024 * 1024;
constexpr int MAX_TEMPLATE_DATA_POINTS = 65536;

// "OK", or the text of message 338 (unknown device, file not written; the
// file is replaced whole or not at all).
QString ExportDeviceTemplateFile(quint32 nDeviceID, const QString &strPath,
                                 const TMPL_ATTACH_S *pAttach = nullptr);
// True when the device exists and baData holds its template document.
bool ExportDeviceTemplateData(quint32 nDeviceID, const TMPL_ATTACH_S &stAttach, QByteArray &baData);

// "OK" or an error text; on an error the device is untouched. A template
// that gives two data points the same data ID is refused, naming the ID.
QString ImportDeviceTemplateFile(quint32 nDeviceID, const QString &strPath);
// True when the template was applied; on false the device is untouched and
// *pReason, when given, tells a refusal the user can act on (a repeated
// data ID), else stays as it was.
bool ImportDeviceTemplateData(quint32 nDeviceID, const QByteArray &baData, QString *pReason = nullptr);
// Applies a template's DEVICE element: the data points always, the other
// parameters when the device types match. "OK".
QString ImportDeviceCfgNode(quint32 nDeviceID, const pugi::xml_node &objDevice);
