/*
 * Extends the handling of Return and Enter by copying the previous line's indentation to the
 * cursor.
 */
#include "flow/kvautoindentplainedit.h"

#include <QKeyEvent>
#include <QTextBlock>

void CKvAutoIndentPlainEdit::keyPressEvent(QKeyEvent *pEvent)
{
    // The base class must act first, so that the line break exists and Up leads back to the line
    // before it.
    QPlainTextEdit::keyPressEvent(pEvent);
    if (pEvent->key() != Qt::Key_Return && pEvent->key() != Qt::Key_Enter)
        return;

    // textCursor() returns a copy, so selecting the previous line here leaves the visible cursor
    // in place.
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::Up);
    cursor.movePosition(QTextCursor::StartOfLine);
    cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    const QString strPrev = cursor.selectedText();

    int nLead = 0;
    while (nLead < strPrev.size() && (strPrev.at(nLead) == QLatin1Char(' ') || strPrev.at(nLead) == QLatin1Char('\t')))
        ++nLead;
    if (nLead > 0)
        textCursor().insertText(strPrev.left(nLead));
}
