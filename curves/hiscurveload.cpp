#include "curves/hiscurveload.h"

#include "curves/hisdayreader.h"
#include "curves/hisviewrules.h"
#include "services/hisdatanames.h"

#include <QAtomicInt>
#include <QEventLoop>
#include <QHash>
#include <QRunnable>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Days read at once: enough to use the cores a desk machine has, few
// enough to leave the others their share.
constexpr int MAX_READERS = 4;

// The curves of one device, by the column they read.
struct DEVICE_CURVES_S
{
    quint32 nDeviceID = 0;
    QHash<QString, QList<int>> hashColumns;  // "D_<n>" -> curve indices
};

// What one day holds for one device: the curves' columns its table has,
// and its row count.
struct DAY_DEVICE_S
{
    QStringList lstColumns;
    qint64 nRows = 0;
};

// What one day gives each curve: its points and its non-empty values.
struct DAY_POINTS_S
{
    std::vector<QVector<QPointF>> vecPoints;
    std::vector<qint64> vecSamples;
};

QThreadPool &ReaderPool()
{
    static QThreadPool *s_pPool = [] {
        auto *pPool = new QThreadPool;
        pPool->setMaxThreadCount(qBound(1, QThread::idealThreadCount(), MAX_READERS));
        return pPool;
    }();
    return *s_pPool;
}

// Runs fnDay for every day index on the reader threads and returns when all
// are done, handling events other than user input meanwhile so the windows
// keep painting. Days not begun when bCancel is set are skipped.
void RunDays(int nDays, std::atomic<bool> &bCancel, const std::function<void(int)> &fnDay)
{
    if (nDays <= 0)
        return;
    QEventLoop objLoop;
    QAtomicInt nLeft(nDays);
    for (int d = 0; d < nDays; ++d) {
        ReaderPool().start(QRunnable::create([&objLoop, &nLeft, &bCancel, &fnDay, d] {
            if (!bCancel.load(std::memory_order_relaxed))
                fnDay(d);
            if (!nLeft.deref())
                QMetaObject::invokeMethod(&objLoop, "quit", Qt::QueuedConnection);
        }));
    }
    if (nLeft.loadAcquire() > 0)
        objLoop.exec(QEventLoop::ExcludeUserInputEvents);
    // Only the last reader ends the loop: ended earlier, every loop of the
    // thread was told to end, and the program quits without these days.
    if (nLeft.loadAcquire() > 0)
        bCancel = true;
    // The last reader may still be on its way out of its task.
    ReaderPool().waitForDone();
}

// Group sizes below 3 all mean that nothing is thinned.
qint64 EffectiveGroup(qint64 nGroup)
{
    return nGroup < 3 ? 0 : nGroup;
}

// Reads one day for the curves in setCurves (all when empty), each thinned
// with its group size.
void ReadDay(const QDate &objDay, const QList<DEVICE_CURVES_S> &lstDevices, const std::vector<DAY_DEVICE_S> &vecDay,
             const QVector<qint64> &vecGroups, const QSet<int> &setCurves, const std::atomic<bool> &bCancel,
             DAY_POINTS_S &stOut)
{
    const CHisDayReader objReader(objDay);
    if (!objReader.IsOpen())
        return;
    for (int n = 0; n < lstDevices.size(); ++n) {
        const DEVICE_CURVES_S &stDevice = lstDevices.at(n);
        // The columns to read and, for each, the curves it feeds.
        QStringList lstRead;
        std::vector<QList<int>> vecFeeds;
        for (const QString &strColumn : vecDay.at(size_t(n)).lstColumns) {
            QList<int> lstFeeds;
            for (int nCurve : stDevice.hashColumns.value(strColumn)) {
                if (setCurves.isEmpty() || setCurves.contains(nCurve))
                    lstFeeds.append(nCurve);
            }
            if (!lstFeeds.isEmpty()) {
                lstRead.append(strColumn);
                vecFeeds.push_back(lstFeeds);
            }
        }
        if (lstRead.isEmpty())
            continue;
        std::vector<CHisDayThinner> vecThinners;
        std::vector<std::vector<size_t>> vecColumnThinners(vecFeeds.size());
        for (size_t c = 0; c < vecFeeds.size(); ++c) {
            for (int nCurve : vecFeeds.at(c)) {
                vecColumnThinners[c].push_back(vecThinners.size());
                vecThinners.emplace_back(vecGroups.at(nCurve), &stOut.vecPoints[size_t(nCurve)]);
            }
        }
        std::vector<qint64> vecSamples(vecFeeds.size(), 0);
        CHisTimeReader objTimes;
        qint64 nTime = 0;
        const bool bRead = objReader.ReadRows(stDevice.nDeviceID, lstRead, [&](const HIS_DAY_ROW_S &stRow) {
            const bool bTime = objTimes.Read(stRow.pTime, stRow.nTimeLen, nTime);
            for (size_t c = 0; c < vecFeeds.size(); ++c) {
                if (stRow.vecNull[c] == 0)
                    ++vecSamples[c];
                // A row without a readable time has no place on the time axis.
                if (!bTime)
                    continue;
                const QPointF objPoint(double(nTime), stRow.vecValues[c]);
                for (size_t nThinner : vecColumnThinners[c])
                    vecThinners[nThinner].Add(objPoint);
            }
            return !bCancel.load(std::memory_order_relaxed);
        });
        if (bCancel.load(std::memory_order_relaxed))
            return;
        if (!bRead) {
            // A day whose table cannot be read adds neither points nor samples.
            for (const QList<int> &lstFeeds : vecFeeds) {
                for (int nCurve : lstFeeds)
                    stOut.vecPoints[size_t(nCurve)].clear();
            }
            continue;
        }
        for (CHisDayThinner &objThinner : vecThinners)
            objThinner.Finish();
        for (size_t c = 0; c < vecFeeds.size(); ++c) {
            for (int nCurve : vecFeeds.at(c))
                stOut.vecSamples[size_t(nCurve)] += vecSamples.at(c);
        }
    }
}

} // namespace

