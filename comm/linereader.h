#pragma once

// Reads a serial line in a thread of its own and stamps each read with the
// moment its bytes were seen. An RTU line's frames are told apart by
// silences of 1.5 and 3.5 characters, under 2 ms at the faster speeds; the
// port thread, which reads only once its other work lets it, would see the
// bytes late and the silences between them blurred. The port takes the
// stamped reads in its own thread, whenever it gets to them.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>

class CLineReader : public QThread
{
public:
    // Bytes the reader holds for the port at most; it waits beyond.
    static constexpr int MAX_HELD_BYTES = 64 * 1024;

    // One read: its bytes, and when they were seen (NowNs).
    struct CHUNK_S
    {
        qint64 nSeenNs = 0;
        QByteArray objBytes;
    };

    // Reads the descriptor, which it takes over (and closes at the end).
    // fnNotify is called from the reader's thread once something waits to
    // be taken, and not again until it was.
    CLineReader(int nFd, std::function<void()> fnNotify);
    ~CLineReader() override;
    CLineReader(const CLineReader &) = delete;
    CLineReader &operator=(const CLineReader &) = delete;

    // Ends the thread and waits for it.
    void Stop();
    // Everything read since the last take, oldest first; bFailed: reading
    // failed since (the device hung up or went away).
    void Take(QList<CHUNK_S> &lstChunks, bool &bFailed);
    // Whether bytes wait: taken by the reader, or still in the device.
    bool HasPending();

protected:
    void run() override;

private:
    // Queues a read; false once stopping.
    bool Hold(CHUNK_S &&stChunk);
    void Notify();

    const int nFd;
    int nWakeFd = -1;
    std::function<void()> fnNotify;
    std::atomic<bool> bStop{false};
    QMutex objMutex;
    QWaitCondition objRoom;
    QList<CHUNK_S> lstHeld;
    int nHeldBytes = 0;
    bool bFailed = false;
    bool bNotified = false;
};
