#pragma once

// Reads a Modbus PDU that the user typed to test a data-point table: the
// read responses of function codes 1 to 4 (with the start address of their
// request) and the write requests 5, 6, 15 and 16. The PDU is checked
// first; then each data point of the frame's block that lies wholly inside
// the covered range gets its value text from the frame. Multi-byte numbers
// are big-endian, bits least significant first. No widget, no store.

#include "model/configrecords.h"

#include <QByteArray>
#include <QString>

// A PDU that passed its checks.
struct TEST_FRAME_S
{
    quint8 nFuncCode = 0;
    quint16 nBlock = 0;
    quint16 nWireAddr = 0;   // first address the frame covers, as sent
    quint32 nCount = 0;      // bits or registers covered
    bool bBits = false;
    QByteArray objData;      // the bits, the register bytes or the single written value
};

// 0 when the PDU reads as a frame, else the message of the refusal: 446 no
// or an unknown function code, 447 a length that does not fit, 449 a byte
// count that does not fit the registers.
int ReadTestFrame(quint16 nBngrAddr, const QByteArray &objPdu, TEST_FRAME_S &stFrame);

// The table addresses the frame covers once the device's address offset is
// taken off, cut to 0..65535: the first address and how many follow. False
// when none of them is a table address.
bool GetTestFrameRange(const TEST_FRAME_S &stFrame, qint16 nAddrOffset, quint16 &nFirstAddr, quint16 &nCount);

// The value text of a data point inside the range; false when the frame
// does not carry all of its bits or bytes.
bool DecodeTestFrameValue(const TEST_FRAME_S &stFrame, qint16 nAddrOffset, const DEVICE_DATA_PARA_S &stData,
                          QString &strValue);
