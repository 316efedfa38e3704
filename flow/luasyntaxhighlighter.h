#pragma once

// Colours Lua scripts in the script editor: entry names, keywords, comments
// (also across lines), strings, numbers and called names. Later rules win
// where they overlap. Block state 1 means the block ends inside a
// multi-line comment.

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>

class LuaSyntaxHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    enum BLOCK_STATE_E { BLOCK_OUTSIDE_COMMENT = 0, BLOCK_IN_COMMENT = 1 };

    explicit LuaSyntaxHighlighter(QTextDocument *pDocument);

protected:
    void highlightBlock(const QString &strText) override;

private:
    struct RULE_S
    {
        QRegularExpression rePattern;
        QTextCharFormat format;
    };

    QVector<RULE_S> m_vecRules;
    QTextCharFormat m_fmtEntry;
    QTextCharFormat m_fmtKeyword;
    QTextCharFormat m_fmtComment;
    QTextCharFormat m_fmtString;
    QTextCharFormat m_fmtNumber;
    QTextCharFormat m_fmtFunction;
};
