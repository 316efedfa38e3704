#pragma once

// A Modbus port whose channel is memory, for tests, fuzzing and benchmarks
// where real timing is not the point: written frames are collected, and
// received bytes are handed in by the caller.

#include "comm/portmodbus.h"

#include <QList>
#include <QMutexLocker>

class MemoryPort : public CPortModbus
{
public:
    MemoryPort(quint16 nWorkMode, quint16 nTransMode, quint16 nCharType = 0)
        : CPortModbus("MEM", nWorkMode), m_nTransMode(nTransMode), m_nCharType(nCharType)
    {
    }

    quint16 GetTransMode() override { return m_nTransMode; }
    quint16 GetCharType() override { return m_nCharType; }

    bool OpenPort() override
    {
        SetState(m_bOpenOk ? PORT_STATE_CONNECTED : PORT_STATE_FAULT);
        return m_bOpenOk;
    }

    bool WriteBytes(const QByteArray &objData) override
    {
        if (m_bFailWrites)
            return false;
        m_objWritten.append(objData);
        return true;
    }

    // Bytes as one read from the channel would bring them.
    void Receive(const QByteArray &objBytes)
    {
        objRecvBuffer.append(objBytes);
        ProcRecvBuffer();
    }

    // The line falls silent for 3.5 characters after the bytes received.
    void Silence() { CutAtSilence(); }
    // The peer may only read, as a TLS client whose role allows no more.
    void SetPeerReadOnly(bool bReadOnly) { stPeer.bReadOnly = bReadOnly; }
    bool HasUnreadInput() override { return m_bUnreadInput; }

    QList<LINK_SEND_DATA_S> Queued()
    {
        QMutexLocker objLock(&objQueueMutex);
        return objSendQueue;
    }

    int RecvBufferSize() const { return objRecvBuffer.size(); }
    int InFlight() const { return objSendContextBuffer.size(); }
    int TimerMode() const { return nTimerMode; }
    // Leaves a wait armed with no timer running, as a lost timer would.
    void StrandTimerMode(int nMode) { nTimerMode = nMode; }

    QList<QByteArray> m_objWritten;
    bool m_bFailWrites = false;
    bool m_bOpenOk = true;
    // Bytes wait in the channel that the port has not read yet.
    bool m_bUnreadInput = false;

private:
    quint16 m_nTransMode;
    quint16 m_nCharType;
};
