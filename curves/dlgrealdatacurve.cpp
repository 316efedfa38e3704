/*
 * Implements one panel of the real-time curve window: its tool bar, context menu, settings
 * dialogs, and the export and replay of curves as CSV. Samples arrive through AddCurveData when
 * pushed or PollCurveValues when fetched, and both append to the graph of a legend. The check
 * states of the start and latest actions are the panel's state, read by the code that refreshes
 * it. Settings are kept in g_stSysPara, which WinPara opens for reading and writing. ExportCurves
 * and ReplayCurves do the file work without asking for a path; the slots around them prompt and
 * report.
 */
#include "curves/dlgrealdatacurve.h"

#include "app/csvtext.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "app/syspara.h"
#include "curves/curvedatarules.h"
#include "curves/curvegraph.h"
#include "curves/dlgcurvebaseparamgr.h"
#include "curves/dlgcurveyaxismgr.h"
#include "device/deviceagent.h"
#include "widgets/curveautorange.h"
#include "widgets/kvtablewidget.h"
#include "widgets/vrxuicurve.h"

#include <QAction>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSaveFile>
#include <QSplitter>
#include <QTextCodec>
#include <QToolBar>
#include <QVBoxLayout>

CDlgRealDataCurve::CDlgRealDataCurve(int nPanel, QWidget *pParent) : CDlgCurveBase(nPanel, pParent)
{
    m_bWriteBack = true;
    m_bHisData = false;
    BuildUI();
    // With this policy both widgets emit a request instead of handling the right click themselves;
    // one slot serves the two and tells them apart by sender().
    m_pPlot->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pLegendTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pPlot, &QWidget::customContextMenuRequested, this, &CDlgRealDataCurve::slShowMenu);
    connect(m_pLegendTable, &QWidget::customContextMenuRequested, this, &CDlgRealDataCurve::slShowMenu);
    // Must run before the first tick, which compares the elapsed time with the panel's update
    // time.
    m_objStopwatch.start();
    m_pToolBar->setVisible(WinPara().ToolBar != 0);
}

CURVE_WIN_PARA_S &CDlgRealDataCurve::WinPara() const
{
    // The reference leads into the global settings, so assigning through it changes them at once,
    // even though the method is const. m_nPanel must be a valid index of CurveWin.
    return g_stSysPara.CurveWin[m_nPanel];
}

bool CDlgRealDataCurve::IsRunning() const
{
    // The action's check state is the only record of running or stopped; it starts checked, so a
    // new panel records at once.
    return m_pActStart->isChecked();
}

bool CDlgRealDataCurve::IsKeepLatest() const
{
    return m_pActLatest->isChecked();
}

QAction *CDlgRealDataCurve::NewAction(const char *pIcon, int nMsgID, bool bCheckable, bool bChecked)
{
    auto *pAction = new QAction(QIcon(QString::fromLatin1(pIcon)), GetMsgText(nMsgID), this);
    // Must precede setChecked, because an action that is not checkable ignores being checked.
    pAction->setCheckable(bCheckable);
    pAction->setChecked(bChecked);
    return pAction;
}

