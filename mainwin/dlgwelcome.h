#pragma once

// The About dialog: title, build time and the maker's statement, a short
// feedback sent to the maker's server, and the maker's web site.

#include <QDialog>

class QPushButton;
class QTextEdit;

class CDlgWelcome : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgWelcome(QWidget *pParent = nullptr);

    // Message id of the refusal, or 0 when strText may be sent.
    static int CheckFeedback(const QString &strText, const QString &strLast);

public slots:
    void slOpenWebSite();
    void slSendTalk();

private:
    void BuildUI();

    QTextEdit *m_pFeedbackEdit = nullptr;
    QString m_strLastFeedback;
};
