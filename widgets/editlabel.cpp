/*
 * Detects double clicks with a single-shot timer: the first left press starts it, and a second one
 * while it runs emits the signal and may open the text dialog.
 */
#include "widgets/editlabel.h"

#include "app/msgtable.h"
#include "app/prompt.h"
#include "widgets/dlginputtxt.h"

#include <QMouseEvent>
#include <QPointer>

namespace {

constexpr int MSG_TEXT_CONTENT = 15;

} // namespace

CEditLabel::CEditLabel(QWidget *pParent) : QLabel(pParent), m_objDbClickTimer(this)
{
    m_objDbClickTimer.setSingleShot(true);
    m_objDbClickTimer.setInterval(DOUBLE_CLICK_MS);
}

void CEditLabel::mousePressEvent(QMouseEvent *pEvent)
{
    QLabel::mousePressEvent(pEvent);
    if (pEvent->button() != Qt::LeftButton) {
        // Another button breaks the pair, so left, right, left is no double click.
        m_objDbClickTimer.stop();
        return;
    }
    if (!m_objDbClickTimer.isActive()) {
        m_objDbClickTimer.start();
        return;
    }
    // Stopping the timer makes a third quick press count as a new first one.
    m_objDbClickTimer.stop();
    // A receiver may delete the label (its node removed).
    const QPointer<CEditLabel> pSelf(this);
    emit siDbClicked();
    if (pSelf.isNull() || !m_bEditable)
        return;
    CDlgInputTxt objDlg(GetMsgText(MSG_TEXT_CONTENT), text(), parentWidget());
    // The label may also vanish while the dialog's event loop runs, hence the second check.
    if (ExecDialog(&objDlg) == QDialog::Accepted && !pSelf.isNull())
        setText(objDlg.GetInputText());
}
