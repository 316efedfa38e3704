/*
 * Edits a Lua script and test-runs it before it is accepted. StartCheck creates an engine, whose
 * signals lead from loading to one call to closing; a failure at any step, or the end of the last,
 * goes to FinishCheck, which shows the result. m_pCheck is set exactly while a check runs, and the
 * buttons and the editor follow it through ShowChecking. Pre-test and OK run the same check and
 * differ only in whether a pass closes the dialog.
 */
#include "flow/dlgluascriptinput.h"

#include "app/msgtable.h"
#include "app/outsidetext.h"
#include "flow/kvautoindentplainedit.h"
#include "flow/luamanager.h"
#include "flow/luasyntaxhighlighter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int MSG_PRETEST = 1090;
constexpr int MSG_STOP_TEST = 1165;
constexpr int MSG_TESTING = 1166;
constexpr int MSG_TEST_STOPPED = 1167;

} // namespace

CDlgLuaScriptInput::CDlgLuaScriptInput(const QString &strScript, QWidget *pParent) : QDialog(pParent)
{
    // An empty script opens with the template, so the user starts from a MainProc that already has
    // its inputs and outputs.
    BuildUI(strScript.isEmpty() ? BaseScript() : strScript);
}

QString CDlgLuaScriptInput::BaseScript()
{
    // The eight parameters match the eight values StartCheck passes; the loop then adds "Y1 = 0;"
    // to "Y8 = 0;", so each returned name has a value.
    QString strScript = QStringLiteral("\nfunction MainProc(X1, X2, X3, X4, X5, X6, X7, X8)\n");
    for (int i = 1; i <= 8; ++i)
        strScript += QStringLiteral("    Y%1 = 0;\n").arg(i);
    strScript += QStringLiteral("\n    return Y1, Y2, Y3, Y4, Y5, Y6, Y7, Y8\nend");
    return strScript;
}

QString CDlgLuaScriptInput::GetScriptText() const
{
    return m_pEditor->toPlainText();
}

void CDlgLuaScriptInput::BuildUI(const QString &strScript)
{
    setWindowTitle(GetMsgText(1092));
    setMinimumSize(800, 600);

    m_pEditor = new CKvAutoIndentPlainEdit(this);
    m_pEditor->setPlainText(strScript);
    QFont font = m_pEditor->font();
    font.setFamily(QStringLiteral("Courier New"));
    // pixelSize() is -1 for a font sized in points; QFontInfo then gives the pixels really used. A
    // size of 12 becomes 14.
    const int nPixel = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    font.setPixelSize(nPixel + 2);
    m_pEditor->setFont(font);
    new LuaSyntaxHighlighter(m_pEditor->document());

    m_pResult = new QLabel(this);
    m_pResult->setFixedHeight(60);
    m_pResult->setAlignment(Qt::AlignCenter);
    m_pResult->setWordWrap(true);

    auto makeButton = [this](int nMsg, int nWidth) {
        auto *pButton = new QPushButton(GetMsgText(nMsg), this);
        pButton->setObjectName(QStringLiteral("greenButton"));
        // At least as wide as its text, in either language.
        pButton->ensurePolished();
        pButton->setFixedSize(qMax(nWidth, pButton->sizeHint().width()), 30);
        return pButton;
    };
    m_pPreTest = makeButton(MSG_PRETEST, 100);
    m_pAddMain = makeButton(1091, 100);
    QPushButton *pAddMain = m_pAddMain;
    m_pOk = makeButton(3, 120);
    m_pCancel = makeButton(4, 120);
    connect(m_pPreTest, &QPushButton::clicked, this, &CDlgLuaScriptInput::slCheckScript);
    connect(pAddMain, &QPushButton::clicked, this, &CDlgLuaScriptInput::slAddBaseScript);
    connect(m_pOk, &QPushButton::clicked, this, &CDlgLuaScriptInput::slConfirm);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *pButtons = new QHBoxLayout;
    pButtons->setSpacing(5);
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->addWidget(m_pPreTest);
    pButtons->addWidget(pAddMain);
    pButtons->addStretch();
    pButtons->addWidget(m_pOk);
    pButtons->addWidget(m_pCancel);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addWidget(m_pEditor);
    pLayout->addWidget(m_pResult);
    pLayout->addLayout(pButtons);

    m_pEditor->verticalScrollBar()->setValue(m_pEditor->verticalScrollBar()->minimum());
    m_pEditor->moveCursor(QTextCursor::End);
}

