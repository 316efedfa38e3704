#pragma once

// The program-wide ways of putting a text in front of the user: modal boxes
// for failures and questions (GUI thread only).

#include <QString>

// A critical box with the text and one OK button; returns once it is closed.
void ShowMsgBox(const QString &strText);

// A yes/no question, kept on top; the informative text is shown under the
// question when not empty. True only when the user chose YES: NO, Escape
// and closing the box all answer false.
bool AskYesNo(const QString &strText, const QString &strInfo = QString());

// A YES / NO / Cancel question, kept on top. True for YES. Cancel, Escape and
// closing the box answer false and set *pbCancel; NO answers false and leaves
// *pbCancel alone, so callers clear the flag before asking.
bool AskYesNoCancel(const QString &strText, bool *pbCancel);
