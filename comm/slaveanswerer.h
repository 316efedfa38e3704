#pragma once

// What a port asks of a simulated slave to answer a request in the port's
// own thread, without the round trip through the devices' thread. The slave
// builds one when its settings change and hands it to the channels it is
// registered on; the port only ever reads it, so any thread may hold it.

#include "comm/runtimerecords.h"

#include <QByteArray>
#include <QString>

#include <memory>

class CSlaveAnswerer;

// What a port keeps of the kept reads it answered last: a slave finds a
// range read again without its lock. Only the slaves read or fill the
// hints; the port thread owns them and empties them when it is handed
// other slaves.
struct KEPT_READ_HINTS_S
{
    struct HINT_S
    {
        const CSlaveAnswerer *pAnswerer = nullptr;
        quint8 nFuncCode = 0;
        quint16 nStart = 0;
        quint16 nQuantity = 0;
        quint64 nGeneration = 0;            // of the data points, when the hint was made
        std::shared_ptr<const void> pKept;  // what the slave kept for the range
    };
    // A master that polls a few ranges in turn finds each of them here.
    static constexpr int SIZE = 4;
    HINT_S arrHints[SIZE];
    int nNext = 0;                          // the hint replaced next
};

class CSlaveAnswerer
{
public:
    virtual ~CSlaveAnswerer() = default;

    // Whether every request of the slave may be answered by the port; a
    // slave that forwards or merges another device's data points sends all
    // requests of its channels the devices' way.
    virtual bool AnswersInPort() const = 0;
    // Whether the slave is registered on the channel; fixed for the
    // answerer's life, so a port asks once when it is handed the answerers.
    virtual bool RegisteredOn(const QString &strPortName) const = 0;
    // Whether a request to the unit on a channel the slave is registered on
    // is for this slave (it is running, and the unit is its own or a
    // broadcast unit, or any unit with bAnyUnit: it is the only slave of a
    // Modbus TCP channel).
    virtual bool Concerns(quint8 nUnit, bool bAnyUnit) const = 0;
    // Port thread: carries out the request and gives the answer to write,
    // if any. False, with nothing done, when the answer must wait out a
    // delay: the request then goes the devices' way.
    virtual bool AnswerInPort(const QString &strPortName, const LINK_RECV_DATA_S &stReq,
                              LINK_SEND_DATA_S &stAnswer, bool &bHasAnswer) = 0;
    // Port thread: a read of bits or registers (function 1 to 4) to the
    // slave's own unit that it answers as it answered the read of the range
    // before: the answer's data after the function code written to pAnswer
    // (nSize bytes of at most nRoom), with the read reported as AnswerInPort
    // would. False, with nothing done, for anything else, which then takes
    // AnswerInPort's way. nStart is the address as the request carries it;
    // bAnyUnit as for Concerns; stHints are the port thread's own.
    virtual bool AnswerKeptRead(KEPT_READ_HINTS_S &stHints, quint8 nUnit, bool bAnyUnit, quint8 nFuncCode,
                                quint16 nStart, quint16 nQuantity, char *pAnswer, int nRoom, int &nSize)
    {
        Q_UNUSED(stHints)
        Q_UNUSED(nUnit)
        Q_UNUSED(bAnyUnit)
        Q_UNUSED(nFuncCode)
        Q_UNUSED(nStart)
        Q_UNUSED(nQuantity)
        Q_UNUSED(pAnswer)
        Q_UNUSED(nRoom)
        Q_UNUSED(nSize)
        return false;
    }
};
