/*
 * Exports day databases to CSV on a worker thread: for each device it gets the column names, opens
 * one file, writes a header and then appends the matching rows day by day. The owner talks to the
 * running loop only through the atomic stop flag, and results go back as signals. Each way out of
 * run passes through Finish. A file that cannot be written does not end the export; it is
 * remembered and makes the final result false.
 */
#include "curves/kvthreadcsvexport.h"

#include "app/csvtext.h"
#include "app/msgtable.h"
#include "app/syspara.h"
#include "curves/curvedatarules.h"
#include "curves/hisdayfile.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "services/corefunc.h"
#include "services/hisdatanames.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextCodec>
#include <QDebug>

namespace {

const char *const kCsvTimeFormat = "yyyy-MM-dd hh:mm:ss";

} // namespace

CKvThreadCsvExport::CKvThreadCsvExport(const QString &strFolder, const QDateTime &dtBegin, const QDateTime &dtEnd,
                                       const QList<quint32> &lstDeviceIDs, QObject *pParent)
    : QThread(pParent), m_strFolder(strFolder), m_dtBegin(dtBegin), m_dtEnd(dtEnd), m_lstDeviceIDs(lstDeviceIDs)
{
    // run emits this signal on the worker thread and needs the list filled when emit returns, so
    // the call has to block. The receiver must live in another thread with a running event loop;
    // in the same thread this connection type deadlocks.
    connect(this, &CKvThreadCsvExport::siGetDeviceFieldNames, CCoreFunc::GetInstance(),
            &CCoreFunc::slGetDeviceFieldNames, Qt::BlockingQueuedConnection);
}

// Title "Plant A" and device "Pump 1" give "Plant_A_HIS_Pump_1_20240305_142530.csv". Without a
// title the name starts with "HIS_".
QString CKvThreadCsvExport::ExportFileName(const QString &strTitle, const QString &strDevName, const QDateTime &dtNow)
{
    const QString strTime = dtNow.toString(QStringLiteral("yyyyMMdd_hhmmss"));
    QString strName = (strTitle.isEmpty() ? QString() : SafeFileNamePart(strTitle) + QLatin1Char('_'))
                      + QStringLiteral("HIS_") + SafeFileNamePart(strDevName) + QLatin1Char('_') + strTime;
    // No hidden file either.
    if (strName.startsWith(QLatin1Char('.')))
        strName[0] = QLatin1Char('_');
    return strName + QStringLiteral(".csv");
}

QString CKvThreadCsvExport::SafeFileNamePart(const QString &strText)
{
    // Letters (of any script), digits, "-", "_" and "." stay as they are;
    // every run of anything else (blanks, brackets, separators, control
    // characters) becomes one "_", and none is left at either end.
    QString strSafe;
    strSafe.reserve(strText.size());
    bool bReplaced = false;
    for (const QChar ch : strText) {
        if (ch.isLetterOrNumber() || ch == QLatin1Char('-') || ch == QLatin1Char('_') || ch == QLatin1Char('.')) {
            // The "_" is added only when a kept character follows, which is why none appears at
            // the ends. "(Pump 1)" becomes "Pump_1": the first bracket finds strSafe still empty,
            // the blank is written before "1", and the last bracket is never followed by anything.
            if (bReplaced && !strSafe.isEmpty())
                strSafe += QLatin1Char('_');
            bReplaced = false;
            strSafe += ch;
        } else {
            bReplaced = true;
        }
    }
    return strSafe.isEmpty() ? QStringLiteral("_") : strSafe;
}

// Only the first and last day are cut by the range. From 5 March 08:00 to 7 March 12:00, 6 March
// gets 00:00:00 to 23:59:59. The query includes both bounds, and the texts hold whole seconds, so
// 23:59:59 closes the day.
QPair<QString, QString> CKvThreadCsvExport::DayBounds(const QDate &objDay, const QDateTime &dtBegin,
                                                      const QDateTime &dtEnd)
{
    const QString strFrom = objDay == dtBegin.date() ? dtBegin.toString(QLatin1String(kCsvTimeFormat))
                                                     : QDateTime(objDay, QTime(0, 0, 0)).toString(QLatin1String(kCsvTimeFormat));
    const QString strTo = objDay == dtEnd.date() ? dtEnd.toString(QLatin1String(kCsvTimeFormat))
                                                 : QDateTime(objDay, QTime(23, 59, 59)).toString(QLatin1String(kCsvTimeFormat));
    return qMakePair(strFrom, strTo);
}

// Progress -1 marks a failed or stopped export. Both signals go out while run is still executing,
// so the thread may not have ended when they arrive.
void CKvThreadCsvExport::Finish(bool bSuccess)
{
    emit siExportFinished(bSuccess);
    emit siProgressUpdated(bSuccess ? 100 : -1);
}

