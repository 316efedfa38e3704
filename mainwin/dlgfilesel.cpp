/*
 * Holds the answer in one place, the text of the path line: the start path fills it, a browse
 * overwrites it and typing edits it. GetSrcPath reads that widget, so a caller runs the dialog,
 * tests for acceptance and asks for the path while the dialog object still exists.
 */
#include "mainwin/dlgfilesel.h"

#include "app/msgtable.h"
#include "app/prompt.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgFileSel::CDlgFileSel(QWidget *pParent, const QString &strTitle, const QString &strInitPath,
                         const QString &strFilter)
    : QDialog(pParent), m_strTitle(strTitle), m_strInitPath(strInitPath), m_strFilter(strFilter)
{
    setWindowTitle(strTitle);
    // BuildUI reads m_strInitPath, so the members have to be set before it runs.
    BuildUI();
}

CDlgFileSel::~CDlgFileSel() = default;

void CDlgFileSel::BuildUI()
{
    m_pPathEdit = new QLineEdit(QDir::toNativeSeparators(m_strInitPath), this);
    m_pPathEdit->setFixedHeight(40);
    m_pPathEdit->setMinimumWidth(500);
    m_pPathEdit->setStyleSheet("background-color:rgb(194,217,233);border:1px solid darkgray");
    m_pBrowseBtn = new QPushButton("...", this);
    m_pBrowseBtn->setFixedSize(40, 40);
    m_pBrowseBtn->setObjectName("greenButton");
    connect(m_pBrowseBtn, &QPushButton::clicked, this, &CDlgFileSel::slSrcPathSel);

    auto *pPathRow = new QHBoxLayout;
    pPathRow->setSpacing(5);
    pPathRow->setContentsMargins(0, 0, 0, 0);
    pPathRow->setAlignment(Qt::AlignCenter);
    pPathRow->addWidget(m_pPathEdit);
    pPathRow->addWidget(m_pBrowseBtn);

    m_pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    m_pCancelBtn = new QPushButton(GetMsgText(MSG_CANCEL), this);
    for (QPushButton *pButton : {m_pOkBtn, m_pCancelBtn}) {
        pButton->setFixedSize(120, 30);
        pButton->setObjectName("greenButton");
    }
    // OK accepts whatever the line holds, even nothing, so the caller has to test for an empty
    // path.
    connect(m_pOkBtn, &QPushButton::clicked, this, &CDlgFileSel::accept);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &CDlgFileSel::reject);

    auto *pButtonRow = new QHBoxLayout;
    pButtonRow->setSpacing(5);
    pButtonRow->setContentsMargins(0, 0, 0, 0);
    pButtonRow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pButtonRow->addWidget(m_pOkBtn);
    pButtonRow->addWidget(m_pCancelBtn);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(20);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setAlignment(Qt::AlignCenter);
    pLayout->addLayout(pPathRow);
    pLayout->addLayout(pButtonRow);
}

void CDlgFileSel::slSrcPathSel()
{
    const QString strPath = PromptOpenFile(this, m_strTitle, m_strInitPath, m_strFilter);
    if (!strPath.isEmpty())
        m_pPathEdit->setText(QDir::toNativeSeparators(strPath));
}

QString CDlgFileSel::GetSrcPath() const
{
    // On Windows, C:\data\a.bin comes back as C:/data/a.bin; where the native separator is already
    // a slash, only the trimming has an effect.
    return QDir::fromNativeSeparators(m_pPathEdit->text().trimmed());
}
