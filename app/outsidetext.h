#pragma once

// Texts that come from outside the program (a peer, a broker, a file, a
// script) on their way to the user and to the log: they may hold control
// characters, broken UTF-8 and any length. Shown, a text is cut to a length
// a box can lay out in a moment, saying how long the whole was; logged,
// its control characters are written as escapes, so no text can end a log
// line and forge the next.

#include <QString>

// The longest text a toast, a message box or a tool tip shows.
constexpr int MAX_SHOWN_TEXT_CHARS = 500;

// The bytes read as UTF-8, without what is not UTF-8 and without control
// characters (a line break or tab becomes a blank): one plain line.
QString PlainOutsideText(const char *pData, size_t nSize);

// The text as shown: whole when it is short, else its first
// MAX_SHOWN_TEXT_CHARS characters and how many it has in all.
QString BoundedShownText(const QString &strText);

// The text with every control character written as an escape (\n, \r, \t,
// \xNN): one line, whatever it holds.
QString EscapeControlCharacters(const QString &strText);
