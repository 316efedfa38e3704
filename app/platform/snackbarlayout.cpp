#include "app/platform/snackbarlayout.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace {

constexpr int BOX_MIN_WIDTH = 500;
constexpr int BOX_MIN_HEIGHT = 40;
constexpr int BOX_PADDING_X = 24;
constexpr int BOX_PADDING_Y = 10;
constexpr int BOX_MIN_PADDING_Y = 3;
constexpr int BOX_BOTTOM_MARGIN = 20;
// The least gap between the box and the parent's edges.
constexpr int BOX_EDGE_GAP = 4;

// The text broken into lines no wider than nWidth: at its own line breaks,
// then between words, or anywhere in a word too long for a line. Only the
// first nMaxLines are laid out: what the box cannot show costs nothing.
QStringList WrapText(const QFont &objFont, const QString &strText, int nWidth, int nMaxLines)
{
    QStringList lstLines;
    QTextOption objOption;
    objOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QStringList lstParagraphs = strText.split(QLatin1Char('\n'));
    for (const QString &strParagraph : lstParagraphs) {
        if (lstLines.size() >= nMaxLines)
            break;
        QTextLayout objLayout(strParagraph, objFont);
        objLayout.setTextOption(objOption);
        objLayout.beginLayout();
        for (QTextLine objLine = objLayout.createLine(); objLine.isValid() && lstLines.size() < nMaxLines;
             objLine = objLayout.createLine()) {
            objLine.setLineWidth(nWidth);
            const QString strLine = strParagraph.mid(objLine.textStart(), objLine.textLength());
            // A trailing blank is where the line broke; it takes no room.
            int nEnd = strLine.size();
            while (nEnd > 0 && strLine.at(nEnd - 1).isSpace())
                --nEnd;
            lstLines << strLine.left(nEnd);
        }
        objLayout.endLayout();
        if (strParagraph.isEmpty() && lstLines.size() < nMaxLines)
            lstLines << QString();
    }
    return lstLines;
}

int LongestLine(const QFontMetrics &objMetrics, const QStringList &lstLines)
{
    int nLongest = 0;
    for (const QString &strLine : lstLines)
        nLongest = std::max(nLongest, objMetrics.horizontalAdvance(strLine));
    return nLongest;
}

} // namespace

SNACKBAR_LAYOUT_S LayOutSnackbar(const QFont &objFont, const QString &strText, const QSize &objParent)
{
    const QFontMetrics objMetrics(objFont);
    SNACKBAR_LAYOUT_S stLayout;
    stLayout.nPaddingX = BOX_PADDING_X;
    stLayout.nLineStep = objMetrics.lineSpacing();

    const int nMaxWidth = std::max(2 * BOX_PADDING_X + 1, objParent.width() - 2 * BOX_EDGE_GAP);
    const int nMaxHeight = std::max(objMetrics.height() + 2, objParent.height() - 2 * BOX_EDGE_GAP);
    // As wide as the text's own lines, within the minimum box and the parent
    // less a margin; over a parent narrower than the minimum box, the parent.
    const int nBoxMin = std::min(BOX_MIN_WIDTH, nMaxWidth);
    const int nBoxMax = std::min(nMaxWidth, std::max(nBoxMin, objParent.width() - 2 * BOX_PADDING_X));
    const int nNatural = LongestLine(objMetrics, strText.split(QLatin1Char('\n'))) + 2 * BOX_PADDING_X;
    int nWidth = std::clamp(nNatural, nBoxMin, nBoxMax);

    const auto fnTextHeight = [&](int nLines) { return nLines * stLayout.nLineStep; };
    // One line more than the parent can hold tells that some are left out.
    const int nMostLines = std::max(1, (nMaxHeight - 2 * BOX_MIN_PADDING_Y) / stLayout.nLineStep) + 1;
    QStringList lstLines = WrapText(objFont, strText, nWidth - 2 * BOX_PADDING_X, nMostLines);
    int nPaddingY = BOX_PADDING_Y;
    if (fnTextHeight(lstLines.size()) + 2 * nPaddingY > nMaxHeight)
        nPaddingY = std::max(BOX_MIN_PADDING_Y, (nMaxHeight - fnTextHeight(lstLines.size())) / 2);
    if (fnTextHeight(lstLines.size()) + 2 * nPaddingY > nMaxHeight && nWidth < nMaxWidth) {
        nWidth = nMaxWidth;
        lstLines = WrapText(objFont, strText, nWidth - 2 * BOX_PADDING_X, nMostLines);
        nPaddingY = std::max(BOX_MIN_PADDING_Y, std::min(BOX_PADDING_Y, (nMaxHeight - fnTextHeight(lstLines.size())) / 2));
    }
    const int nFitLines = std::max(1, (nMaxHeight - 2 * nPaddingY) / stLayout.nLineStep);
    if (lstLines.size() > nFitLines) {
        lstLines = lstLines.mid(0, nFitLines);
        QString &strLast = lstLines.last();
        strLast = objMetrics.elidedText(strLast + QChar(0x2026), Qt::ElideRight, nWidth - 2 * BOX_PADDING_X);
        if (!strLast.endsWith(QChar(0x2026)))
            strLast += QChar(0x2026);
    }

    const int nHeight =
        std::min(nMaxHeight, std::max(std::min(BOX_MIN_HEIGHT, nMaxHeight), fnTextHeight(lstLines.size()) + 2 * nPaddingY));
    stLayout.objBox = QSize(nWidth, nHeight);
    stLayout.nPaddingY = (nHeight - fnTextHeight(lstLines.size())) / 2;
    stLayout.lstLines = lstLines;
    stLayout.nStandingTop = std::max(BOX_EDGE_GAP, objParent.height() - BOX_BOTTOM_MARGIN - nHeight);
    return stLayout;
}

QPoint AnchoredSnackbarPos(const QSize &objBox, const QRect &objAnchor, const QSize &objParent)
{
    const int nBelow = objAnchor.bottom() + 1 + BOX_EDGE_GAP;
    const int nAbove = objAnchor.top() - BOX_EDGE_GAP - objBox.height();
    const bool bRoomBelow = nBelow + objBox.height() + BOX_EDGE_GAP <= objParent.height();
    int nY = bRoomBelow || nAbove < BOX_EDGE_GAP ? nBelow : nAbove;
    int nX = objAnchor.center().x() - objBox.width() / 2;
    nX = std::max(BOX_EDGE_GAP, std::min(nX, objParent.width() - BOX_EDGE_GAP - objBox.width()));
    nY = std::max(BOX_EDGE_GAP, std::min(nY, objParent.height() - BOX_EDGE_GAP - objBox.height()));
    return QPoint(nX, nY);
}
