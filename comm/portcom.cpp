#include "comm/portcom.h"

#include "app/platform/serialdevices.h"
#include "comm/linereader.h"

#include <QDebug>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>


CPortCOM::CPortCOM(const QString &strPortName, quint16 nWorkMode, QObject *parent)
    : CPortModbus(strPortName, nWorkMode, parent)
{
}

CPortCOM::~CPortCOM()
{
    ClosePort();
}

quint16 CPortCOM::GetTransMode()
{
    return stComPara.TransMode;
}

quint16 CPortCOM::GetCharType()
{
    return stComPara.CharType;
}

bool CPortCOM::OpenPort()
{
    const QString strLocation = SerialDeviceLocation(strPortName);
    if (strLocation.isEmpty()) {
        qDebug().noquote() << "Port Open Failed by Invalid Port:" << strPortName;
        SetState(PORT_STATE_FAULT);
        return false;
    }
    if (!GetComPortCfg(strPortName, stComPara)) {
        qDebug().noquote() << "ERROR: COM Port Para Get Failed:" << strPortName;
        SetState(PORT_STATE_FAULT);
        return false;
    }
    ClosePort();

    // RTU frames are cut by the line's silences: its bytes are read, and the
    // moment they came noted, in a thread that does nothing else. The line
    // is opened for it before the serial port takes the line for itself.
    const bool bLineTiming = stComPara.TransMode == TRANS_MODE_RTU;
    int nReadFd = -1;
    if (bLineTiming) {
        nReadFd = ::open(QFile::encodeName(strLocation).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (nReadFd < 0) {
            qDebug().noquote() << "ERROR: Port Open Failed:" << strPortName << qt_error_string(errno);
            SetState(PORT_STATE_FAULT);
            return false;
        }
    }
    auto *pPort = new QSerialPort(this);
    pPort->setPortName(strLocation);
    pPort->setReadBufferSize(MAX_READ_SLICE);
    const bool bSet = pPort->setBaudRate(stComPara.Baund, QSerialPort::AllDirections)
                      && pPort->setParity(ToSerialParity(stComPara.Parity))
                      && pPort->setStopBits(ToSerialStopBits(stComPara.StopBit))
                      && pPort->setDataBits(ToSerialDataBits(stComPara.DataBit))
                      && pPort->setFlowControl(ToSerialFlowControl(stComPara.FlowCtrl));
    if (!bSet) {
        qDebug().noquote() << "ERROR: Port Para Set Failed:" << strPortName;
        if (nReadFd >= 0)
            ::close(nReadFd);
        return FailOpen(pPort);
    }
    if (!pPort->open(bLineTiming ? QIODevice::WriteOnly : QIODevice::ReadWrite)) {
        qDebug().noquote() << "ERROR: Port Open Failed:" << strPortName << pPort->errorString();
        if (nReadFd >= 0)
            ::close(nReadFd);
        return FailOpen(pPort);
    }

    // Bytes with parity or framing errors are passed on unchanged: that is
    // QSerialPort's only behaviour in Qt 5.15 (its error policy setter is obsolete).
    pPort->setDataTerminalReady(stComPara.DTR != 0);
    pSerialPort = pPort;
    stSilences = RtuLineSilences(stComPara.Baund, CharBits(stComPara), stComPara.FrameSilence);
    connect(pSerialPort, &QSerialPort::readyRead, this, &CPortCOM::slRecvBuffData);
    connect(pSerialPort, &QSerialPort::errorOccurred, this, &CPortCOM::slCOMError);
    if (bLineTiming) {
        pLineReader = std::make_unique<CLineReader>(nReadFd, [this] {
            QMetaObject::invokeMethod(this, [this] { TakeLineReads(); }, Qt::QueuedConnection);
        });
        pLineReader->start();
    }
    qDebug().noquote() << "Port Open Success:" << strPortName << stComPara.TransMode;
    SetState(PORT_STATE_CONNECTED);
    return true;
}

bool CPortCOM::FailOpen(QSerialPort *pPort)
{
    pPort->close();
    pPort->deleteLater();
    SetState(PORT_STATE_FAULT);
    return false;
}

void CPortCOM::ClosePort()
{
    // Before the serial port goes: the reader holds the line open too.
    pLineReader.reset();
    if (!pSerialPort)
        return;
    // The device goes away later; nothing it reports meanwhile concerns the port.
    disconnect(pSerialPort, nullptr, this, nullptr);
    pSerialPort->clear();
    pSerialPort->close();
    pSerialPort->deleteLater();
    pSerialPort = nullptr;
    qDebug().noquote() << "Port Closed:" << strPortName;
}

bool CPortCOM::WriteBytes(const QByteArray &objData)
{
    if (!pSerialPort)
        return false;
    if (pSerialPort->write(objData) < 0)
        return false;
    pSerialPort->flush();
    return true;
}

bool CPortCOM::TakeSendData(LINK_SEND_DATA_S &stData)
{
    if (!CPortModbus::TakeSendData(stData))
        return false;
    // A serial master always leaves the line quiet for a moment between exchanges.
    if (nWorkMode == PORT_WORK_MASTER && stData.nIntervalTime < MIN_WORK_TIMER_MS)
        stData.nIntervalTime = MIN_WORK_TIMER_MS;
    return true;
}

double CPortCOM::CharBits(const COM_PORT_PARA_S &stPara)
{
    const double fData = stPara.DataBit == 1 ? 7.0 : 8.0;
    const double fParity = stPara.Parity != 0 ? 1.0 : 0.0;
    const double fStop = stPara.StopBit == 1 ? 1.5 : (stPara.StopBit == 2 ? 2.0 : 1.0);
    return 1.0 + fData + fParity + fStop;
}

RTU_SILENCES_S CPortCOM::RtuTiming()
{
    return stSilences;
}

bool CPortCOM::HasUnreadInput()
{
    if (pLineReader)
        return pLineReader->HasPending();
    if (!pSerialPort)
        return false;
    const qintptr nHandle = pSerialPort->handle();
    int nPending = 0;
    return nHandle >= 0 && ::ioctl(int(nHandle), FIONREAD, &nPending) == 0 && nPending > 0;
}

void CPortCOM::slRecvBuffData()
{
    if (!pSerialPort)
        return;
    AppendReadable(pSerialPort);
    ProcRecvBuffer();
}

void CPortCOM::TakeLineReads()
{
    if (!pLineReader)
        return;
    QList<CLineReader::CHUNK_S> lstReads;
    bool bFailed = false;
    pLineReader->Take(lstReads, bFailed);
    // Each read on its own, at the moment it came: the silences between
    // them cut the frames, however late this thread gets to them.
    for (const CLineReader::CHUNK_S &stRead : qAsConst(lstReads)) {
        BeginLineRead(stRead.objBytes.size(), stRead.nSeenNs);
        objRecvBuffer.append(stRead.objBytes);
        ProcRecvBuffer();
        EndLineRead();
    }
    if (bFailed)
        slCOMError(QSerialPort::ReadError);
}

void CPortCOM::slCOMError(QSerialPort::SerialPortError enError)
{
    // A device that goes away reports a resource error, or, on Linux, where
    // a hung-up line reads as end of file, a read error.
    if (enError == QSerialPort::ResourceError || enError == QSerialPort::ReadError) {
        // An unplugged adapter reports this before the system has let go of
        // it; give the system a moment before asking whether it is gone.
        QThread::msleep(100);
        if (!IsSerialDevicePresent(strPortName)) {
            qDebug().noquote() << "Port Disapear!" << strPortName;
            SetState(PORT_STATE_FAULT);
            // A dead line would go on reporting end of file for ever.
            ClosePort();
            return;
        }
        if (enError == QSerialPort::ResourceError)
            return;
    }
    // Line errors of a device that is still there leave it Connected, but
    // never lift a port out of Fault: only a restart of the channel does.
    if (GetState() != PORT_STATE_FAULT)
        SetState(PORT_STATE_CONNECTED);
}
