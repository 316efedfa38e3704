#pragma once

// Writes the recorded history of several devices over a date-time range into
// one CSV file per device, in its own thread, with progress and stop.

#include <QAtomicInt>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

class CKvThreadCsvExport : public QThread
{
    Q_OBJECT

public:
    CKvThreadCsvExport(const QString &strFolder, const QDateTime &dtBegin, const QDateTime &dtEnd,
                       const QList<quint32> &lstDeviceIDs, QObject *pParent = nullptr);

    // Asks the worker to stop before the next day; the owner then waits.
    void RequestStop() { m_nStop.storeRelaxed(1); }

    // The file name (without folder) of one device's export made at dtNow:
    // "[title_]HIS_<device>_yyyyMMdd_hhmmss.csv", title and device name
    // made safe as below.
    static QString ExportFileName(const QString &strTitle, const QString &strDevName, const QDateTime &dtNow);
    // A name as a part of a file name that any shell, file dialog and other
    // system takes as it is: letters, digits, "-", "_" and "." kept; each
    // run of other characters one "_", none at either end ("_" for a name
    // of nothing else).
    static QString SafeFileNamePart(const QString &strText);
    // The from/to texts of one day of the range.
    static QPair<QString, QString> DayBounds(const QDate &objDay, const QDateTime &dtBegin, const QDateTime &dtEnd);

signals:
    void siProgressUpdated(int nProgress);
    void siExportFinished(bool success);
    void siGetDeviceFieldNames(quint32 nDeviceID, QStringList &objAllFields);

protected:
    void run() override;

private:
    void Finish(bool bSuccess);

    QString m_strFolder;
    QDateTime m_dtBegin;
    QDateTime m_dtEnd;
    QList<quint32> m_lstDeviceIDs;
    QAtomicInt m_nStop{0};
};
