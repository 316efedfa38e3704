/*
 * Draws one point's past values from SQLite files, one file per day. Binding a point or
 * double-clicking runs LoadHisData, which walks the days from oldest to today, thins each one and
 * redraws the single graph. The days share one point budget, and a day whose file is missing or
 * cannot be queried is skipped without a message.
 */
#include "board/chiphcurve.h"

#include "app/clock.h"
#include "app/utility.h"
#include "board/chipcurvelook.h"
#include "board/chipkeyreaders.h"
#include "model/datastore.h"
#include "services/hisdatanames.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// Points one load may append over all days together.
constexpr qint64 HIS_POINT_BUDGET = 10000;
// Days visited at most: a profile's period beyond a century holds no day
// files and would only keep the window busy probing for them.
constexpr qint64 HIS_MAX_DAYS = 36525;
// A reader of one day's file, kept for the rest of the program; read-only
// and short on waiting, so a file held by the recorder is skipped, not waited on.
QSqlDatabase HisDayDb(const QDate &objDay, const QString &strPath)
{
    // The day is part of the connection name, so each file has its own connection and later loads
    // find it again.
    const QString strConn = QStringLiteral("HIS_DATA_DB_R2") + objDay.toString(QStringLiteral("yyyyMMdd"));
    if (!QSqlDatabase::contains(strConn)) {
        QSqlDatabase objNew = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), strConn);
        objNew.setDatabaseName(strPath);
        objNew.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=200"));
    }
    // The false keeps database() from opening the file itself. A failed open is not reported here:
    // the caller's query fails and skips the day, and the next load tries again.
    QSqlDatabase objDb = QSqlDatabase::database(strConn, false);
    if (!objDb.isOpen())
        objDb.open();
    return objDb;
}

} // namespace

CChipHCurve::CChipHCurve(QWidget *pParent) : CVrxUICurve(pParent)
{
    InitChipCurveLook(this);
    UseMSecsTimeAxis(this, QStringLiteral("hh:mm:ss\nyyyy-MM-dd"));
    legend->setVisible(false);
    QCPGraph *pGraph = addGraph(xAxis, yAxis);
    pGraph->setAntialiasedScatters(true);
    connect(this, &QCustomPlot::mouseDoubleClick, this, &CChipHCurve::slCurveDoubleClick);
}

qint64 CChipHCurve::HisSampleStep(qint64 nCount, qint64 nQuota)
{
    // The quotient is rounded up past the quota: 25000 rows with quota 10000 give 25000 / 10000 +
    // 1 = 3, so 8333 rows are taken. Rows that fit the quota are all taken.
    return nCount > nQuota ? nCount / nQuota + 1 : 1;
}

void CChipHCurve::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == QLatin1String("tagcolor")) {
        ApplyCurveAxisColor(this, ReadParaColor(strValue), true);
    } else if (strKey == QLatin1String("cvcolor")) {
        if (graphCount() > 0)
            graph(0)->setPen(QPen(ReadParaColor(strValue)));
        replot(QCustomPlot::rpRefreshHint);
    } else if (strKey == QLatin1String("period")) {
        // Zero or unreadable text counts as 1 day. Only the axis moves here; the files are read
        // for the new period at the next LoadHisData.
        m_fPeriodDays = qMax<quint32>(1, ReadParaUInt(strValue));
        const double fNow = NowMSecs();
        xAxis->setRange(fNow - m_fPeriodDays * 86400000.0, fNow);
        replot(QCustomPlot::rpRefreshHint);
    } else {
        WarnInvalidExtroPara("CChipHCurve::setExtroParaValue", strKey, strValue);
    }
}

void CChipHCurve::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    CChipData::SetBindDatas(lstBindDatas);
    LoadHisData();
}

bool CChipHCurve::IsRefreshDue(bool bVisible)
{
    Q_UNUSED(bVisible)
    return false;
}

void CChipHCurve::slCurveDoubleClick(QMouseEvent *pEvent)
{
    Q_UNUSED(pEvent)
    LoadHisData();
}

void CChipHCurve::LoadHisData()
{
    // Returning before the clear leaves an already drawn curve as it is.
    if (m_lstBindDatas.isEmpty() || graphCount() == 0)
        return;
    const CHIP_DATA_BIND_S &stBind = m_lstBindDatas.first();
    QCPGraph *pGraph = graph(0);
    pGraph->data()->clear();
    pGraph->setName(GetDataLabel(stBind.DeviceID, stBind.DataID));
    const QString strTable = GetHisDataTblName(stBind.DeviceID);
    const QString strColumn = GetHisDataColName(stBind.DataID);
    qint64 nBudget = HIS_POINT_BUDGET;
    const qint64 nDays = qMin(HIS_MAX_DAYS, static_cast<qint64>(m_fPeriodDays));
    const QDate objToday = CurrentDateTime().date();
    QVector<QCPGraphData> vecPoints;
    // k counts days back from today: a period of 30 runs from 29 down to 0.
    for (qint64 k = nDays - 1; k >= 0 && nBudget > 0; --k) {
        const qint64 nLeft = k + 1;
        const QDate objDay = objToday.addDays(-k);
        const QString strPath = GetHisDataDbPath(objDay);
        if (!QFileInfo(strPath).isFile())
            continue;
        QSqlDatabase objDb = HisDayDb(objDay, strPath);
        QSqlQuery objCount(objDb);
        if (!objCount.exec(QString("SELECT count(%1) FROM %2").arg(strColumn, strTable)) || !objCount.next())
            continue;
        const qint64 nCount = objCount.value(0).toLongLong();
        if (nCount <= 0)
            continue;
        // What is left of the budget is divided by the days left, so days that used little pass
        // their share on. The first of 30 days gets 10000 / 30 = 333; if the first 29 have no
        // file, today gets all 10000. The minimum of 1 keeps the division in HisSampleStep valid.
        qint64 nQuota = qMax<qint64>(1, nBudget / nLeft);
        const qint64 nStep = HisSampleStep(nCount, nQuota);
        QSqlQuery objRows(objDb);
        objRows.setForwardOnly(true);
        if (!objRows.exec(QString("SELECT %1,%2 FROM %3").arg(QStringLiteral("dtime"), strColumn, strTable)))
            continue;
        qint64 nRowCounter = 0;
        while (objRows.next()) {
            // Takes the last row of each group of nStep: with step 3 these are rows 3, 6, 9.
            if (++nRowCounter < nStep)
                continue;
            nRowCounter = 0;
            const QString strTime = objRows.value(0).toString();
            if (strTime.isEmpty())
                continue;
            vecPoints.append(QCPGraphData(static_cast<double>(TimeTextToMSecs(strTime)),
                                          objRows.value(1).toDouble()));
            --nQuota;
            // Counted only for points really appended, so a row without a time uses up nothing.
            --nBudget;
            if (nQuota <= 0 || nBudget <= 0)
                break;
        }
    }
    // The query sets no row order, so false tells the graph to sort the points by time itself.
    pGraph->data()->add(vecPoints, false);
    pGraph->rescaleValueAxis();
    // Also fits the time axis to the loaded points, replacing the range set with the period.
    pGraph->rescaleAxes();
    replot(QCustomPlot::rpRefreshHint);
}
