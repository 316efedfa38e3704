#pragma once

// A text setting that the GUI thread may replace while other threads read
// it: every read is a whole copy of one value, never a half-written one.

#include <QMutex>
#include <QMutexLocker>
#include <QString>

class CGuardedText
{
public:
    CGuardedText() = default;
    explicit CGuardedText(const QString &strText) : m_strText(strText) {}

    QString Get() const
    {
        QMutexLocker objLock(&m_objMutex);
        return m_strText;
    }

    void Set(const QString &strText)
    {
        QMutexLocker objLock(&m_objMutex);
        m_strText = strText;
    }

private:
    mutable QMutex m_objMutex;
    QString m_strText;
};
