#pragma once

// Modal editor of a Lua node's script. OK accepts only a script that
// passes the test run: loaded into a fresh engine, MainProc called once
// with eight inputs of 1.0 and the engine closed again, each step within
// the test budget; any failure text is shown verbatim.

#include <QDialog>
#include <QString>

class CKvAutoIndentPlainEdit;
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
    static QString BaseScript();

private slots:
    void slCheckScript();
    void slAddBaseScript();
    void slConfirm();

private:
    void BuildUI(const QString &strScript);
    bool CheckScript();

    CKvAutoIndentPlainEdit *m_pEditor = nullptr;
    QLabel *m_pResult = nullptr;
    QPushButton *m_pPreTest = nullptr;
    QPushButton *m_pOk = nullptr;
    QPushButton *m_pCancel = nullptr;
};
