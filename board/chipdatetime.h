#pragma once

// A clock on a dashboard page that can also set the clocks of its bound
// devices: on a double click, or every few seconds when automatic sync is on.

#include "board/chipdata.h"
#include "widgets/lcddatetime.h"

class CChipDateTime : public LcdDateTime, public CChipData
{
    Q_OBJECT

public:
    explicit CChipDateTime(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    bool IsRefreshDue(bool bVisible) override;

    // Writes the current time to every binding. Answers "OK" when every
    // write answered "OK", the first other answer when one did not, and the
    // empty text when nothing was written (no bindings, unknown format).
    QString SyncTime();

    bool IsAutoSync() const { return m_bAutoSync; }
    int GetSyncInterval() const { return m_nSyncIntvl; }
    int GetSyncFormat() const { return m_nSyncFormat; }

public slots:
    void slDoubleClick();

protected:
    void onTimeShown() override;

private:
    bool m_bAutoSync = false;
    qint32 m_nSyncIntvl = 1;
    qint32 m_nTickCount = 0;
    qint32 m_nSyncFormat = 0;
    // A failing automatic sync is told once, until a sync succeeds again.
    bool m_bAutoFailShown = false;
};
