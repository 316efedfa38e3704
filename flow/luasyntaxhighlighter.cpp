/*
 * Paints one text block at a time in two passes over a rule table that the constructor fills once.
 * The first pass applies the patterns in table order, each overwriting the formats set before it.
 * The second finds long comments, which may span blocks, and paints over the first; the block
 * state carries an open comment into the next block.
 */
#include "flow/luasyntaxhighlighter.h"

#include <QFont>

LuaSyntaxHighlighter::LuaSyntaxHighlighter(QTextDocument *pDocument) : QSyntaxHighlighter(pDocument)
{
    // The formats must be complete before the rules are built, since each rule stores its own
    // copy.
    m_fmtEntry.setForeground(Qt::darkGreen);
    m_fmtEntry.setFontWeight(QFont::Bold);
    m_fmtKeyword.setForeground(Qt::darkBlue);
    m_fmtKeyword.setFontWeight(QFont::Bold);
    m_fmtComment.setForeground(Qt::darkGreen);
    m_fmtComment.setFontItalic(true);
    m_fmtString.setForeground(Qt::darkMagenta);
    m_fmtNumber.setForeground(Qt::darkCyan);
    m_fmtFunction.setForeground(Qt::darkRed);
    m_fmtFunction.setFontWeight(QFont::Bold);

    // The word boundaries keep X1 from matching inside X10.
    for (const char cPrefix : {'X', 'Y'}) {
        for (int i = 1; i <= 8; ++i)
            m_vecRules.append({QRegularExpression(QStringLiteral("\\b%1%2\\b").arg(QLatin1Char(cPrefix)).arg(i)),
                               m_fmtEntry});
    }
    static const char *const s_aKeywords[] = {"and",   "break", "do",   "else",   "elseif", "end",   "false",
                                              "for",   "function", "if", "in",    "local",  "nil",   "not",
                                              "or",    "repeat", "return", "then", "true",  "until", "while"};
    for (const char *pKeyword : s_aKeywords)
        m_vecRules.append({QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(pKeyword))), m_fmtKeyword});
    m_vecRules.append({QRegularExpression(QStringLiteral("--[^\n]*")), m_fmtComment});
    m_vecRules.append({QRegularExpression(QStringLiteral("--\\[\\[")), m_fmtComment});
    m_vecRules.append({QRegularExpression(QStringLiteral("\\]\\]")), m_fmtComment});
    m_vecRules.append({QRegularExpression(QStringLiteral("'[^']*'")), m_fmtString});
    m_vecRules.append({QRegularExpression(QStringLiteral("\"[^\"]*\"")), m_fmtString});
    m_vecRules.append({QRegularExpression(QStringLiteral("\\b\\d+(\\.\\d+)?\\b")), m_fmtNumber});
    // The lookahead leaves the parenthesis out of the match: in "print (x)" only the five letters
    // of print are coloured.
    m_vecRules.append({QRegularExpression(QStringLiteral("\\b(\\w+)(?=\\s*\\()")), m_fmtFunction});
}

void LuaSyntaxHighlighter::highlightBlock(const QString &strText)
{
    for (const RULE_S &stRule : qAsConst(m_vecRules)) {
        QRegularExpressionMatchIterator it = stRule.rePattern.globalMatch(strText);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            setFormat(match.capturedStart(), match.capturedLength(), stRule.format);
        }
    }

    // Set on each run, so a block whose comment was removed stops passing the open state on.
    setCurrentBlockState(BLOCK_OUTSIDE_COMMENT);
    static const QString s_strOpen = QStringLiteral("--[[");
    static const QRegularExpression s_reClose(QStringLiteral("\\]\\]"));
    // A continued comment starts at 0; otherwise -1, for no opening, skips the loop.
    int nStart = previousBlockState() == BLOCK_IN_COMMENT ? 0 : strText.indexOf(s_strOpen);
    while (nStart >= 0) {
        const QRegularExpressionMatch match = s_reClose.match(strText, nStart);
        int nLength = 0;
        if (!match.hasMatch()) {
            setCurrentBlockState(BLOCK_IN_COMMENT);
            nLength = strText.size() - nStart;
        } else {
            // In "a --[[ b ]] c" the start is 2 and the end 11, so 9 characters are painted and
            // the search resumes at 11.
            nLength = match.capturedEnd() - nStart;
        }
        setFormat(nStart, nLength, m_fmtComment);
        nStart = strText.indexOf(s_strOpen, nStart + nLength);
    }
}
