#pragma once

// Picks one date, one time of day, or both; the part not asked for is
// hidden.

#include <QDate>
#include <QDialog>
#include <QTime>

class CWDateSel;
class CWTimeSel;

class CDlgDateTimeSel : public QDialog
{
    Q_OBJECT

public:
    CDlgDateTimeSel(bool bShowDate, bool bShowTime, QWidget *pParent = nullptr);

    QDate GetDate() const;
    void SetDate(const QDate &objDate);
    QTime GetTime() const;
    void SetTime(const QTime &objTime);

private:
    void BuildUI(bool bShowDate, bool bShowTime);

    CWDateSel *m_pDateSel = nullptr;
    CWTimeSel *m_pTimeSel = nullptr;
};
