/*
 * Lays a 0 to 100 progress bar over a fixed, borderless window, and ends the dialog from the same
 * slot that moves the bar.
 */
#include "mainwin/dlgprogress.h"

#include <QProgressBar>

namespace {

constexpr int BAR_WIDTH = 400;
constexpr int BAR_HEIGHT = 40;

} // namespace

CDlgProgress::CDlgProgress(const QString &strTitle) : QDialog(nullptr)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setModal(true);
    BuildUI(strTitle);
}

void CDlgProgress::BuildUI(const QString &strTitle)
{
    m_pProgressBar = new QProgressBar(this);
    m_pProgressBar->setGeometry(0, 0, BAR_WIDTH, BAR_HEIGHT);
    m_pProgressBar->setRange(0, 100);
    m_pProgressBar->setValue(0);
    m_pProgressBar->setFormat(strTitle + ": %p%");
    m_pProgressBar->setAlignment(Qt::AlignCenter);
    // The window is just the bar.
    setFixedSize(BAR_WIDTH, BAR_HEIGHT);
}

int CDlgProgress::value() const
{
    return m_pProgressBar->value();
}

QString CDlgProgress::text() const
{
    return m_pProgressBar->text();
}

void CDlgProgress::slProgressChanged(int nValue)
{
    m_pProgressBar->setValue(nValue);
    // The bar ignores values outside its range, so 120 or -1 leaves it where it stood and only
    // closes the dialog. Both ends go through accept(), so the dialog's result does not tell them
    // apart.
    if (nValue >= 100 || nValue < 0)
        accept();
}
