#include "flow/dlgluascriptinput.h"

#include "app/msgtable.h"
#include "flow/kvautoindentplainedit.h"
#include "flow/luamanager.h"
#include "flow/luasyntaxhighlighter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

CDlgLuaScriptInput::CDlgLuaScriptInput(const QString &strScript, QWidget *pParent) : QDialog(pParent)
{
    BuildUI(strScript.isEmpty() ? BaseScript() : strScript);
}

QString CDlgLuaScriptInput::BaseScript()
{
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
        pButton->setFixedSize(nWidth, 30);
        return pButton;
    };
    m_pPreTest = makeButton(1090, 100);
    QPushButton *pAddMain = makeButton(1091, 100);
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

bool CDlgLuaScriptInput::CheckScript()
{
    // A fresh engine per check, in a script host of its own that ends with
    // it: globals of one run never leak into the next, and a script that
    // breaks its host here resets no script of the flow.
    auto pManager = std::make_unique<CLuaManager>(nullptr, CLuaManager::HOST_PRIVATE);
    pManager->setTimeBudget(PRETEST_TIME_BUDGET_MS);
    QString strErr;
    if (!pManager->loadScript(m_pEditor->toPlainText(), strErr)) {
        m_pResult->setText(strErr);
        return false;
    }
    QVector<double> vecResults;
    if (!pManager->callFunction(QStringLiteral("MainProc"), QVector<double>(8, 1.0), vecResults, strErr)) {
        m_pResult->setText(strErr);
        return false;
    }
    // Closing runs the script's pending finalizers; one that never ends
    // would keep a thread busy each time the node's script is reloaded.
    if (!pManager->closeScript(strErr)) {
        m_pResult->setText(strErr);
        return false;
    }
    m_pResult->setText(QStringLiteral("OK"));
    return true;
}

void CDlgLuaScriptInput::slCheckScript()
{
    CheckScript();
}

void CDlgLuaScriptInput::slAddBaseScript()
{
    m_pEditor->appendPlainText(BaseScript());
}

void CDlgLuaScriptInput::slConfirm()
{
    if (CheckScript())
        accept();
}
