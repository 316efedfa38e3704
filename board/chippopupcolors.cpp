/*
 * Works out the four colours of the drop-down list from the chip's text and back colours.
 * ChipPopupColors first makes both opaque, then measures their contrast through ColorContrast,
 * replaces the text colour if needed, and last derives the selected pair.
 */
#include "board/chippopupcolors.h"

#include <QtMath>

namespace {

// The entries are drawn in the chip's own font, 20 px at first: large text,
// for which a contrast of 3 reads well.
constexpr double MIN_READABLE_CONTRAST = 3.0;

double Linear(double fChannel)
{
    // The sRGB curve undone, as luminance must be summed from linear light: a channel of 0.5 gives
    // about 0.214.
    return fChannel <= 0.03928 ? fChannel / 12.92 : qPow((fChannel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor &objColor)
{
    return 0.2126 * Linear(objColor.redF()) + 0.7152 * Linear(objColor.greenF()) + 0.0722 * Linear(objColor.blueF());
}

QColor OverWhite(const QColor &objColor)
{
    const double fAlpha = objColor.alphaF();
    // Black at alpha 128 becomes 127 in each channel; a fully transparent colour becomes white.
    auto fnMix = [fAlpha](int nChannel) { return qRound(nChannel * fAlpha + 255 * (1 - fAlpha)); };
    return QColor(fnMix(objColor.red()), fnMix(objColor.green()), fnMix(objColor.blue()));
}

} // namespace

double ColorContrast(const QColor &objA, const QColor &objB)
{
    const double fA = Luminance(objA);
    const double fB = Luminance(objB);
    return (qMax(fA, fB) + 0.05) / (qMin(fA, fB) + 0.05);
}

CHIP_POPUP_COLORS_S ChipPopupColors(const QColor &objText, const QColor &objBack)
{
    CHIP_POPUP_COLORS_S stColors;
    stColors.objBack = OverWhite(objBack.isValid() ? objBack : QColor(Qt::white));
    stColors.objText = OverWhite(objText.isValid() ? objText : QColor(Qt::black));
    if (ColorContrast(stColors.objText, stColors.objBack) < MIN_READABLE_CONTRAST) {
        const QColor objBlack(Qt::black);
        const QColor objWhite(Qt::white);
        // The two contrasts multiply to 21, so the larger is at least about 4.58 and passes the
        // limit.
        stColors.objText = ColorContrast(objBlack, stColors.objBack) >= ColorContrast(objWhite, stColors.objBack)
                               ? objBlack
                               : objWhite;
    }
    stColors.objSelectedText = stColors.objBack;
    stColors.objSelectedBack = stColors.objText;
    return stColors;
}
