#pragma once

// The major-alarm pop-up in a first form: the alarm text and an OK button
// that confirms it. The flashing look comes with the alarm services.

#include <QDialog>

class QLabel;

class CDlgAlarmPopTip : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgAlarmPopTip(QWidget *pParent = nullptr);

    void SetTipText(const QString &strText);

signals:
    void siConfirmed();

private:
    QLabel *m_pText = nullptr;
};
