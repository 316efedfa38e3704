#pragma once

// Gives the program's toast a parent for the life of a test scope and
// records the notices it is handed, in order.

#include "app/msgbox.h"
#include "app/platform/snackbar.h"

#include <QStringList>
#include <QWidget>

class ToastRecorder
{
public:
    ToastRecorder()
    {
        m_objHost.resize(600, 200);
        CreateSnackbar(&m_objHost);
        QObject::connect(g_pSnackbar.data(), &CSnackbar::siMessageShown,
                         [this](const QString &strText) { m_objShown << strText; });
    }
    ToastRecorder(const ToastRecorder &) = delete;
    ToastRecorder &operator=(const ToastRecorder &) = delete;

    // The notices shown so far; later ones wait in the toast's queue.
    const QStringList &shown() const { return m_objShown; }
    int count() const { return m_objShown.size() + (g_pSnackbar ? g_pSnackbar->pendingCount() : 0); }

private:
    QWidget m_objHost;
    QStringList m_objShown;
};