void CDlgRealDataCurve::BuildUI()
{
    m_pActAdd = NewAction(":/img/add", 350, false, false);
    m_pActStart = NewAction(":/img/stop", 415, true, true);
    m_pActLatest = NewAction(":/img/return", 997, true, true);
    m_pActCursor = NewAction(":/img/curser", 998, true, false);
    m_pActReferLine = NewAction(":/img/refer", 999, true, false);
    m_pActScreenshot = NewAction(":/img/capture", 755, false, false);
    m_pActCopy = NewAction(":/img/screenshot", 754, false, false);
    m_pActReplay = NewAction(":/img/repaly", 1010, false, false);
    m_pActExport = NewAction(":/img/fileimsaveas", 376, false, false);
    m_pActY1 = NewAction(":/img/axis_y1", 1003, false, false);
    m_pActTimeAxis = NewAction(":/img/axis_time", 1005, true, false);
    m_pActY2 = NewAction(":/img/axis_y2", 1004, false, false);
    m_pActClearAll = NewAction(":/img/clear", 1080, false, false);
    m_pActAdvPara = NewAction(":/img/syspara", 1001, false, false);
    m_pActLegend = NewAction(":/img/editing", 529, true, false);

    // triggered comes from a user's click, not from setChecked. Code that changes a check state
    // itself must therefore also call the matching slot, as ReplayCurves does.
    connect(m_pActAdd, &QAction::triggered, this, &CDlgRealDataCurve::slAddLegend);
    connect(m_pActStart, &QAction::triggered, this, &CDlgRealDataCurve::slStartCtrl);
    connect(m_pActLatest, &QAction::triggered, this, &CDlgRealDataCurve::slReturnLatest);
    connect(m_pActCursor, &QAction::triggered, this, &CDlgRealDataCurve::slEnableCursor);
    connect(m_pActReferLine, &QAction::triggered, this, &CDlgRealDataCurve::slEnableReferLine);
    connect(m_pActScreenshot, &QAction::triggered, this, &CDlgRealDataCurve::slScreenshot);
    connect(m_pActCopy, &QAction::triggered, this, &CDlgRealDataCurve::slCopyPixmap);
    connect(m_pActReplay, &QAction::triggered, this, &CDlgRealDataCurve::slImportLegndData);
    connect(m_pActExport, &QAction::triggered, this, &CDlgRealDataCurve::slExportLegndData);
    connect(m_pActY1, &QAction::triggered, this, &CDlgRealDataCurve::slEditAxisY1);
    connect(m_pActTimeAxis, &QAction::triggered, this, &CDlgRealDataCurve::slEditAxisTime);
    connect(m_pActY2, &QAction::triggered, this, &CDlgRealDataCurve::slEditAxisY2);
    connect(m_pActClearAll, &QAction::triggered, this, &CDlgRealDataCurve::slClearAllLegendData);
    connect(m_pActAdvPara, &QAction::triggered, this, &CDlgRealDataCurve::slEditAdvPara);
    connect(m_pActLegend, &QAction::triggered, this, &CDlgRealDataCurve::slEditLegend);

    m_pToolBar = new QToolBar(this);
    m_pToolBar->setIconSize(QSize(30, 30));
    m_pToolBar->setStyleSheet("QToolBar { spacing: 5px; }");
    // A null entry stands for a separator. The context menu takes over the tool bar's actions, so
    // this order shapes both.
    const QList<QAction *> lstActions{m_pActAdd,     m_pActStart,    m_pActLatest,   nullptr,        m_pActCursor,
                                      m_pActReferLine, nullptr,      m_pActScreenshot, m_pActCopy,   m_pActReplay,
                                      m_pActExport,  nullptr,        m_pActY1,       m_pActTimeAxis, m_pActY2,
                                      nullptr,       m_pActClearAll, m_pActAdvPara,  m_pActLegend};
    for (QAction *pAction : lstActions) {
        if (pAction == nullptr)
            m_pToolBar->addSeparator();
        else
            m_pToolBar->addAction(pAction);
    }

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addWidget(m_pToolBar);
    // The stretch of 1 gives the spare height to the splitter, while the tool bar keeps its own.
    pLayout->addWidget(m_pSplitter, 1);

    InitPlot();
    // No click has happened yet, so these slots are called by hand to bring the panel in line with
    // the initial check states. slReturnLatest, for example, disables the two time editors because
    // the latest action starts checked.
    slEditLegend();
    slEditAxisTime();
    slReturnLatest();
}

void CDlgRealDataCurve::ApplyAxisPara()
{
    m_pPlot->SetAxisY1Para(WinPara().Y1);
    m_pPlot->SetAxisY2Para(WinPara().Y2);
    m_pPlot->replot();
}

void CDlgRealDataCurve::AddCurveData(quint32 nDeviceID, const QString &strName, quint32 nDataID, qint64 nTime,
                                     double fValue)
{
    // Samples that arrive while the panel is stopped are dropped, not kept for later, so the curve
    // has a gap for that time.
    if (!IsRunning())
        return;
    for (const CURVE_LEGEND_S *pLegend : qAsConst(m_lstLegends)) {
        // Device, data id and name must all agree, and the first legend that fits takes the
        // sample. A sample without a matching legend is ignored.
        if (pLegend->nDeviceID == nDeviceID && pLegend->nDataID == nDataID && pLegend->strName == strName
            && pLegend->pGraph != nullptr) {
            pLegend->pGraph->AddPoint(nTime, fValue);
            return;
        }
    }
}

