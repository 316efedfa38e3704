#pragma once

// The port of a serial channel: opens the serial device named by the channel
// with the channel's settings, feeds received bytes to the Modbus framing,
// writes frames, and turns a vanished device into the Fault state.

#include "comm/portmodbus.h"
#include "model/portparastore.h"

#include <QSerialPort>

#include <memory>

class CLineReader;

class CPortCOM : public CPortModbus
{
    Q_OBJECT

public:
    CPortCOM(const QString &strPortName, quint16 nWorkMode, QObject *parent = nullptr);
    ~CPortCOM() override;

    quint16 GetTransMode() override;
    quint16 GetCharType() override;
    bool OpenPort() override;
    void ClosePort() override;
    bool WriteBytes(const QByteArray &objData) override;
    bool TakeSendData(LINK_SEND_DATA_S &stData) override;

public slots:
    void slRecvBuffData();
    void slCOMError(QSerialPort::SerialPortError enError);

    // Bits of one character on the line: start bit, data bits, parity bit
    // and stop bits (1.5 counts as such).
    static double CharBits(const COM_PORT_PARA_S &stPara);

protected:
    // The standard's silences of the line speed and framing, or the
    // channel's own inter-frame silence.
    RTU_SILENCES_S RtuTiming() override;
    bool HasUnreadInput() override;

    QSerialPort *pSerialPort = nullptr;
    COM_PORT_PARA_S stComPara;
    RTU_SILENCES_S stSilences;

private:
    bool FailOpen(QSerialPort *pPort);
    // RTU: the reads of the line's reader, each at the moment it saw them.
    void TakeLineReads();

    // RTU framing reads the line in a thread of its own (the serial port
    // only writes); the other framings read through the serial port.
    std::unique_ptr<CLineReader> pLineReader;
};
