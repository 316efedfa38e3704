#pragma once

// A frameless, always-on-top progress bar run modally while some work goes
// on; it closes itself when the work reports 100 percent or more, or a
// negative value (the work failed or stopped). A worker thread reports
// through a queued connection to slProgressChanged.

#include <QDialog>

class QProgressBar;

class CDlgProgress : public QDialog
{
    Q_OBJECT

public:
    // The bar reads "<title>: <percent>%".
    explicit CDlgProgress(const QString &strTitle);

    int value() const;
    QString text() const;

public slots:
    void slProgressChanged(int nValue);

private:
    void BuildUI(const QString &strTitle);

    QProgressBar *m_pProgressBar = nullptr;
};