void CDlgRealDataCurve::PollCurveValues()
{
    // One time is taken for the whole round, so values polled together share the same place on the
    // time axis.
    const qint64 nNow = QDateTime::currentMSecsSinceEpoch();
    for (const CURVE_LEGEND_S *pLegend : qAsConst(m_lstLegends)) {
        // Zero ids mark curves without a data point behind them, such as replayed ones. A named
        // curve is fed through AddCurveData, so polling it would mix two sources.
        if (pLegend->nDeviceID == 0 || pLegend->nDataID == 0 || !pLegend->strName.isEmpty()
            || pLegend->pGraph == nullptr)
            continue;
        QString strValue;
        GetDeviceData(pLegend->nDeviceID, pLegend->nDataID, strValue);
        // Before the first poll the point reads "--": there is nothing to plot yet.
        bool bNumber = false;
        // " 12.5 " is plotted as 12.5; a text that is no number leaves bNumber false and adds no
        // point, where the plain result 0 would draw a false drop.
        const double fValue = strValue.trimmed().toDouble(&bNumber);
        if (bNumber)
            pLegend->pGraph->AddPoint(nNow, fValue);
    }
}

void CDlgRealDataCurve::slEditAxisY1()
{
    CDlgCurveYAxisMgr objDlg(GetMsgText(523) + "(Y1)", WinPara().Y1, this);
    // The dialog is given the current values and its result is read after acceptance, so
    // cancelling changes neither the settings nor the plot.
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    WinPara().Y1 = objDlg.GetPara();
    ApplyAxisPara();
}

