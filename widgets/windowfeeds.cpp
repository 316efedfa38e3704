/*
 * Connects a widget's reports at once, or leaves that to its first show event. HoldWindowFeeds
 * sets a process-wide flag which ConnectWindowFeeds reads at each call, so it has to be set before
 * the widgets ask. A held widget gets a CFirstShowConnector, which runs fnConnect and then
 * fnCatchUp.
 */
#include "widgets/windowfeeds.h"

#include <QEvent>
#include <QWidget>

#include <atomic>
#include <utility>

namespace {

std::atomic<bool> s_bHeld{false};

// Connects its widget at the widget's first show event, then goes.
class CFirstShowConnector : public QObject
{
public:
    CFirstShowConnector(QWidget *pWidget, std::function<void()> fnConnect, std::function<void()> fnCatchUp)
        : QObject(pWidget), m_fnConnect(std::move(fnConnect)), m_fnCatchUp(std::move(fnCatchUp))
    {
        pWidget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::Show && pWatched == parent() && m_fnConnect) {
            pWatched->removeEventFilter(this);
            // Emptying the member first means that another show event finds nothing left to
            // connect.
            const std::function<void()> fnConnect = std::exchange(m_fnConnect, {});
            fnConnect();
            if (m_fnCatchUp)
                m_fnCatchUp();
            // Deferred, because this object's own event filter is still running.
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_fnConnect;
    std::function<void()> m_fnCatchUp;
};

} // namespace

void HoldWindowFeeds()
{
    s_bHeld.store(true);
}

bool AreWindowFeedsHeld()
{
    return s_bHeld.load();
}

void ConnectWindowFeeds(QWidget *pWidget, const std::function<void()> &fnConnect,
                        const std::function<void()> &fnCatchUp)
{
    // A visible widget has had its show event already, so waiting for one could leave it
    // unconnected.
    if (!AreWindowFeedsHeld() || pWidget->isVisible()) {
        fnConnect();
        return;
    }
    // Owned by the widget, so it goes with a widget that is never shown.
    new CFirstShowConnector(pWidget, fnConnect, fnCatchUp);
}
