/*
 * Measures texts against the space they have and picks a smaller font or an elided text where
 * needed. FitTextInBox serves painted text and searches the sizes by halving; FontFittingWidth
 * serves controls and steps down a limited number of times. For controls, the style is asked for
 * the inner width first, and the resulting font is then set on the widget. The widgets must be
 * polished before they are measured, which the two functions that set fonts see to.
 */
#include "widgets/textfit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace {

// QLineEdit keeps this much room on each side of its text inside the contents.
constexpr int LINE_EDIT_SIDE_MARGIN = 2;

// An empty list fits any width, so the font then stays as it is.
bool AllFit(const QFont &objFont, const QStringList &lstTexts, int nWidth)
{
    const QFontMetrics objMetrics(objFont);
    for (const QString &strText : lstTexts) {
        if (objMetrics.horizontalAdvance(strText) > nWidth)
            return false;
    }
    return true;
}

} // namespace

int FontPixelSize(const QFont &objFont)
{
    // pixelSize() is -1 for a font set in points; QFontInfo then gives the pixel size of the font
    // actually used.
    if (objFont.pixelSize() > 0)
        return objFont.pixelSize();
    return QFontInfo(objFont).pixelSize();
}

TEXT_FIT_S FitTextInBox(const QString &strText, const QFont &objFont, const QSizeF &objBox, int nMinPixels)
{
    TEXT_FIT_S stFit;
    stFit.objFont = objFont;
    stFit.strText = strText;
    const int nStart = FontPixelSize(objFont);
    // The floor is at least 1 and never above the start, so a font of 6 pixels with a minimum of 8
    // stays at 6 and is not enlarged.
    const int nFloor = qMin(nStart, qMax(1, nMinPixels));
    auto fnFits = [&](int nPixels) {
        QFont objTry = objFont;
        objTry.setPixelSize(nPixels);
        const QFontMetricsF objMetrics(objTry);
        return objMetrics.horizontalAdvance(strText) <= objBox.width() && objMetrics.height() <= objBox.height();
    };
    // A smaller font never needs more room: the largest size that fits is
    // found by halving, a few metrics look-ups however large the font.
    int nPixels = nFloor;
    if (fnFits(nStart)) {
        nPixels = nStart;
    } else if (fnFits(nFloor)) {
        int nLow = nFloor;
        int nHigh = nStart;
        // nLow always fits and nHigh never does. From 8 and 20 with 13 as the largest fitting
        // size, the middles are 14 (no), 11, 12 and 13 (yes), which ends at 13.
        while (nHigh - nLow > 1) {
            const int nMiddle = (nLow + nHigh) / 2;
            (fnFits(nMiddle) ? nLow : nHigh) = nMiddle;
        }
        nPixels = nLow;
    }
    stFit.objFont.setPixelSize(nPixels);
    const QFontMetricsF objMetrics(stFit.objFont);
    // Only the width is handled here: a text too tall at the floor size but narrow enough stays
    // whole. A negative box width counts as 0.
    if (objMetrics.horizontalAdvance(strText) > objBox.width()) {
        stFit.strText = objMetrics.elidedText(strText, Qt::ElideRight, qMax(0.0, objBox.width()));
        stFit.bElided = stFit.strText != strText;
    }
    return stFit;
}

void ShowWholeTextTip(QWidget *pWidget, const QPoint &objGlobalPos, const QString &strWhole)
{
    if (strWhole.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(objGlobalPos, strWhole, pWidget);
}

QRectF TextBoundsInBox(const QString &strText, const QFont &objFont, const QRectF &objBox, int nFlags)
{
    // The box positions the text but does not clip it, so the result can reach beyond objBox.
    return QFontMetricsF(objFont).boundingRect(objBox, nFlags, strText);
}

QFont FontFittingWidth(const QFont &objFont, const QStringList &lstTexts, int nWidth, int nMaxSteps)
{
    QFont objFit = objFont;
    // Each size is tested before the next step. Starting at 14 pixels with four steps, 14 to 11
    // are tested and 10 is returned untested. The font keeps its unit, pixels or points, and never
    // drops below 1 pixel or, by a step from 1 point or less, any further.
    for (int nStep = 0; nStep < nMaxSteps && !AllFit(objFit, lstTexts, nWidth); ++nStep) {
        if (objFit.pixelSize() > 0) {
            if (objFit.pixelSize() <= 1)
                break;
            objFit.setPixelSize(objFit.pixelSize() - 1);
        } else {
            if (objFit.pointSizeF() <= 1.0)
                break;
            objFit.setPointSizeF(objFit.pointSizeF() - 1.0);
        }
    }
    return objFit;
}

int LineEditTextWidth(const QLineEdit *pEdit)
{
    QStyleOptionFrame objOption;
    objOption.initFrom(pEdit);
    objOption.rect = pEdit->rect();
    // The option is filled by hand the way the line edit does it for itself; without a frame its
    // line width must be 0, or the style would take off room for one.
    objOption.lineWidth = pEdit->hasFrame() ? pEdit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &objOption, pEdit) : 0;
    objOption.midLineWidth = 0;
    objOption.state |= QStyle::State_Sunken;
    if (pEdit->isReadOnly())
        objOption.state |= QStyle::State_ReadOnly;
    const QRect objContents = pEdit->style()->subElementRect(QStyle::SE_LineEditContents, &objOption, pEdit);
    const QMargins objMargins = pEdit->textMargins();
    // Contents of 100 with text margins of 4 on each side leave 100 - 8 - 4 = 88.
    return objContents.width() - objMargins.left() - objMargins.right() - 2 * LINE_EDIT_SIDE_MARGIN;
}

int PushButtonTextWidth(const QPushButton *pButton)
{
    QStyleOptionButton objOption;
    objOption.initFrom(pButton);
    objOption.rect = pButton->rect();
    objOption.text = pButton->text();
    objOption.icon = pButton->icon();
    objOption.iconSize = pButton->iconSize();
    // These features are passed on because a style may lay out default and flat buttons
    // differently.
    if (pButton->isDefault())
        objOption.features |= QStyleOptionButton::DefaultButton;
    if (pButton->autoDefault())
        objOption.features |= QStyleOptionButton::AutoDefaultButton;
    if (pButton->isFlat())
        objOption.features |= QStyleOptionButton::Flat;
    return pButton->style()->subElementRect(QStyle::SE_PushButtonContents, &objOption, pButton).width();
}

void FitLineEditPlaceholders(const QList<QLineEdit *> &lstEdits)
{
    if (lstEdits.isEmpty())
        return;
    QFont objFont = lstEdits.first()->font();
    for (QLineEdit *pEdit : lstEdits) {
        pEdit->ensurePolished();
        // The font carries over from entry to entry and can only shrink, so earlier placeholders
        // still fit. The step limit applies per entry: two steps for the first and three for the
        // second make five in all.
        objFont = FontFittingWidth(objFont, {pEdit->placeholderText()}, LineEditTextWidth(pEdit));
    }
    // A second pass, because the common font is known only once the last entry has been measured.
    for (QLineEdit *pEdit : lstEdits)
        pEdit->setFont(objFont);
}

void FitPushButtonTexts(QPushButton *pButton, const QStringList &lstTexts)
{
    pButton->ensurePolished();
    // Fitting all texts at once lets the button switch between them without changing its font. The
    // search starts from the button's current font and never enlarges it.
    pButton->setFont(FontFittingWidth(pButton->font(), lstTexts, PushButtonTextWidth(pButton)));
}