void CDlgRealDataCurve::slEditAxisY2()
{
    CDlgCurveYAxisMgr objDlg(GetMsgText(523) + "(Y2)", WinPara().Y2, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    WinPara().Y2 = objDlg.GetPara();
    ApplyAxisPara();
}

void CDlgRealDataCurve::slEditAdvPara()
{
    CDlgCurveBaseParaMgr objDlg(WinPara(), this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    // The whole parameter set is replaced, both Y axes included, so they are applied to the plot
    // again.
    WinPara() = objDlg.GetPara();
    ApplyAxisPara();
}

void CDlgRealDataCurve::slToolBarCtrl()
{
    // isHidden() asks whether the tool bar itself was hidden, so the toggle also works while the
    // whole window is not on screen.
    if (m_pToolBar->isHidden()) {
        m_pToolBar->show();
        WinPara().ToolBar = 1;
    } else {
        m_pToolBar->hide();
        WinPara().ToolBar = 0;
    }
    // The menu entry does not exist until ContextMenu has run once. setChecked raises no triggered
    // signal, so this does not call the slot again.
    if (m_pActToolBar != nullptr)
        m_pActToolBar->setChecked(WinPara().ToolBar != 0);
}

void CDlgRealDataCurve::SelectSplit(quint32 nSplit)
{
    // The number must be stored before the signal: the window's layout slot reads SplitNum instead
    // of receiving it.
    g_stSysPara.SplitNum = nSplit;
    emit siChangedLayout();
}

void CDlgRealDataCurve::slSelSplit1Mode()
{
    SelectSplit(1);
}

void CDlgRealDataCurve::slSelSplit2Mode()
{
    SelectSplit(2);
}

void CDlgRealDataCurve::slSelSplit3Mode()
{
    SelectSplit(3);
}

void CDlgRealDataCurve::slSelSplit4Mode()
{
    SelectSplit(4);
}

void CDlgRealDataCurve::slStartCtrl()
{
    // The action has already changed its check state when this runs. The icon shows what the next
    // click does: stop while running, start while stopped.
    m_pActStart->setIcon(QIcon(m_pActStart->isChecked() ? ":/img/stop" : ":/img/start"));
}

void CDlgRealDataCurve::slReturnLatest()
{
    // While the newest data is followed, each refresh of a visible panel sets the time range
    // itself and would override a range typed in, so both editors are locked.
    const bool bFree = !m_pActLatest->isChecked();
    m_pBegin->setEnabled(bFree);
    m_pStop->setEnabled(bFree);
}

void CDlgRealDataCurve::RescaleToVisible()
{
    RescaleCurveValueAxis(m_pPlot->yAxis);
    // The argument true leaves hidden curves out when the time range is worked out.
    m_pPlot->xAxis->rescale(true);
    m_pPlot->replot();
}

void CDlgRealDataCurve::slClearAllLegendData()
{
    if (!AskYesNo(GetMsgText(1081)))
        return;
    // Points are removed but graphs and legends stay, so new samples continue on the same curves.
    // Replayed curves are emptied too, and nothing fills them again.
    for (int i = 0; i < m_pPlot->graphCount(); ++i) {
        if (auto *pGraph = qobject_cast<CCurveGraph *>(m_pPlot->graph(i)))
            pGraph->ClearPoints();
        else
            m_pPlot->graph(i)->data()->clear();
    }
    RescaleToVisible();
}

QMenu *CDlgRealDataCurve::ContextMenu()
{
    // Built on first use and then reused; building it again would connect the entries twice and
    // leave the old menu behind.
    if (m_pMenu != nullptr)
        return m_pMenu;
    m_pMenu = new QMenu(this);
    // These are the tool bar's own action objects, not copies, so check marks and icons agree in
    // both places.
    m_pMenu->addActions(m_pToolBar->actions());
    m_pMenu->addSeparator();
    m_pActToolBar = m_pMenu->addAction(GetMsgText(868));
    m_pActToolBar->setCheckable(true);
    m_pActToolBar->setChecked(WinPara().ToolBar != 0);
    m_pToolBar->setVisible(WinPara().ToolBar != 0);
    connect(m_pActToolBar, &QAction::triggered, this, &CDlgRealDataCurve::slToolBarCtrl);
    QMenu *pSplit = m_pMenu->addMenu(QIcon(":/img/page_mgr"), GetMsgText(1100));
    const QIcon objIcon(":/img/tmplmgr");
    connect(pSplit->addAction(objIcon, GetMsgText(1101)), &QAction::triggered, this,
            &CDlgRealDataCurve::slSelSplit1Mode);
    connect(pSplit->addAction(objIcon, GetMsgText(1102)), &QAction::triggered, this,
            &CDlgRealDataCurve::slSelSplit2Mode);
    connect(pSplit->addAction(objIcon, GetMsgText(1103)), &QAction::triggered, this,
            &CDlgRealDataCurve::slSelSplit3Mode);
    connect(pSplit->addAction(objIcon, GetMsgText(1104)), &QAction::triggered, this,
            &CDlgRealDataCurve::slSelSplit4Mode);
    return m_pMenu;
}

void CDlgRealDataCurve::slShowMenu(const QPoint &pos)
{
    // The position is relative to the widget that was clicked, so that widget must convert it.
    // When the slot is called directly there is no sender and the panel stands in.
    auto *pFrom = qobject_cast<QWidget *>(sender());
    if (pFrom == nullptr)
        pFrom = this;
    // popup() returns at once; the chosen action runs later from the event loop.
    ContextMenu()->popup(pFrom->mapToGlobal(pos));
}

// Writes the points of each legend's graph as one series and returns a message id: 526 for
// success, 527 for any failure. Legends without a graph are skipped.
int CDlgRealDataCurve::ExportCurves(const QString &strFile)
{
    QTextCodec *pCodec = CsvTextCodec();
    if (pCodec == nullptr)
        return 527;
    QList<CURVE_CSV_SERIES_S> lstSeries;
    for (const CURVE_LEGEND_S *pLegend : qAsConst(m_lstLegends)) {
        if (pLegend->pGraph == nullptr)
            continue;
        CURVE_CSV_SERIES_S stSeries;
        stSeries.strTitle = pLegend->pGraph->DisplayText();
        const QSharedPointer<QCPGraphDataContainer> pData = pLegend->pGraph->data();
        stSeries.vecPoints.reserve(pData->size());
        // Keys are times in milliseconds held as double; that type represents present-day values
        // exactly, so the cast back loses no whole millisecond.
        for (auto it = pData->constBegin(); it != pData->constEnd(); ++it)
            stSeries.vecPoints.append(qMakePair(qint64(it->key), it->value));
        lstSeries << stSeries;
    }
    // The old file is replaced only once the new one is complete.
    QSaveFile objFile(strFile);
    if (!objFile.open(QIODevice::WriteOnly | QIODevice::Text))
        return 527;
    // ReplayCurves asks for the separator in the same way, so a file is read back correctly under
    // the same system locale.
    const QStringList lstLines = CurveCsvLines(lstSeries, CurveCsvSeparator(QLocale::system()));
    for (const QString &strLine : lstLines) {
        if (objFile.write(pCodec->fromUnicode(strLine + '\n')) < 0) {
            // After cancelWriting nothing is moved to the target, so a full disk does not cost the
            // user an earlier export.
            objFile.cancelWriting();
            return 527;
        }
    }
    // commit() can still fail when the finished file is put in place, so its result decides the
    // message.
    return objFile.commit() ? 526 : 527;
}

void CDlgRealDataCurve::slExportLegndData()
{
    if (m_pPlot == nullptr)
        return;
    // The time down to the second keeps proposed names of successive exports apart.
    const QString strProposed = QString("%1/Korvant_RD_%2.csv")
                                    .arg(GetDesktopPath(), QDateTime::currentDateTime().toString("yyyyMMdd_hhmmss"));
    const QString strFile = PromptSaveFile(this, GetMsgText(505), FILE_KIND_EXPORT, strProposed, GetMsgText(1274));
    if (strFile.isEmpty())
        return;
    const int nResult = ExportCurves(strFile);
    ShowToast(nResult == 526 ? GetMsgText(526) + strFile : GetMsgText(527));
}

// Adds the curves of a CSV file to the panel and returns 0, or the message id of the refusal.
// Refusals come before the first change to the panel, so a rejected file leaves it as it was.
int CDlgRealDataCurve::ReplayCurves(const QString &strFile)
{
    QFile objFile(strFile);
    if (!objFile.open(QIODevice::ReadOnly))
        return 406;
    QByteArray objBytes = objFile.read(CURVE_REPLAY_MAX_BYTES);
    // A file of exactly the maximum size is at its end after the read and does not count as cut.
    const bool bCut = !objFile.atEnd();
    if (bCut) {
        // Only whole lines of the part read take part.
        const int nEnd = objBytes.lastIndexOf('\n');
        // With the last line break at index 99 the first 100 bytes stay, the break included; with
        // no line break nothing is left to parse.
        objBytes.truncate(nEnd < 0 ? 0 : nEnd + 1);
    }
    const CURVE_REPLAY_S stReplay =
        ParseCurveReplay(DecodeCsvText(objBytes), CurveCsvSeparator(QLocale::system()));
    if (stReplay.nResult != 0)
        return stReplay.nResult;

    // If the panel went on following the newest data, the next refresh would move the time axis to
    // now and push older replayed points out of view.
    m_pActLatest->setChecked(false);
    slReturnLatest();
    for (const CURVE_CSV_SERIES_S &stSeries : stReplay.lstSeries) {
        // The zero ids keep the curve out of polling and out of the removal of old points. A curve
        // that gets no graph is skipped and the others still load.
        CCurveGraph *pGraph = AddLegend(0, 0, stSeries.strTitle, NextCurveColor(), false);
        if (pGraph == nullptr)
            continue;
        for (const QPair<qint64, double> &objPoint : stSeries.vecPoints)
            pGraph->AddPoint(objPoint.first, objPoint.second);
    }
    RefreshLegendList();
    // Runs after the points are in, because the ranges are worked out from them.
    RescaleToVisible();
    // The two limits are independent, number of curves and bytes read, so one file can cause both
    // notices. What was loaded stays, and the result is still 0.
    if (stReplay.bTruncated)
        ShowToast(GetMsgText(983) + QString::number(CURVE_REPLAY_MAX_CURVES));
    if (bCut)
        ShowToast(GetMsgText(948) + ": " + QDir::toNativeSeparators(strFile));
    return 0;
}

void CDlgRealDataCurve::slImportLegndData()
{
    QString strFile = PromptOpenFile(this, GetMsgText(1010), FILE_KIND_EXPORT, GetDesktopPath(), GetMsgText(1274));
    if (strFile.isEmpty())
        return;
    // Converted here because the path may be shown to the user in a notice.
    strFile = QDir::toNativeSeparators(strFile);
    const int nResult = ReplayCurves(strFile);
    if (nResult != 0)
        ShowToast(GetMsgText(nResult));
}
