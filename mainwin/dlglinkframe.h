#pragma once

// The running log of every frame that a channel sends or receives and of
// every change of a channel's state. Events arrive queued from the port
// threads, are collected as lines and reach the view and the log file once
// per 100 ms tick. The view keeps the lines as the events they are and
// writes out only the rows it shows.

#include "comm/portmgr.h"
#include "comm/runtimerecords.h"
#include "mainwin/framelogview.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QAction;
class QFile;
class CSleepingTick;

class CDlgLinkFrame : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MAX_VIEW_LINES = 2000;
    static constexpr int TICK_MS = 100;

    explicit CDlgLinkFrame(QWidget *pParent = nullptr);
    ~CDlgLinkFrame() override;

    void setVisible(bool bVisible) override;

    CFrameLogView *TextView() const { return m_pTextView; }
    QAction *DockAction() const { return m_pDockAct; }
    QAction *RecvAction() const { return m_pRecvAct; }
    QAction *ColorAction() const { return m_pColorAct; }
    QAction *SaveAction() const { return m_pSaveAct; }
    QAction *RawAction() const { return m_pRawAct; }
    QAction *FilterAction() const { return m_pFilterAct; }
    QAction *ClearAction() const { return m_pClearAct; }
    // The open log file's path; empty while none is open.
    QString LogFilePath() const;
    int LineCount() const { return m_nLineCount; }

signals:
    void siCtrlWindPopup(bool bIsPop);
    void siWindVisible(bool bVisible);

public slots:
    // strLinkName: the connection of a TCP server channel the frame belongs to, if any.
    void slRecordLinkData(const QString &strPortName, quint16 nAddr, LINK_PROC_ERR_EN enType, qint64 nTime,
                          const QByteArray &objLinkData, const QString &strLinkName = QString());
    void slClearText();
    // Writes out the lines since the last tick; false when there were none.
    bool slTimerSaveCheck();
    void slLogSave();
    void slShowDlgFilterPort();
    void slRecvStateCtrl();
    void slCtrlWindPop();

protected:
    virtual void BuildUI();

private:
    bool IsPortShown(const QString &strPortName) const;
    void RecordLine(FRAME_LOG_ROW_S &&stLine);
    // Gives the lines from nFrom on that have none their channel's framing of this moment.
    void SetFraming(QVector<FRAME_LOG_ROW_S> &lstLines, int nFrom = 0) const;
    void SetRecvConnected(bool bOn);
    // Lines go to the log file.
    bool IsSaving() const;
    void UpdateFramesClaim();
    void CloseLogFile();

    CFrameLogView *m_pTextView = nullptr;
    QAction *m_pDockAct = nullptr;
    QAction *m_pRecvAct = nullptr;
    QAction *m_pColorAct = nullptr;
    QAction *m_pClearAct = nullptr;
    QAction *m_pSaveAct = nullptr;
    QAction *m_pRawAct = nullptr;
    QAction *m_pFilterAct = nullptr;
    CSleepingTick *m_pTick = nullptr;
    QFile *m_pLogFile = nullptr;
    QStringList m_objHiddenPorts;
    int m_nTickCount = 0;
    int m_nLineCount = 0;
    // Lines written to the file since its last flush.
    bool m_bUnflushed = false;
    // Lines recorded since the last tick, in order.
    QVector<FRAME_LOG_ROW_S> m_lstPending;
    // The first of them that the view shows: those before it went past the
    // view's cap within the tick and are only for the file.
    int m_nViewFrom = 0;
    // Lines of past ticks the hidden view has not shown yet (only those since
    // it was last emptied), in order.
    QVector<FRAME_LOG_ROW_S> m_lstUnshown;
    // Framing of the channels seen this tick: looked up once a tick, not once a frame.
    mutable QHash<QString, quint16> m_mapTransModes;
    QMetaObject::Connection m_objRecvConn;
    // Held while the log is shown or written to a file: its lines are due
    // at the next tick then.
    // Held while hidden, writing no file and receiving: the relay keeps
    // the latest frames until the log shows them.
    CLatestFramesClaim m_objLatest;
};
