// Frames parsed per second from an in-memory stream: slave request cutting
// of a long stream, and master exchanges (frame built, written, reply
// extracted and checked) with the reply handed in at once.

#include "comm/modbuscodec.h"
#include "support/linkrecords.h"
#include "support/memoryport.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// Times a MemoryPort on its own: bytes go in through Receive by direct calls and no event loop is
// run. The slave benchmark cuts a stream prepared before the timing starts, so building the frames
// costs it nothing. The master benchmark plays both ends on one port, and building each reply is
// part of its time. The framing is the argument of both, and main silences Qt's messages before
// the runs so that printing does not weigh on the figures.
void Quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

LINK_SEND_DATA_S Message(quint8 nFuncCode, const QByteArray &objData)
{
    return UnitRequest(0, nFuncCode, objData, 60000);
}

// The frames of a stream of requests, alternately reads and 10-register writes.
QByteArray RequestStream(quint16 nTransMode, int nFrames)
{
    MemoryPort objFramer(PORT_WORK_MASTER, nTransMode);
    const LINK_SEND_DATA_S stRead = Message(3, BuildReadRequestData(0, 10));
    const LINK_SEND_DATA_S stWrite = Message(16, BuildWriteRequestData(16, 0, QByteArray(20, '\x11'), 0));
    QByteArray objStream;
    // Even i gives the read and odd i the write, so 1000 frames hold 500 of each.
    for (int i = 0; i < nFrames; ++i)
        objFramer.BuildFrame(i % 2 ? stWrite : stRead, objStream);
    return objStream;
}

void SlaveCutsRequests(benchmark::State &objState)
{
    const quint16 nTransMode = quint16(objState.range(0));
    constexpr int nFrames = 1000;
    const QByteArray objStream = RequestStream(nTransMode, nFrames);
    MemoryPort objPort(PORT_WORK_SLAVE, nTransMode);
    objPort.StartWork();
    for (auto _ : objState) {
        // Pieces of 256 bytes do not line up with the frames, so a frame can be split between two
        // Receive calls. The stream ends on a whole frame, so the next iteration starts cleanly at
        // its beginning.
        for (int nPos = 0; nPos < objStream.size(); nPos += 256)
            objPort.Receive(objStream.mid(nPos, 256));
    }
    objState.SetItemsProcessed(objState.iterations() * nFrames);
    objState.SetBytesProcessed(objState.iterations() * objStream.size());
}

void MasterExchanges(benchmark::State &objState)
{
    const quint16 nTransMode = quint16(objState.range(0));
    MemoryPort objPort(PORT_WORK_MASTER, nTransMode);
    objPort.StartWork();
    LINK_SEND_DATA_S stRequest = Message(3, BuildReadRequestData(0, 10));
    // The first data byte is the byte count of the reply: 10 registers of 2 bytes make 20, which
    // must match the request above.
    LINK_SEND_DATA_S stReply = Message(3, QByteArray(1, char(20)) + QByteArray(20, '\x22'));
    for (auto _ : objState) {
        // The request has to be queued before its reply is handed in, or the reply would have no
        // exchange to belong to.
        objPort.AddSendData({stRequest}, false);
        QByteArray objReply;
        objPort.BuildFrame(stReply, objReply);
        objPort.Receive(objReply);
        objPort.m_objWritten.clear();
        // Both numbers start at 0 and step together, so each reply carries the number of the
        // request it answers.
        ++stRequest.nSN;
        ++stReply.nSN;
    }
    objState.SetItemsProcessed(objState.iterations());
}

} // namespace

BENCHMARK(SlaveCutsRequests)->ArgName("framing")->Arg(TRANS_MODE_RTU)->Arg(TRANS_MODE_ASCII)->Arg(TRANS_MODE_MBAP);
BENCHMARK(MasterExchanges)->ArgName("framing")->Arg(TRANS_MODE_RTU)->Arg(TRANS_MODE_ASCII)->Arg(TRANS_MODE_MBAP);

int main(int argc, char **argv)
{
    QCoreApplication objApp(argc, argv);
    qInstallMessageHandler(Quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