void CDlgLuaScriptInput::StartCheck(bool bAcceptWhenPassed)
{
    // Set before the early return: a call during a running check starts no second one, but its
    // flag decides what a pass does.
    m_bAcceptWhenPassed = bAcceptWhenPassed;
    if (m_pCheck)
        return;
    // A fresh engine per check, in a script host of its own that ends with
    // it: globals of one run never leak into the next, and a script that
    // breaks its host here resets no script of the flow. The steps follow
    // each other's answers: load, one call, then the closing, which runs
    // the script's pending finalizers (one that never ends would hold the
    // node's host each time its script is loaded again).
    m_pCheck = new CLuaManager(this, CLuaManager::HOST_PRIVATE);
    m_pCheck->setTimeBudget(PRETEST_TIME_BUDGET_MS);
    if (!m_strLogName.isEmpty())
        m_pCheck->setLogName(m_strLogName + QStringLiteral(" Pre-Test"));
    // A script that loads is called once with 1.0 for each of its eight inputs. The values it
    // returns are not looked at, only whether the call succeeded.
    connect(m_pCheck, &CLuaManager::siLoadFinished, this, [this](bool bOk, const QString &strErr) {
        if (!bOk)
            FinishCheck(false, strErr);
        else
            m_pCheck->startCall(QVector<double>(8, 1.0));
    });
    connect(m_pCheck, &CLuaManager::siCallFinished, this,
            [this](bool bOk, const QVector<double> &, const QString &strErr) {
                if (!bOk)
                    FinishCheck(false, strErr);
                else
                    m_pCheck->startClose();
            });
    // Only this last step can pass the check, so a script that loads and runs but fails while
    // closing is reported as failed.
    connect(m_pCheck, &CLuaManager::siCloseFinished, this, [this](bool bOk, const QString &strErr) {
        FinishCheck(bOk, bOk ? QStringLiteral("OK") : strErr);
    });
    // Shown before the load starts, so an answer that came at once would not have its result
    // overwritten by the testing text.
    ShowChecking(true);
    m_pResult->setText(GetMsgText(MSG_TESTING));
    m_pCheck->startLoad(m_pEditor->toPlainText());
}

void CDlgLuaScriptInput::StopCheck()
{
    // Deleted once the signal it may be in has returned.
    if (m_pCheck)
        m_pCheck->deleteLater();
    // Cleared at once, though the engine itself lives on until the event loop deletes it: a null
    // pointer is what lets the next check start.
    m_pCheck = nullptr;
    ShowChecking(false);
}

void CDlgLuaScriptInput::FinishCheck(bool bPassed, const QString &strText)
{
    // Ends the check first, so accept() closes a dialog with nothing running. The engine is only
    // marked for deletion, so a strText that came with its signal can still be read below.
    StopCheck();
    m_pResult->setText(BoundedShownText(strText));
    if (bPassed && m_bAcceptWhenPassed)
        accept();
}

void CDlgLuaScriptInput::reject()
{
    // Cancel, Escape and the window's close button all come through here, so a running check does
    // not outlive the closed dialog.
    StopCheck();
    QDialog::reject();
}

void CDlgLuaScriptInput::ShowChecking(bool bChecking)
{
    m_pPreTest->setText(GetMsgText(bChecking ? MSG_STOP_TEST : MSG_PRETEST));
    // The text cannot change during a check, so what OK accepts after a pass is the very text that
    // was tested. Cancel and the pre-test button, now showing the stop text, stay usable.
    m_pEditor->setReadOnly(bChecking);
    m_pAddMain->setEnabled(!bChecking);
    m_pOk->setEnabled(!bChecking);
}

void CDlgLuaScriptInput::slCheckScript()
{
    // The same button starts and stops. A stop counts as not passed, so it never closes the
    // dialog, even when OK started the check.
    if (m_pCheck)
        FinishCheck(false, GetMsgText(MSG_TEST_STOPPED));
    else
        StartCheck(false);
}

void CDlgLuaScriptInput::slAddBaseScript()
{
    m_pEditor->appendPlainText(BaseScript());
}

void CDlgLuaScriptInput::slConfirm()
{
    // OK does not close the dialog itself: FinishCheck does after a pass, while a failure leaves
    // it open with the error shown.
    StartCheck(true);
}
