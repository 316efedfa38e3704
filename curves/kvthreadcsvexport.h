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
    // "-" and ":" removed, path separators and control characters made "_".
    static QString ExportFileName(const QString &strTitle, const QString &strDevName, const QDateTime &dtNow);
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
