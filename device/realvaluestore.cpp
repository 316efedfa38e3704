#include "device/realvaluestore.h"

#include <QMutexLocker>

CRealValueStore CRealValueStore::s_objInstance;

namespace {

// An SQL string literal of the text: single quotes doubled. SQLite ends a
// statement at a NUL character, so a literal holding U+0000 would cut the
// INSERT short; each NUL becomes char(0) joined to the pieces around it,
// which keeps the whole text in the stored value.
void AppendSqlLiteral(QString &strOut, const QString &strText)
{
    const QStringList objParts = strText.split(QChar(0));
    for (int i = 0; i < objParts.size(); ++i) {
        if (i > 0)
            strOut += QLatin1String("||char(0)||");
        strOut += QLatin1Char('\'');
        strOut += QString(objParts.at(i)).replace(QLatin1Char('\''), QLatin1String("''"));
        strOut += QLatin1Char('\'');
    }
}

const DATA_VALUE_S *FindValue(const DTL_DATA_VALUE &objValues, quint32 nDataID)
{
    for (const DATA_VALUE_S &stValue : objValues) {
        if (stValue.nDataID == nDataID)
            return &stValue;
    }
    return nullptr;
}

} // namespace

CRealValueStore *CRealValueStore::GetInstance()
{
    return &s_objInstance;
}

void CRealValueStore::SetValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    QMutexLocker objLock(&m_objMutex);
    DTL_DATA_VALUE &objValues = m_hashValues[nDeviceID];
    for (DATA_VALUE_S &stValue : objValues) {
        if (stValue.nDataID == nDataID) {
            stValue.strValue = strValue;
            return;
        }
    }
    objValues.append(DATA_VALUE_S{nDataID, strValue});
}

QString CRealValueStore::GetValue(quint32 nDeviceID, quint32 nDataID)
{
    QMutexLocker objLock(&m_objMutex);
    const auto it = m_hashValues.constFind(nDeviceID);
    if (it != m_hashValues.constEnd()) {
        const DATA_VALUE_S *pValue = FindValue(*it, nDataID);
        if (pValue && !pValue->strValue.isNull())
            return pValue->strValue;
    }
    return QStringLiteral("");
}

bool CRealValueStore::GetDeviceValues(quint32 nDeviceID, DTL_DATA_VALUE &objValues)
{
    QMutexLocker objLock(&m_objMutex);
    const auto it = m_hashValues.constFind(nDeviceID);
    if (it == m_hashValues.constEnd())
        return false;
    objValues = *it;
    return true;
}

QString CRealValueStore::GetSqlValueList(quint32 nDeviceID, const QList<quint32> &objDataIDs)
{
    QString strList;
    QMutexLocker objLock(&m_objMutex);
    const auto it = m_hashValues.constFind(nDeviceID);
    if (it == m_hashValues.constEnd())
        return strList;
    for (int i = 0; i < objDataIDs.size(); ++i) {
        if (i > 0)
            strList += QLatin1Char(',');
        const DATA_VALUE_S *pValue = FindValue(*it, objDataIDs.at(i));
        AppendSqlLiteral(strList, pValue ? pValue->strValue : QString());
    }
    return strList;
}

void CRealValueStore::RemoveDevice(quint32 nDeviceID)
{
    QMutexLocker objLock(&m_objMutex);
    const auto it = m_hashValues.find(nDeviceID);
    if (it != m_hashValues.end())
        it->clear();
}

void CRealValueStore::Clear()
{
    QMutexLocker objLock(&m_objMutex);
    m_hashValues.clear();
}
