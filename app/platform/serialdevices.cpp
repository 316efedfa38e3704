/*
 * Resolves channel names against the system's port list, queried afresh on each call, and against
 * the file system for absolute paths, so answers follow devices as they come and go.
 */
#include "app/platform/serialdevices.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

QString SerialDeviceLocation(const QString &strPortName)
{
    if (strPortName.isEmpty())
        return QString();
    const auto objPorts = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &objInfo : objPorts) {
        if (objInfo.portName() == strPortName)
            return objInfo.systemLocation();
    }
    // A listed ttyUSB0 has already returned its system location; an unlisted /dev/pts/3 stands for
    // itself while it exists, and an unlisted short name gives an empty text.
    return IsExistingDevicePath(strPortName) ? strPortName : QString();
}

bool IsSerialDevicePresent(const QString &strPortName)
{
    return !SerialDeviceLocation(strPortName).isEmpty();
}

bool IsExistingDevicePath(const QString &strPortName)
{
    // A dangling pty link (its socat ended) does not exist: exists() follows links.
    return QDir::isAbsolutePath(strPortName) && QFileInfo::exists(strPortName);
}

QStringList ListedSerialPortNames()
{
    QStringList objNames;
    const auto objPorts = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &objInfo : objPorts)
        objNames.append(objInfo.portName());
    return objNames;
}
