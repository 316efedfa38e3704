#pragma once

// What a Modbus server answers, from the Modbus Application Protocol
// (V1.1b3) and the serial line document (V1.02), for the simulated slave
// that conformancetable::Points() describes, as one table of request and
// answer PDUs in hex. Each case runs over every channel kind, in this
// order; the last cases write the first values back, so the table can run
// again. A case the standard leaves unanswered is not listed here.
//
// The slave (unit 1, named "Boiler 3"): holding registers 0..9 hold 10 x i,
// register 20 a text that makes no number, registers 30 and 31 one 32-bit
// point of 70000; coils 0..3 are 1 0 1 0, discrete inputs 0..1 are 0 1,
// input registers 0..1 hold 1000 and 1001. Nothing else is mapped: a request
// that touches any other address gets exception 2, unless the slave reads
// unmapped addresses as 0 (Cases(..., true) gives that slave's answers).

#include "app/utility.h"
#include "model/configrecords.h"
#include "store/storefixture.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>

namespace conformancetable {

constexpr quint16 UNIT = 1;
inline const char *SLAVE_NAME = "Boiler 3";

struct CASE_S
{
    QString strName;
    QByteArray objRequest;   // hex: function code, then data
    QByteArray objAnswer;    // hex: the answer's function code, then data
};

inline QList<DEVICE_DATA_PARA_S> Points()
{
    const auto point = [](quint16 nBlock, quint16 nAddr, const QString &strFixed, quint16 nSize = 1) {
        const bool bBits = nBlock == DATA_BLOCK_COILS || nBlock == DATA_BLOCK_DISCRETE_INPUTS;
        DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(nBlock, nAddr, nSize, 0, bBits ? 1 : 16 * nSize);
        if (!bBits) {
            stPoint.ShowType = SHOW_TYPE_DEC;
            stPoint.PointNum = 0;
            stPoint.WordOder = 0;
        }
        stPoint.VALUE.Coef_a = strFixed;
        return stPoint;
    };
    QList<DEVICE_DATA_PARA_S> lstPoints;
    for (quint16 i = 0; i < 10; ++i)
        lstPoints << point(DATA_BLOCK_HOLDING_REGS, i, QString::number(10 * i));
    lstPoints << point(DATA_BLOCK_HOLDING_REGS, 20, "abc") << point(DATA_BLOCK_HOLDING_REGS, 30, "70000", 2);
    for (quint16 i = 0; i < 4; ++i)
        lstPoints << point(DATA_BLOCK_COILS, i, i % 2 ? "0" : "1");
    lstPoints << point(DATA_BLOCK_DISCRETE_INPUTS, 0, "0") << point(DATA_BLOCK_DISCRETE_INPUTS, 1, "1");
    lstPoints << point(DATA_BLOCK_INPUT_REGS, 0, "1000") << point(DATA_BLOCK_INPUT_REGS, 1, "1001");
    return lstPoints;
}

// An identification object in hex: its id, its length, its value.
inline QByteArray IdObject(int nID, const QByteArray &objValue)
{
    return QByteArray::number(nID, 16).rightJustified(2, '0') + QByteArray::number(objValue.size(), 16).rightJustified(2, '0')
           + objValue.toHex();
}

// bWithIdentification: the cases of function 43, which libmodbus cannot read.
// bUnmappedZero: the answers of a slave that reads unmapped addresses as 0.
inline QList<CASE_S> Cases(bool bWithIdentification = true, bool bUnmappedZero = false)
{
    const auto unmapped = [bUnmappedZero](const QByteArray &objRefused, const QByteArray &objAsZero) {
        return bUnmappedZero ? objAsZero : objRefused;
    };
    const QByteArray objVendor = IdObject(0, "Korvant");
    const QByteArray objProduct = IdObject(1, SLAVE_NAME);
    const QByteArray objRevision = IdObject(2, g_strAppVersion.toUtf8());
    const QByteArray objCoils247 = "0f000007b1f7" + QByteArray(2 * 247, 'f');
    const QByteArray objRegs123 = "100000007cf6" + QByteArray(2 * 246, '0');

    QList<CASE_S> lstCases{
        // Each function code with its normal answer.
        {"01 read coils", "0100000004", "010105"},
        {"02 read discrete inputs", "0200000002", "020102"},
        {"03 read holding registers", "0300000003", "03060000000a0014"},
        {"04 read input registers", "0400000002", "040403e803e9"},
        {"05 write single coil", "050001ff00", "050001ff00"},
        {"06 write single register", "0600051234", "0600051234"},
        {"15 write multiple coils", "0f000200020103", "0f00020002"},
        {"16 write multiple registers", "1000060002040007 0008", "1000060002"},
        {"the writes read back", "0300050003", "0306123400070008"},
        {"coils read back", "0100000004", "01010f"},
        // (30 AND 0x00f2) OR (0x0025 AND NOT 0x00f2) = 0x17
        {"22 mask write register", "16000300f20025", "16000300f20025"},
        {"the mask write read back", "0300030001", "03020017"},
        // Register 8 written with 99 before 7..9 are read.
        {"23 read/write multiple registers", "17000700030008000102 0063", "17060008 0063005a"},
        {"17 report server id", "11", "110a01ff" + QByteArray(SLAVE_NAME).toHex()},
        {"43/14 basic stream", "2b0e0100", "2b0e0181000003" + objVendor + objProduct + objRevision},
        {"43/14 stream from object 2", "2b0e0102", "2b0e0181000001" + objRevision},
        {"43/14 individual product code", "2b0e0401", "2b0e0481000001" + objProduct},
        {"43/14 stream from an unknown object starts again", "2b0e0107",
         "2b0e0181000003" + objVendor + objProduct + objRevision},
        // Exception 01: a function the slave does not have.
        {"unknown function 0x41", "41", "c101"},
        {"08 diagnostics", "0800000000", "8801"},
        {"43 with another interface", "2b0d0000", "ab01"},
        // Exception 03: quantities and byte counts.
        {"03 quantity 0", "0300000000", "8303"},
        {"03 quantity 126", "030000007e", "8303"},
        {"01 quantity 2001", "01000007d1", "8103"},
        {"02 quantity 0", "0200000000", "8203"},
        {"04 quantity 126", "040000007e", "8403"},
        {"05 value neither on nor off", "0500001234", "8503"},
        {"15 quantity 1969 with its byte count", objCoils247, "8f03"},
        {"15 byte count not matching", "0f0000000a01ff", "8f03"},
        {"15 quantity 0", "0f0000000000", "8f03"},
        {"16 quantity 124, byte count of 123", objRegs123, "9003"},
        {"16 byte count not matching", "100000000203000a00", "9003"},
        {"16 quantity 0", "1000000000 00", "9003"},
        {"23 read quantity 0", "17000000000008000102 0063", "9703"},
        {"23 read quantity 126", "170000007e0008000102 0063", "9703"},
        {"23 write quantity 122", "1700000001000800 7af2" + QByteArray(2 * 242, '0'), "9703"},
        {"23 byte count not matching", "17000000010008000202 0063", "9703"},
        {"43/14 read device id code 0", "2b0e0000", "ab03"},
        {"43/14 read device id code 5", "2b0e0500", "ab03"},
        // Exception 02: addresses outside the slave's points (a slave that
        // reads them as 0 serves 0 there and takes writes there as dropped).
        {"03 where nothing is mapped", "0300320001", unmapped("8302", "03020000")},
        {"03 past the address space", "03ffff0002", "8302"},
        {"01 where nothing is mapped", "0100320001", unmapped("8102", "010100")},
        {"05 where nothing is mapped", "050032ff00", unmapped("8502", "050032ff00")},
        {"06 where nothing is mapped", "0600320001", unmapped("8602", "0600320001")},
        {"16 where nothing is mapped", "1000320001020001", unmapped("9002", "1000320001")},
        {"22 where nothing is mapped", "160032ffff0000", unmapped("9602", "160032ffff0000")},
        {"23 write where nothing is mapped", "17000000010032000102 0063", unmapped("9702", "17020000")},
        {"23 read where nothing is mapped", "17003200010008000102 0063", unmapped("9702", "17020000")},
        {"43/14 individual object the slave lacks", "2b0e0405", "ab02"},
        // A read that covers mapped points in part; a value that makes no number is 03.
        {"03 partly mapped", "0300090004", unmapped("8302", "0308005a000000000000")},
        {"03 value that makes no number", "0300140001", "8303"},
        // The written points get their first values back.
        {"15 restores the coils", "0f000000040105", "0f00000004"},
        {"16 restores the registers", "1000030006 0c 001e0028 0032003c 00460050", "1000030006"},
        // One past the map, each area, reads and writes (the writes leave
        // the values as they are); an address inside a 2-register point is
        // mapped, though alone it is no point to read.
        {"03 one past the holding registers", "0300090002", unmapped("8302", "0304005a0000")},
        {"04 one past the input registers", "0400010002", unmapped("8402", "040403e90000")},
        {"01 one past the coils", "0100030002", unmapped("8102", "010100")},
        {"02 one past the discrete inputs", "0200010002", unmapped("8202", "020101")},
        {"16 one past the holding registers", "100009000204005a0063", unmapped("9002", "1000090002")},
        {"15 one past the coils", "0f000300020100", unmapped("8f02", "0f00030002")},
        {"03 a 2-register point", "03001e0002", "030400011170"},
        {"03 a 2-register point and one past it", "03001e0003", unmapped("8302", "0306000111700000")},
        {"03 the second register of a 2-register point alone", "03001f0001", "8302"},
    };
    for (CASE_S &stCase : lstCases) {
        stCase.objRequest.replace(' ', "");
        stCase.objAnswer.replace(' ', "");
    }
    if (!bWithIdentification) {
        lstCases.erase(std::remove_if(lstCases.begin(), lstCases.end(),
                                      [](const CASE_S &stCase) { return stCase.objRequest.startsWith("2b"); }),
                       lstCases.end());
    }
    return lstCases;
}

} // namespace conformancetable
