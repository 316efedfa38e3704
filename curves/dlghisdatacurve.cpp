/*
 * Plots recorded points over a range of days in one shared window, and curves replayed from CSV
 * files beside them. The range box and the date fields set the days; slUpdateData then collects
 * the legends, has LoadHisCurves read them and refills the graphs by position. ReplayFile takes
 * another way: it parses a file and adds legends without device or point. Events run while days
 * are being read, so slUpdateData has to cope with graphs, or the window itself, vanishing in the
 * meantime. Axis settings are kept in g_stSysPara and passed from there to the plot.
 */
#include "curves/dlghisdatacurve.h"

#include "app/clock.h"
#include "app/csvtext.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "app/syspara.h"
#include "curves/curvedatarules.h"
#include "curves/curvegraph.h"
#include "curves/dlgcurveyaxismgr.h"
#include "curves/hiscurveload.h"
#include "curves/hisdayfile.h"
#include "curves/hisviewrules.h"
#include "services/hisdatanames.h"
#include "widgets/vrxuicurve.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QSplitter>
#include <QSqlQuery>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Becomes null by itself when the window is deleted in some other way, so GetInstance then creates
// a new one instead of returning a dead pointer.
QPointer<CDlgHisDataCurve> s_pCurveInstance;

const char *const kCurveConnPrefix = "HIS_DATA_DB_R2";

QDateEdit *NewDateEdit(QWidget *pParent)
{
    auto *pEdit = new QDateEdit(pParent);
    pEdit->setFixedSize(120, 30);
    pEdit->setCalendarPopup(true);
    auto *pCalendar = new QCalendarWidget(pEdit);
    pCalendar->setGridVisible(true);
    pEdit->setCalendarWidget(pCalendar);
    pEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return pEdit;
}

// Whether the day's table has the point's column. Asked first because the
// database reads a quoted name it does not know as a text constant: the day
// would add a sample per row instead of nothing.
bool HasHisColumn(const QSqlDatabase &objDb, quint32 nDeviceID, quint32 nDataID)
{
    // The validity test comes first, so the columns of a day that could not be opened are never
    // asked for.
    return objDb.isValid() && HisDayDataColumns(objDb, nDeviceID).contains(GetHisDataColName(nDataID));
}

} // namespace

CDlgHisDataCurve::CDlgHisDataCurve() : CDlgCurveBase(0, nullptr)
{
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    m_bWriteBack = false;
    m_bHisData = true;
    setWindowTitle(GetMsgText(533));
    setMinimumSize(1000, 600);
    InitUI();
}

CDlgHisDataCurve *CDlgHisDataCurve::GetInstance()
{
    // Created on first use and without a parent, so no other widget deletes it; DestroyInstance
    // does that.
    if (s_pCurveInstance.isNull())
        s_pCurveInstance = new CDlgHisDataCurve;
    return s_pCurveInstance;
}

void CDlgHisDataCurve::DestroyInstance()
{
    // Deletion waits for the event loop, so a slot of the window still running can return. The
    // pointer is cleared at once, and a GetInstance call before the deletion already gets a new
    // window.
    if (!s_pCurveInstance.isNull())
        s_pCurveInstance->deleteLater();
    s_pCurveInstance = nullptr;
}