bool LoadHisCurves(QList<HIS_CURVE_POINTS_S> &lstCurves, const QDate &objStart, const QDate &objEnd,
                   std::atomic<bool> &bCancel)
{
    const int nCurves = lstCurves.size();
    QList<DEVICE_CURVES_S> lstDevices;
    for (int i = 0; i < nCurves; ++i) {
        HIS_CURVE_POINTS_S &stCurve = lstCurves[i];
        stCurve.vecPoints.clear();
        stCurve.nSamples = 0;
        if (stCurve.nDeviceID == 0 || stCurve.nDataID == 0)
            continue;
        auto it = std::find_if(lstDevices.begin(), lstDevices.end(),
                               [&](const DEVICE_CURVES_S &stDevice) { return stDevice.nDeviceID == stCurve.nDeviceID; });
        if (it == lstDevices.end()) {
            DEVICE_CURVES_S stDevice;
            stDevice.nDeviceID = stCurve.nDeviceID;
            lstDevices.append(stDevice);
            it = lstDevices.end() - 1;
        }
        it->hashColumns[GetHisDataColName(stCurve.nDataID)].append(i);
    }
    QList<QDate> lstDays;
    for (QDate objDay = objStart; objDay.isValid() && objDay <= objEnd; objDay = objDay.addDays(1))
        lstDays.append(objDay);
    if (lstDevices.isEmpty() || lstDays.isEmpty())
        return true;

    // The columns and row counts of every day first. A table's row count
    // bounds the samples of each of its columns and is known without
    // reading the rows; the samples themselves are counted as the rows are
    // read.
    std::vector<std::vector<DAY_DEVICE_S>> vecDays(size_t(lstDays.size()),
                                                   std::vector<DAY_DEVICE_S>(size_t(lstDevices.size())));
    RunDays(lstDays.size(), bCancel, [&](int d) {
        const CHisDayReader objReader(lstDays.at(d));
        if (!objReader.IsOpen())
            return;
        for (int n = 0; n < lstDevices.size(); ++n) {
            DAY_DEVICE_S &stDay = vecDays[size_t(d)][size_t(n)];
            for (const QString &strColumn : objReader.DataColumns(lstDevices.at(n).nDeviceID)) {
                if (lstDevices.at(n).hashColumns.contains(strColumn))
                    stDay.lstColumns.append(strColumn);
            }
            if (!stDay.lstColumns.isEmpty())
                stDay.nRows = objReader.RowCount(lstDevices.at(n).nDeviceID);
        }
    });
    if (bCancel)
        return false;
    QVector<qint64> vecGroups(nCurves, 0);
    {
        QVector<qint64> vecBound(nCurves, 0);
        for (const std::vector<DAY_DEVICE_S> &vecDay : vecDays) {
            for (int n = 0; n < lstDevices.size(); ++n) {
                for (const QString &strColumn : vecDay.at(size_t(n)).lstColumns) {
                    for (int nCurve : lstDevices.at(n).hashColumns.value(strColumn))
                        vecBound[nCurve] += vecDay.at(size_t(n)).nRows;
                }
            }
        }
        for (int i = 0; i < nCurves; ++i)
            vecGroups[i] = HisThinGroupSize(vecBound.at(i));
    }

    // Each day once for all curves, thinned with the groups of those bounds.
    // A curve with empty values may need a smaller group: only such a curve
    // is read once more, with the group of its samples.
    QSet<int> setCurves;
    for (int nPass = 0; nPass < 2; ++nPass) {
        std::vector<DAY_POINTS_S> vecOut(size_t(lstDays.size()));
        RunDays(lstDays.size(), bCancel, [&](int d) {
            DAY_POINTS_S &stOut = vecOut[size_t(d)];
            stOut.vecPoints.resize(size_t(nCurves));
            stOut.vecSamples.resize(size_t(nCurves), 0);
            ReadDay(lstDays.at(d), lstDevices, vecDays.at(size_t(d)), vecGroups, setCurves, bCancel, stOut);
        });
        if (bCancel)
            return false;
        QSet<int> setAgain;
        for (int i = 0; i < nCurves; ++i) {
            if (!setCurves.isEmpty() && !setCurves.contains(i))
                continue;
            HIS_CURVE_POINTS_S &stCurve = lstCurves[i];
            stCurve.vecPoints.clear();
            stCurve.nSamples = 0;
            for (const DAY_POINTS_S &stDay : vecOut) {
                stCurve.vecPoints << stDay.vecPoints.at(size_t(i));
                stCurve.nSamples += stDay.vecSamples.at(size_t(i));
            }
            const qint64 nExact = HisThinGroupSize(stCurve.nSamples);
            if (EffectiveGroup(nExact) != EffectiveGroup(vecGroups.at(i))) {
                vecGroups[i] = nExact;
                setAgain.insert(i);
            }
        }
        if (setAgain.isEmpty())
            break;
        setCurves = setAgain;
    }
    return true;
}
