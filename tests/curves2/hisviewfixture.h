#pragma once

// Helpers of the history window tests: day files written by the sqlite3
// tool (as the recorder's peer would), a small project, and the toasts shown.

#include "../history/hisfixture.h"
#include "app/msgtable.h"
#include "app/syspara.h"
#include "model/configrecords.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/projectstore.h"
#include "model/selectionstore.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace hisview {

// Makes (or extends) the file of a day given as "yyyy-MM-dd".
inline bool MakeDay(const QString &strDay, const QString &strSql)
{
    const QStringList lstOut = hisfixture::DayLines(strDay, strSql);
    if (!lstOut.isEmpty())
        qWarning() << lstOut;
    return lstOut.isEmpty();
}

// A file that is no database at all.
inline bool MakeBadDay(const QString &strDay)
{
    QFile objFile(GetHisDataDbPath(QDate::fromString(strDay, Qt::ISODate)));
    return objFile.open(QIODevice::WriteOnly) && objFile.write("no sqlite file here\n") > 0;
}

// The SQL inserting nRows rows one second apart from 00:00:00 of the day
// into a table with the column D_1 (value = the row number).
inline QString SecondRowsSql(const QString &strTable, const QString &strDay, int nRows)
{
    return QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<%1) "
                          "insert into %2(dtime, D_1) select strftime('%Y-%m-%d %H:%M:%S', '%3', '+'||i||' seconds'), "
                          "i from n;")
        .arg(nRows)
        .arg(strTable, strDay);
}

// A master device on COM1 (unit nUnit) with data points of these names (IDs 1, 2, ...).
inline quint32 AddMaster(quint16 nUnit, const QStringList &lstNames)
{
    QList<quint32> lstIDs;
    AddDeviceCfgs({QStringLiteral("COM1")}, lstIDs, DEV_TYPE_MB_MASTER, nUnit, nUnit);
    if (lstIDs.isEmpty())
        return 0;
    QList<DEVICE_DATA_PARA_S> lstData;
    for (const QString &strName : lstNames) {
        DEVICE_DATA_PARA_S stData;
        SetDataCfgDefaults(stData);
        stData.Name = strName;
        lstData.append(stData);
    }
    InsertDeviceDataCfgs(lstIDs.first(), lstData, 0);
    return lstIDs.first();
}

// Collects the toasts shown while it lives (no snackbar in these tests).
class ToastLog
{
public:
    ToastLog()
    {
        s_pCurrent = this;
        m_fnPrevious = qInstallMessageHandler(&ToastLog::handle);
    }
    ~ToastLog()
    {
        qInstallMessageHandler(m_fnPrevious);
        s_pCurrent = nullptr;
    }
    ToastLog(const ToastLog &) = delete;
    ToastLog &operator=(const ToastLog &) = delete;

    const QStringList &texts() const { return m_lstTexts; }
    bool has(int nMsgID) const
    {
        for (const QString &strText : m_lstTexts) {
            if (strText.contains(GetMsgText(nMsgID)))
                return true;
        }
        return false;
    }

private:
    static void handle(QtMsgType enType, const QMessageLogContext &objContext, const QString &strMsg)
    {
        if (s_pCurrent != nullptr && strMsg.startsWith(QLatin1String("Toast without snackbar:")))
            s_pCurrent->m_lstTexts << strMsg;
        else if (s_pCurrent != nullptr && s_pCurrent->m_fnPrevious != nullptr)
            s_pCurrent->m_fnPrevious(enType, objContext, strMsg);
    }

    static inline ToastLog *s_pCurrent = nullptr;
    QtMessageHandler m_fnPrevious = nullptr;
    QStringList m_lstTexts;
};

} // namespace hisview
