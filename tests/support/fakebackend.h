#pragma once

// A stand-in for the maker's back-end server on 127.0.0.1: accepts one
// connection after another on a port picked at run time, in a thread of
// its own (the program under test blocks its thread while it waits), and
// records what each connection sent. In frame mode it reads one request
// frame and answers with scripted chunks; in stream mode (feedback, status
// report) it reads until the peer closes and answers nothing.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QtEndian>

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class FakeBackend
{
public:
    enum Mode
    {
        FrameMode,
        StreamMode,
    };
    // The reply for one request: chunks written in order, with a pause
    // between them. No chunks and bHold keep the connection silent.
    struct Reply
    {
        QList<QByteArray> lstChunks;
        int nPauseMs = 0;
        bool bHold = false;
    };
    using Script = std::function<Reply(const QByteArray &baRequest)>;

    explicit FakeBackend(Mode enMode, Script fnScript = {}) : m_enMode(enMode), m_fnScript(std::move(fnScript))
    {
        m_nListen = ::socket(AF_INET, SOCK_STREAM, 0);
        int nOne = 1;
        ::setsockopt(m_nListen, SOL_SOCKET, SO_REUSEADDR, &nOne, sizeof(nOne));
        sockaddr_in stAddr{};
        stAddr.sin_family = AF_INET;
        stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_nListen, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr));
        ::listen(m_nListen, 8);
        socklen_t nLen = sizeof(stAddr);
        ::getsockname(m_nListen, reinterpret_cast<sockaddr *>(&stAddr), &nLen);
        m_nPort = ntohs(stAddr.sin_port);
        m_objThread = std::thread([this] { Run(); });
    }
    ~FakeBackend()
    {
        m_bStop = true;
        m_objThread.join();
        ::close(m_nListen);
    }
    FakeBackend(const FakeBackend &) = delete;
    FakeBackend &operator=(const FakeBackend &) = delete;

    quint16 port() const { return m_nPort; }
    QList<QByteArray> requests() const
    {
        QMutexLocker objLock(&m_objLock);
        return m_lstRequests;
    }
    int connections() const { return m_nConnections; }

    // One frame as the service writes it.
    static QByteArray Frame(quint32 nCmd, const QByteArray &baPayload, bool bCompress = true)
    {
        const QByteArray baBody = bCompress ? qCompress(baPayload) : baPayload;
        QByteArray baOut(16, '\0');
        qToLittleEndian<quint32>(nCmd, baOut.data());
        qToLittleEndian<quint32>(quint32(baBody.size()), baOut.data() + 12);
        return baOut + baBody;
    }

private:
    bool WaitReadable(int nFd, int nMs)
    {
        pollfd stPoll{nFd, POLLIN, 0};
        return ::poll(&stPoll, 1, nMs) > 0;
    }

    // Reads until nWant bytes are there (nWant < 0: until the peer closes).
    void ReadInto(int nFd, QByteArray &baIn, qint64 nWant)
    {
        char acBuf[65536];
        while ((nWant < 0 || baIn.size() < nWant) && !m_bStop)
        {
            if (!WaitReadable(nFd, 50))
                continue;
            const ssize_t nGot = ::recv(nFd, acBuf, sizeof(acBuf), 0);
            if (nGot <= 0)
                return;
            baIn.append(acBuf, int(nGot));
        }
    }

    void Serve(int nFd)
    {
        QByteArray baIn;
        if (m_enMode == FrameMode)
        {
            ReadInto(nFd, baIn, 16);
            if (baIn.size() >= 16)
                ReadInto(nFd, baIn, 16 + qint64(qFromLittleEndian<quint32>(baIn.constData() + 12)));
        }
        else
        {
            ReadInto(nFd, baIn, -1);
        }
        // A probe that only connects sends nothing and is not a request.
        if (baIn.isEmpty())
        {
            ::close(nFd);
            return;
        }
        {
            QMutexLocker objLock(&m_objLock);
            m_lstRequests.append(baIn);
        }
        const Reply stReply = m_fnScript ? m_fnScript(baIn) : Reply{};
        for (int i = 0; i < stReply.lstChunks.size(); ++i)
        {
            if (i > 0 && stReply.nPauseMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(stReply.nPauseMs));
            const QByteArray &baChunk = stReply.lstChunks.at(i);
            ::send(nFd, baChunk.constData(), size_t(baChunk.size()), MSG_NOSIGNAL);
        }
        // A held connection stays open until the client goes away.
        if (stReply.bHold)
        {
            QByteArray baRest;
            ReadInto(nFd, baRest, -1);
        }
        ::close(nFd);
    }

    void Run()
    {
        while (!m_bStop)
        {
            if (!WaitReadable(m_nListen, 50))
                continue;
            const int nFd = ::accept(m_nListen, nullptr, nullptr);
            if (nFd < 0)
                continue;
            ++m_nConnections;
            Serve(nFd);
        }
    }

    Mode m_enMode;
    Script m_fnScript;
    int m_nListen = -1;
    quint16 m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nConnections{0};
    mutable QMutex m_objLock;
    QList<QByteArray> m_lstRequests;
    std::thread m_objThread;
};
