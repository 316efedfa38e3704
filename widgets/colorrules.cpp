/*
 * Holds the fixed colour table, the mapping from a field point to a colour and the filter for
 * typed colour text. The functions keep no state beyond the table, which is built at the first
 * call.
 */
#include "widgets/colorrules.h"

namespace {

// "#" and AARRGGBB.
constexpr int FULL_HEX_LENGTH = 9;

// Upper case only; the caller converts first.
bool IsHexDigit(QChar cChar)
{
    return (cChar >= '0' && cChar <= '9') || (cChar >= 'A' && cChar <= 'F');
}

} // namespace

const QVector<QStringList> &ColorSeriesTable()
{
    static const QVector<QStringList> s_objSeries{
        {"#E67E22", "#2C2C54", "#A3CB38", "#1289A7", "#ED4C67"},
        {"#00CEC9", "#6D214F", "#CAD3C8", "#F97F51", "#1B9CFC"},
        {"#E86464", "#84D8C7", "#BA9A50", "#3C4450", "#C391DD"},
        {"#3867D6", "#4B6584", "#F7B731", "#20BF6B", "#FC5C65"},
        {"#8854D0", "#2D3436", "#74B9FF", "#E17055", "#00B894"},
        {"#FF9FF3", "#222F3E", "#FECA57", "#54A0FF", "#5F27CD"},
        {"#00D2D3", "#341F97", "#C8D6E5", "#FF6B6B", "#48DBFB"},
        {"#0B2836", "#00A73E", "#F66203", "#F30505", "#2E6470"},
        {"#FF0000", "#FFFF00", "#00FF00", "#00FFFF", "#0000FF"},
        {"#000000", "#808080", "#4A4A4A", "#E5E5E5", "#FFFFFF"},
    };
    return s_objSeries;
}

QColor HsvFieldColorAt(const QPoint &objPoint, const QSize &objFieldSize)
{
    // At least 1, so an empty field neither divides by zero nor gives qBound an inverted range.
    const int nWidth = qMax(1, objFieldSize.width());
    const int nHeight = qMax(1, objFieldSize.height());
    const int nX = qBound(0, objPoint.x(), nWidth - 1);
    const int nY = qBound(0, objPoint.y(), nHeight - 1);
    // In a field 360 wide, x = 90 gives hue 0.25. Neither quotient reaches 1, so the bottom row
    // stays just above black.
    return QColor::fromHsvF(qreal(nX) / nWidth, 1.0, 1.0 - qreal(nY) / nHeight, 1.0);
}

QString CleanHexColorText(const QString &strTyped)
{
    QString strText = strTyped.trimmed();
    if (strText.isEmpty())
        return QString();
    if (!strText.startsWith('#'))
        strText.prepend('#');
    QString strClean("#");
    // Other characters are skipped, not refused: "12g4" becomes "#124".
    for (int i = 1; i < strText.size() && strClean.size() < FULL_HEX_LENGTH; ++i) {
        const QChar cChar = strText.at(i).toUpper();
        if (IsHexDigit(cChar))
            strClean.append(cChar);
    }
    return strClean;
}

bool IsCompleteHexColor(const QString &strClean)
{
    // Checks the length alone, so it relies on text from CleanHexColorText.
    return strClean.size() == FULL_HEX_LENGTH;
}
