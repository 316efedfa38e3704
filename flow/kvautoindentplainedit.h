#pragma once

// Plain-text editor that starts a new line with the blanks and tabs that
// lead the line before it, so an indented script stays indented.

#include <QPlainTextEdit>

class CKvAutoIndentPlainEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent *pEvent) override;
};
