#pragma once

// Collects the warnings written while it lives (and still lets Qt Test see
// nothing of them), so a test can count the log lines a case produces.

#include <QRegularExpression>
#include <QStringList>
#include <QtGlobal>

class LogCapture
{
public:
    LogCapture()
    {
        s_pActive = this;
        m_fnPrevious = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_fnPrevious);
        s_pActive = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QStringList &warnings() const { return m_objWarnings; }
    int count(const QString &strPattern) const
    {
        return m_objWarnings.filter(QRegularExpression(strPattern)).size();
    }

private:
    static void handle(QtMsgType enType, const QMessageLogContext &, const QString &strText)
    {
        if (s_pActive && (enType == QtWarningMsg || enType == QtCriticalMsg))
            s_pActive->m_objWarnings.append(strText);
    }

    static inline LogCapture *s_pActive = nullptr;
    QtMessageHandler m_fnPrevious = nullptr;
    QStringList m_objWarnings;
};