void CDlgHisDataCurve::InitUI()
{
    m_pToolBar = new QToolBar(this);
    m_pToolBar->setIconSize(QSize(30, 30));
    m_pToolBar->setStyleSheet(QStringLiteral("QToolBar { spacing: 5px; }"));
    auto fnAdd = [this](const char *pIcon, int nMsgID, bool bCheckable) {
        auto *pAction = new QAction(QIcon(QString::fromLatin1(pIcon)), GetMsgText(nMsgID), this);
        pAction->setToolTip(GetMsgText(nMsgID));
        pAction->setCheckable(bCheckable);
        pAction->setChecked(false);
        m_pToolBar->addAction(pAction);
        return pAction;
    };
    m_pActAdd = fnAdd(":/img/add", 350, false);
    connect(m_pActAdd, &QAction::triggered, this, &CDlgHisDataCurve::slAddLegend);
    m_pToolBar->addSeparator();
    m_pActCursor = fnAdd(":/img/curser", 998, true);
    connect(m_pActCursor, &QAction::triggered, this, &CDlgHisDataCurve::slEnableCursor);
    m_pActReferLine = fnAdd(":/img/refer", 999, true);
    connect(m_pActReferLine, &QAction::triggered, this, &CDlgHisDataCurve::slEnableReferLine);
    m_pToolBar->addSeparator();
    connect(fnAdd(":/img/capture", 755, false), &QAction::triggered, this, &CDlgHisDataCurve::slScreenshot);
    connect(fnAdd(":/img/screenshot", 754, false), &QAction::triggered, this, &CDlgHisDataCurve::slCopyPixmap);
    connect(fnAdd(":/img/repaly", 1010, false), &QAction::triggered, this, &CDlgHisDataCurve::slImportLegndData);
    m_pToolBar->addSeparator();
    connect(fnAdd(":/img/axis_y1", 1003, false), &QAction::triggered, this, &CDlgHisDataCurve::slEditAxisY1);
    m_pActTimeAxis = fnAdd(":/img/axis_time", 1005, true);
    connect(m_pActTimeAxis, &QAction::triggered, this, &CDlgHisDataCurve::slEditAxisTime);
    connect(fnAdd(":/img/axis_y2", 1004, false), &QAction::triggered, this, &CDlgHisDataCurve::slEditAxisY2);
    m_pToolBar->addSeparator();
    m_pActLegend = fnAdd(":/img/editing", 529, true);
    connect(m_pActLegend, &QAction::triggered, this, &CDlgHisDataCurve::slEditLegend);
    m_pToolBar->addSeparator();

    m_pRangeBox = new QComboBox(m_pToolBar);
    m_pRangeBox->setFixedSize(100, 30);
    // The position of an entry is the range type handed to HisDateRange, so the order has to match
    // the HIS_RANGE_ values.
    for (int nMsgID : {536, 537, 538, 539, 540})
        m_pRangeBox->addItem(GetMsgText(nMsgID));
    m_pRangeBox->setCurrentIndex(HIS_RANGE_TODAY);
    // activated is raised by the user's choice only, so the setCurrentIndex call in
    // slDateTypeChanged does not start the slot again.
    connect(m_pRangeBox, QOverload<int>::of(&QComboBox::activated), this, &CDlgHisDataCurve::slDateTypeChanged);
    m_pToolBar->addWidget(m_pRangeBox);

    auto *pDates = new QWidget(m_pToolBar);
    m_pStartEdit = NewDateEdit(pDates);
    m_pEndEdit = NewDateEdit(pDates);
    auto *pDateRow = new QHBoxLayout(pDates);
    pDateRow->setSpacing(5);
    pDateRow->setContentsMargins(0, 0, 0, 0);
    pDateRow->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pDateRow->addWidget(m_pStartEdit);
    pDateRow->addWidget(new QLabel(QStringLiteral("-"), pDates));
    pDateRow->addWidget(m_pEndEdit);
    m_pToolBar->addWidget(pDates);
    connect(fnAdd(":/img/refresh", 501, false), &QAction::triggered, this, &CDlgHisDataCurve::slUpdateData);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addWidget(m_pToolBar);
    pLayout->addWidget(m_pSplitter, 1);

    // The legend keeps room for a device and point name beside the plot.
    m_pSplitter->setSizes({700, 300});
    InitPlot();
    slEditLegend();
    slEditAxisTime();

    const QDate objToday = CurrentDateTime().date();
    // The box starts on today, whose dates follow from the type; slDateTypeChanged unlocks the
    // fields for a range that is marked editable.
    m_pStartEdit->setEnabled(false);
    m_pEndEdit->setEnabled(false);
    m_pStartEdit->setDate(objToday);
    m_pEndEdit->setDate(objToday);
    slUpdateData();
}

void CDlgHisDataCurve::ApplyAxisPara()
{
    m_pPlot->SetAxisY1Para(g_stSysPara.HisY1);
    m_pPlot->SetAxisY2Para(g_stSysPara.HisY2);
    m_pPlot->replot();
}

void CDlgHisDataCurve::slEditAxisY1()
{
    CDlgCurveYAxisMgr objDlg(GetMsgText(523) + QStringLiteral("(Y1)"), g_stSysPara.HisY1, this);
    // Cancelling leaves both the stored parameters and the plot as they were; on acceptance the
    // parameters are stored first and the plot takes them from there.
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    g_stSysPara.HisY1 = objDlg.GetPara();
    m_pPlot->SetAxisY1Para(g_stSysPara.HisY1);
    m_pPlot->replot();
}

