#pragma once

// Modal editor of a Lua node's script. OK accepts only a script that
// passes the test run: loaded into a fresh engine, MainProc called once
// with eight inputs of 1.0 and the engine closed again, each step within
// the test budget; any failure text is shown verbatim. The test runs while
// the window goes on (it may take seconds of a script's processor time):
// meanwhile the script cannot be changed, and the Pre-Test button stops the
// test.

#include <QDialog>
#include <QPointer>
#include <QString>

class CKvAutoIndentPlainEdit;
class CLuaManager;
class QLabel;
class QPushButton;

class CDlgLuaScriptInput : public QDialog
{
    Q_OBJECT

public:
    // A script stuck in a loop ends the test run after this long (plus the
    // engine's short grace); the dialog then shows the failure.
    static constexpr int PRETEST_TIME_BUDGET_MS = 3000;

    explicit CDlgLuaScriptInput(const QString &strScript, QWidget *pParent = nullptr);

    QString GetScriptText() const;
    // The log name of the node whose script this is; its Pre-Test runs log
    // under it.
    void SetLogName(const QString &strName) { m_strLogName = strName; }
    static QString BaseScript();
    // Whether a test run is under way.
    bool IsChecking() const { return !m_pCheck.isNull(); }
    // Closing the dialog ends a test run under way, and its host.
    void reject() override;

private slots:
    // Starts the test run, or stops the one under way.
    void slCheckScript();
    void slAddBaseScript();
    // Starts the test run; the dialog is accepted when it passes.
    void slConfirm();

private:
    void BuildUI(const QString &strScript);
    void StartCheck(bool bAcceptWhenPassed);
    void FinishCheck(bool bPassed, const QString &strText);
    // Ends the test run under way: its engine goes, and its host with it.
    void StopCheck();
    void ShowChecking(bool bChecking);

    CKvAutoIndentPlainEdit *m_pEditor = nullptr;
    QLabel *m_pResult = nullptr;
    QPushButton *m_pPreTest = nullptr;
    QPushButton *m_pAddMain = nullptr;
    QPushButton *m_pOk = nullptr;
    QPushButton *m_pCancel = nullptr;
    // The engine of the test run under way, in a host of its own.
    QPointer<CLuaManager> m_pCheck;
    QString m_strLogName;
    bool m_bAcceptWhenPassed = false;
};