void CKvThreadCsvExport::run()
{
    QTextCodec *pCodec = CsvTextCodec();
    const QDate objFirst = m_dtBegin.date();
    const QDate objLast = m_dtEnd.date();
    if (!pCodec || m_lstDeviceIDs.isEmpty() || !objFirst.isValid() || !objLast.isValid() || objLast < objFirst) {
        Finish(false);
        return;
    }
    const qint64 nDays = objFirst.daysTo(objLast) + 1;
    // At least 1 after the checks above, so the percentage never divides by zero. With 3 days and
    // 2 devices it is 6, and two finished days show 33.
    const qint64 nTotal = nDays * m_lstDeviceIDs.size();
    qint64 nProcessed = 0;
    QElapsedTimer objTimer;
    objTimer.start();
    // The history curve window's replay reads these files with the same
    // separator; names and values holding it, a quote or a line break are
    // quoted.
    const QChar chSep = CurveCsvSeparator(QLocale::system());
    bool bAllWritten = true;

    for (quint32 nDeviceID : qAsConst(m_lstDeviceIDs)) {
        const QString strPath = m_strFolder + QLatin1Char('/')
                              + ExportFileName(g_stSysPara.HisDataTitle.Get(), GetDeviceName(nDeviceID),
                                               QDateTime::currentDateTime());
        QStringList lstFields;
        emit siGetDeviceFieldNames(nDeviceID, lstFields);
        QStringList lstCols;
        // The header starts with the title of the time column, so lstCols[i] belongs to
        // lstHeader[i + 1]. Both lists must grow together to keep titles above their values.
        QStringList lstHeader{GetMsgText(108)};
        for (const QString &strField : qAsConst(lstFields)) {
            const quint32 nDataID = HisDataColDataID(strField);
            if (nDataID == 0)
                continue;
            lstCols.append(strField);
            lstHeader.append(GetDataName(nDeviceID, nDataID));
        }
        // A device without data columns gets no file and does not count as a failure.
        if (lstCols.isEmpty())
            continue;

        QFile objFile(strPath);
        if (!objFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qWarning() << "history export: cannot write" << strPath << objFile.errorString();
            bAllWritten = false;
            continue;
        }
        objFile.write(pCodec->fromUnicode(CsvJoinFields(lstHeader, chSep) + QLatin1Char('\n')));

        const QString strTable = GetHisDataTblName(nDeviceID);
        for (QDate objDay = objFirst; objDay <= objLast; objDay = objDay.addDays(1)) {
            // After a stop the file stays on disk with the rows written so far.
            if (m_nStop.loadRelaxed() != 0) {
                objFile.close();
                Finish(false);
                return;
            }
            const QString strDbPath = GetHisDataDbPath(objDay);
            if (!QFileInfo::exists(strDbPath))
                continue;
            // Carries a stop out of the row loop, so that the query and the connection are
            // released before run returns.
            bool bStopped = false;
            const QString strConn = QStringLiteral("HIS_DATA_DB_R3") + GetHisDataDayText(objDay);
            if (QSqlDatabase::contains(strConn))
                QSqlDatabase::removeDatabase(strConn);
            {
                // The handle and the query live in this inner block because removeDatabase below
                // needs them gone: Qt warns of a connection still in use otherwise.
                QSqlDatabase objDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), strConn);
                objDb.setDatabaseName(strDbPath);
                objDb.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
                if (objDb.open()) {
                    // A past day may lack columns added later: those fields stay empty
                    // instead of the whole day failing.
                    const QStringList lstDayCols = HisDayDataColumns(objDb, nDeviceID);
                    const QSet<QString> setHave(lstDayCols.cbegin(), lstDayCols.cend());
                    if (!setHave.isEmpty()) {
                        QStringList lstSelect{QStringLiteral("dtime")};
                        // NULL holds the place of a missing column. With columns A, B, C and a day
                        // that has only A and C, the query selects dtime, A, NULL, C, and the
                        // values still fit the header.
                        for (const QString &strCol : qAsConst(lstCols))
                            lstSelect.append(setHave.contains(strCol) ? QuotedHisName(strCol) : QStringLiteral("NULL"));
                        const QPair<QString, QString> objBounds = DayBounds(objDay, m_dtBegin, m_dtEnd);
                        QSqlQuery objQuery(objDb);
                        // Rows are read once from front to back, so the driver need not keep those
                        // already passed. It has to be set before exec.
                        objQuery.setForwardOnly(true);
                        objQuery.prepare(QStringLiteral("select %1 from %2 where dtime >= ? and dtime <= ?")
                                             .arg(lstSelect.join(QLatin1Char(',')), QuotedHisName(strTable)));
                        objQuery.addBindValue(objBounds.first);
                        objQuery.addBindValue(objBounds.second);
                        if (objQuery.exec()) {
                            const int nCount = lstSelect.size();
                            QStringList lstLine;
                            // The flag is looked at when the low eight bits are zero, thus on rows
                            // 256, 512 and so on.
                            qint64 nRow = 0;
                            while (objQuery.next()) {
                                // A day of many points takes seconds: a stop is heard within it too.
                                if ((++nRow & 0xFF) == 0 && m_nStop.loadRelaxed() != 0) {
                                    bStopped = true;
                                    break;
                                }
                                lstLine.clear();
                                for (int i = 0; i < nCount; ++i)
                                    lstLine.append(objQuery.value(i).toString());
                                objFile.write(pCodec->fromUnicode(CsvJoinFields(lstLine, chSep) + QLatin1Char('\n')));
                            }
                        } else {
                            qDebug() << "history export:" << objQuery.lastError().text();
                        }
                    }
                    objDb.close();
                }
            }
            QSqlDatabase::removeDatabase(strConn);
            if (bStopped) {
                objFile.close();
                Finish(false);
                return;
            }
            ++nProcessed;
            // Limits progress signals to about five a second, however quickly the days pass.
            if (objTimer.elapsed() >= 200) {
                emit siProgressUpdated(static_cast<int>(100 * nProcessed / nTotal));
                objTimer.restart();
            }
            QThread::yieldCurrentThread();
        }
        // Buffered bytes may reach the disk only on close, so the error is asked for afterwards; a
        // failed last flush then counts.
        objFile.close();
        if (objFile.error() != QFileDevice::NoError)
            bAllWritten = false;
    }
    Finish(bAllWritten);
}