void CDlgHisDataCurve::slEditAxisY2()
{
    CDlgCurveYAxisMgr objDlg(GetMsgText(523) + QStringLiteral("(Y2)"), g_stSysPara.HisY2, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    g_stSysPara.HisY2 = objDlg.GetPara();
    m_pPlot->SetAxisY2Para(g_stSysPara.HisY2);
    m_pPlot->replot();
}

void CDlgHisDataCurve::slAddLegend()
{
    CDlgCurveBase::slAddLegend();
    // A curve just added has no points yet. The reload covers all curves, so they share the same
    // days.
    slUpdateData();
}

void CDlgHisDataCurve::slDateTypeChanged(int nIndex)
{
    const HIS_DATE_RANGE_S stRange =
        HisDateRange(nIndex, CurrentDateTime().date(), m_pStartEdit->date(), m_pEndEdit->date());
    // Brings the box in line when the slot is called from code with an index the user did not
    // pick.
    if (m_pRangeBox->currentIndex() != nIndex)
        m_pRangeBox->setCurrentIndex(nIndex);
    // The range was worked out from the old field values above, so changing the fields here no
    // longer affects it.
    m_pStartEdit->setDate(stRange.objStart);
    m_pEndEdit->setDate(stRange.objEnd);
    m_pStartEdit->setEnabled(stRange.bEditable);
    m_pEndEdit->setEnabled(stRange.bEditable);
    if (stRange.bReload)
        slUpdateData();
}

qint64 CDlgHisDataCurve::CountHisSamples(const QDate &objStart, const QDate &objEnd, quint32 nDeviceID,
                                         quint32 nDataID)
{
    // Adds up the days from start to end, both included. Counting the column leaves out rows where
    // it is NULL. With 100 values on the first day, no such column on the second and 50 on the
    // third, the result is 150; a day that cannot be opened or queried adds nothing, and an end
    // before the start gives 0.
    qint64 nTotal = 0;
    const QString strSql = QStringLiteral("SELECT count(%1) FROM %2")
                               .arg(QuotedHisName(GetHisDataColName(nDataID)),
                                    QuotedHisName(GetHisDataTblName(nDeviceID)));
    for (QDate objDay = objStart; objDay.isValid() && objDay <= objEnd; objDay = objDay.addDays(1)) {
        const QSqlDatabase objDb = OpenHisDayDb(HisDayConnName(QString::fromLatin1(kCurveConnPrefix), objDay), objDay);
        if (!HasHisColumn(objDb, nDeviceID, nDataID))
            continue;
        QSqlQuery objQuery(objDb);
        if (objQuery.exec(strSql) && objQuery.next())
            nTotal += qMax<qint64>(0, objQuery.value(0).toLongLong());
    }
    return nTotal;
}

void CDlgHisDataCurve::slUpdateData()
{
    const QDate objStart = m_pStartEdit->date();
    const QDate objEnd = m_pEndEdit->date();
    // Refused before anything is read or cleared, so the curves on show stay. Equal dates are fine
    // and mean one day.
    if (objEnd < objStart) {
        ShowToast(GetMsgText(535));
        return;
    }
    // Every curve read at once, the days in parallel; the old points stay on
    // show until the new ones are there.
    QList<HIS_CURVE_POINTS_S> lstLoads;
    // Runs parallel to lstLoads: entry i receives the points of load i. Legends without a graph
    // are left out of both lists. The guarded pointers turn null if a graph is deleted while
    // events are handled during the reading.
    QList<QPointer<CCurveGraph>> lstGraphs;
    for (const CURVE_LEGEND_S *pLegend : qAsConst(m_lstLegends)) {
        if (pLegend->pGraph == nullptr)
            continue;
        HIS_CURVE_POINTS_S stLoad;
        stLoad.nDeviceID = pLegend->nDeviceID;
        stLoad.nDataID = pLegend->nDataID;
        lstLoads.append(stLoad);
        lstGraphs.append(pLegend->pGraph);
    }
    // The window may be deleted by the events handled while the days are
    // read (the program closing): the reading stops then, and nothing of
    // the window is touched afterwards.
    const QPointer<CDlgHisDataCurve> pSelf(this);
    std::atomic<bool> bCancel{false};
    // The lambda refers to a local variable of this call, so the connection must not outlive it.
    const QMetaObject::Connection objStop = connect(this, &QObject::destroyed, [&bCancel] { bCancel = true; });
    const bool bLoaded = LoadHisCurves(lstLoads, objStart, objEnd, bCancel);
    if (pSelf.isNull())
        return;
    // Cut on every path where the window still exists, before bCancel goes out of scope. If the
    // window is gone, its connections went with it.
    disconnect(objStop);
    // A load that did not complete leaves the earlier points in place, since clearing starts
    // below.
    if (!bLoaded)
        return;
    // Replayed curves have no table: they end up empty.
    bool bAnyPoint = false;
    for (int i = 0; i < lstGraphs.size(); ++i) {
        CCurveGraph *pGraph = lstGraphs.at(i);
        if (pGraph == nullptr)
            continue;
        // Points are cleared only now that the new ones are at hand. Their x is milliseconds since
        // the epoch held in a double, which is exact for such values, so the cast back loses
        // nothing.
        pGraph->ClearPoints();
        for (const QPointF &objPoint : qAsConst(lstLoads.at(i).vecPoints))
            pGraph->AddPoint(qint64(objPoint.x()), objPoint.y());
        // One point in any curve is enough to fit the time axis to the data. With none, the axis
        // runs from the start of the first day to the start of the day after the last: 1 to 3
        // March gives 1 March 00:00 to 4 March 00:00.
        bAnyPoint = bAnyPoint || !lstLoads.at(i).vecPoints.isEmpty();
    }
    RefreshLegendList();
    m_pPlot->yAxis->rescale(true);
    m_pPlot->yAxis2->rescale(true);
    // Days with nothing recorded show as what they are: the days asked
    // for, empty (a rescale over no points would keep the range before).
    if (bAnyPoint)
        m_pPlot->xAxis->rescale(true);
    else
        m_pPlot->xAxis->setRange(double(objStart.startOfDay().toMSecsSinceEpoch()),
                                 double(objEnd.addDays(1).startOfDay().toMSecsSinceEpoch()));
    m_pPlot->replot();
}

// Returns 0 on success or the number of the message to show. The whole file is parsed before the
// first legend is added, so an unreadable or rejected file leaves the window unchanged.
int CDlgHisDataCurve::ReplayFile(const QString &strFile)
{
    // Decoded and split as the history export writes (kvthreadcsvexport):
    // fields quoted where they hold the separator, a quote or a line break;
    // the unquoted GBK files of earlier versions read as before.
    QFile objFile(strFile);
    if (!objFile.open(QIODevice::ReadOnly))
        return 406;
    const HIS_REPLAY_S stReplay =
        ParseHisReplay(SplitCsvText(DecodeCsvText(objFile.readAll()), CurveCsvSeparator(QLocale::system())));
    if (stReplay.nResult != 0)
        return stReplay.nResult;
    for (const HIS_REPLAY_CURVE_S &stCurve : stReplay.lstCurves) {
        // Device 0 and point 0 mark a curve with no table behind it. A curve that gets no graph is
        // skipped, and the others of the file are still added.
        CCurveGraph *pGraph = AddLegend(0, 0, stCurve.strName, NextCurveColor(), false);
        if (pGraph == nullptr)
            continue;
        for (const QPointF &objPoint : stCurve.vecPoints)
            pGraph->AddPoint(qint64(objPoint.x()), objPoint.y());
    }
    RefreshLegendList();
    m_pPlot->yAxis->rescale(true);
    m_pPlot->xAxis->rescale(true);
    m_pPlot->replot();
    return 0;
}

void CDlgHisDataCurve::slImportLegndData()
{
    QString strFile = PromptOpenFile(this, GetMsgText(1010), FILE_KIND_EXPORT, GetDesktopPath(), GetMsgText(1274));
    // An empty path means no file was chosen, which ends the replay without a message.
    if (strFile.isEmpty())
        return;
    strFile = QDir::toNativeSeparators(strFile);
    const int nResult = ReplayFile(strFile);
    if (nResult != 0)
        ShowToast(GetMsgText(nResult));
}
