#pragma once

// Records the toasts shown for the life of a scope. Window tests have no
// snackbar, so a toast arrives as the log line "Toast without snackbar:
// "<text>""; the text is kept without that prefix and its quotes, and every
// other line goes on to the handler that was there before.

#include "app/msgtable.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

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
    // Whether a toast held the text of message nMsgID.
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
        static const QString s_strPrefix = QStringLiteral("Toast without snackbar: ");
        if (s_pCurrent != nullptr && strMsg.startsWith(s_strPrefix)) {
            QString strText = strMsg.mid(s_strPrefix.size());
            if (strText.size() >= 2 && strText.startsWith('"') && strText.endsWith('"'))
                strText = strText.mid(1, strText.size() - 2);
            s_pCurrent->m_lstTexts << strText;
        } else if (s_pCurrent != nullptr && s_pCurrent->m_fnPrevious != nullptr) {
            s_pCurrent->m_fnPrevious(enType, objContext, strMsg);
        }
    }

    static inline ToastLog *s_pCurrent = nullptr;
    QtMessageHandler m_fnPrevious = nullptr;
    QStringList m_lstTexts;
};
