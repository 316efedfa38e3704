#pragma once

// Serial devices on Linux. The system enumeration lists real adapters
// (ttyS*, ttyUSB*, ttyACM*) under their short names but never pseudo
// terminals, so a serial channel may also be named by an absolute device
// path (/dev/ttyUSB0, a pty link made by socat). Such a channel exists while
// its path exists, and has vanished once the path is gone.

#include <QString>
#include <QStringList>

// The device path to open for a channel name, or an empty text when no such
// serial device exists now.
QString SerialDeviceLocation(const QString &strPortName);

// Whether a channel name names a serial device that exists now.
bool IsSerialDevicePresent(const QString &strPortName);

// Whether a channel name is an absolute device path that exists now.
bool IsExistingDevicePath(const QString &strPortName);

// The names of the serial ports the system lists now, in its order.
QStringList ListedSerialPortNames();
