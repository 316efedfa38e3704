/*
 * Computes the frames, text boxes, fills and titles of the painted buttons from plain arguments,
 * without keeping state. The largest part places the colour button's two texts. Each is first
 * fitted into its own box, clear of the check mark; if they then meet, the main text is tried in
 * four areas around the super text and the best fit wins. The super text never moves to make room,
 * but it is dropped when no area works.
 */
#include "widgets/buttonlook.h"

#include <QFontMetricsF>
#include <QLinearGradient>

QRect ButtonFrameRect(const QSize &objSize, int nBorderWidth)
{
    // A button no larger than twice the border in either direction gives an empty rectangle.
    return QRect(nBorderWidth, nBorderWidth, objSize.width() - nBorderWidth * 2,
                 objSize.height() - nBorderWidth * 2);
}

Qt::Alignment ColorButtonTextFlags(int nAlign)
{
    // Indexed by row * 3 + column, so the order of the entries is part of the meaning of the
    // alignment number: 5 is middle right, 6 bottom left.
    static const Qt::Alignment s_aFlags[] = {
        Qt::AlignTop | Qt::AlignLeft,     Qt::AlignTop | Qt::AlignHCenter,     Qt::AlignTop | Qt::AlignRight,
        Qt::AlignVCenter | Qt::AlignLeft, Qt::AlignCenter,                     Qt::AlignVCenter | Qt::AlignRight,
        Qt::AlignBottom | Qt::AlignLeft,  Qt::AlignBottom | Qt::AlignHCenter,  Qt::AlignBottom | Qt::AlignRight,
    };
    if (nAlign < 0 || nAlign > 8)
        return Qt::AlignCenter;
    return s_aFlags[nAlign];
}

QRect ColorButtonSuperTextRect(const QSize &objSize, int nBorderWidth)
{
    // The sides are inset by three borders here and by five for the main text. On a button 100
    // wide with border 5 the super text has x 15 to 85, the main text x 25 to 75.
    return QRect(3 * nBorderWidth, nBorderWidth, objSize.width() - 6 * nBorderWidth,
                 objSize.height() - 2 * nBorderWidth);
}

QRect ColorButtonTextRect(const QSize &objSize, int nBorderWidth)
{
    return QRect(5 * nBorderWidth, nBorderWidth, objSize.width() - 10 * nBorderWidth,
                 objSize.height() - 2 * nBorderWidth);
}

QRect ColorButtonCheckRect(const QSize &objSize)
{
    return QRect(objSize.width() - 30, objSize.height() - 30, 30, 30);
}

QBrush ColorButtonBrush(int nColorMode, const QColor &objNormal, const QColor &objPressed, bool bPressed,
                        int nHeight)
{
    // While pressed the two colours change places, which turns the gradients upside down and gives
    // the plain mode the pressed colour.
    const QColor objFirst = bPressed ? objPressed : objNormal;
    const QColor objSecond = bPressed ? objNormal : objPressed;
    switch (nColorMode) {
    case 0:
        return QBrush(objFirst);
    case 1: {
        QLinearGradient objGradient(0, 0, 0, nHeight);
        objGradient.setColorAt(0, objFirst);
        // Two stops this close make the split look hard: on a height of 100 the colours blend only
        // between 49 and 50.
        objGradient.setColorAt(0.49, objFirst);
        objGradient.setColorAt(0.5, objSecond);
        objGradient.setColorAt(1, objSecond);
        return QBrush(objGradient);
    }
    case 2: {
        QLinearGradient objGradient(0, 0, 0, nHeight);
        objGradient.setColorAt(0, objFirst);
        objGradient.setColorAt(1, objSecond);
        return QBrush(objGradient);
    }
    default:
        return QBrush();
    }
}

QPoint ColorButtonMovedPos(const QPoint &objPos, const QPoint &objMouse, const QPoint &objPress)
{
    // The difference between mouse and press is the travel: a button at (100, 50) pressed at (10,
    // 10) with the mouse now at (15, 12) goes to (105, 52).
    return objPos + objMouse - objPress;
}

QColor SwitchButtonFill(bool bOpen, const QColor &objOpen, const QColor &objClose, bool bHover, bool bUserCtrl)
{
    QColor objFill = bOpen ? objOpen : objClose;
    // Halves the colour's own alpha, so 255 becomes 127 and an already translucent colour gets
    // fainter still.
    if (bHover && bUserCtrl)
        objFill.setAlpha(objFill.alpha() / 2);
    return objFill;
}

QString SwitchButtonTitle(bool bOpen, const QString &strDefault, const QString &strOpen, const QString &strClose)
{
    const QString &strState = bOpen ? strOpen : strClose;
    return strState.isEmpty() ? strDefault : strState;
}

namespace {

// Fits the text into its box; when a check mark is drawn and the text as
// placed would touch the mark's circle, fits it again into the box cut off
// left of the mark.
QRectF FitClearOfCheck(const QRectF &objBox, const QSize &objSize, bool bChecked, const QString &strText,
                       const QFont &objFont, int nAlign, TEXT_FIT_S &stFit)
{
    QRectF objFitBox(objBox);
    // Set before any return, so the caller always gets a fit for the box that is returned.
    stFit = FitTextInBox(strText, objFont, objFitBox.size());
    if (!bChecked || strText.isEmpty())
        return objFitBox;
    const QRect objSquare = ColorButtonCheckRect(objSize);
    // The circle sits 2 pixels inside the 30 x 30 square. On a 100 x 60 button the square starts
    // at (70, 30) and the circle at (72, 32).
    const QRectF objMark(objSquare.x() + 2, objSquare.y() + 2, 26, 26);
    const int nFlags = int(ColorButtonTextFlags(nAlign));
    // The measured text is tested, not its box, so a box may reach under the mark as long as the
    // text stays clear of it.
    if (!TextBoundsInBox(stFit.strText, stFit.objFont, objFitBox, nFlags).intersects(objMark))
        return objFitBox;
    // The cut leaves one pixel before the circle, x 71 in the example above. The lower limit keeps
    // the width from going negative when the box starts right of the mark.
    objFitBox.setRight(qMax(objFitBox.left(), objMark.left() - 1));
    // Starts again from the full text, because the first fit may already have shortened it for the
    // wider box.
    stFit = FitTextInBox(strText, objFont, objFitBox.size());
    return objFitBox;
}

// Better: whole over cut, then the larger font, then the larger box.
bool FitsBetter(const TEXT_FIT_S &stA, const QRectF &objA, const TEXT_FIT_S &stB, const QRectF &objB)
{
    if (stA.bElided != stB.bElided)
        return !stA.bElided;
    if (stA.objFont.pixelSize() != stB.objFont.pixelSize())
        return stA.objFont.pixelSize() > stB.objFont.pixelSize();
    // Equal areas give false, so the candidate already held is kept.
    return objA.width() * objA.height() > objB.width() * objB.height();
}

} // namespace

COLOR_BUTTON_TEXTS_S FitColorButtonTexts(const QSize &objSize, int nBorderWidth, bool bChecked,
                                         const QString &strSuper, const QFont &objSuperFont, int nSuperAlign,
                                         const QString &strText, const QFont &objTextFont, int nTextAlign)
{
    COLOR_BUTTON_TEXTS_S stTexts;
    stTexts.objSuperBox = FitClearOfCheck(ColorButtonSuperTextRect(objSize, nBorderWidth), objSize, bChecked,
                                          strSuper, objSuperFont, nSuperAlign, stTexts.stSuper);
    const QRectF objTextRect(ColorButtonTextRect(objSize, nBorderWidth));
    stTexts.objTextBox =
        FitClearOfCheck(objTextRect, objSize, bChecked, strText, objTextFont, nTextAlign, stTexts.stText);
    // With one text empty there is nothing to collide with, and the first fits stand.
    if (strSuper.isEmpty() || strText.isEmpty())
        return stTexts;
    const int nTextFlags = int(ColorButtonTextFlags(nTextAlign));
    // Side by side on one line the two read as one text ("Level 21234.0")
    // unless a gap keeps them apart.
    const QRectF objSuper = TextBoundsInBox(stTexts.stSuper.strText, stTexts.stSuper.objFont, stTexts.objSuperBox,
                                            int(ColorButtonTextFlags(nSuperAlign)))
                                .adjusted(-COLOR_BUTTON_TEXT_GAP, 0, COLOR_BUTTON_TEXT_GAP, 0);
    // The super text's bounds were widened sideways only, so texts one above the other may stand
    // closer than the gap.
    if (!TextBoundsInBox(stTexts.stText.strText, stTexts.stText.objFont, stTexts.objTextBox, nTextFlags)
             .intersects(objSuper))
        return stTexts;
    // On a small button the two texts meet: the main text moves above, below
    // or beside the super text, wherever it shows best.
    const QList<QRectF> objAround{
        QRectF(QPointF(objTextRect.left(), objTextRect.top()), QPointF(objTextRect.right(), objSuper.top() - 1)),
        QRectF(QPointF(objTextRect.left(), objSuper.bottom() + 1), objTextRect.bottomRight()),
        QRectF(objTextRect.topLeft(), QPointF(objSuper.left(), objTextRect.bottom())),
        QRectF(QPointF(objSuper.right(), objTextRect.top()), objTextRect.bottomRight())};
    bool bFound = false;
    TEXT_FIT_S stBest;
    QRectF objBestBox;
    // Candidates come in the order above, below, left, right. On a full tie the earlier one stays,
    // so reordering the list can change the layout.
    for (const QRectF &objBox : objAround) {
        // An area vanishes when the super text reaches that side of the main text's box.
        if (objBox.width() <= 0 || objBox.height() <= 0)
            continue;
        TEXT_FIT_S stFit;
        // Each area is fitted from the original text and font, and the check mark is avoided
        // again, since an area may contain it.
        const QRectF objFitBox =
            FitClearOfCheck(objBox, objSize, bChecked, strText, objTextFont, nTextAlign, stFit);
        // An area counts only if some text is left and its measured bounds clear the super text
        // and its gap.
        if (stFit.strText.isEmpty()
            || TextBoundsInBox(stFit.strText, stFit.objFont, objFitBox, nTextFlags).intersects(objSuper))
            continue;
        if (!bFound || FitsBetter(stFit, objFitBox, stBest, objBestBox)) {
            bFound = true;
            stBest = stFit;
            objBestBox = objFitBox;
        }
    }
    if (bFound) {
        stTexts.stText = stBest;
        stTexts.objTextBox = objBestBox;
    } else {
        // No room for both: the main text (a value, a name) stays, the small one goes.
        stTexts.stSuper.strText.clear();
        // Records the dropped text as cut. The main text keeps its first fit in its full box.
        stTexts.stSuper.bElided = true;
    }
    return stTexts;
}

QRectF SwitchButtonTitleBox(const QSize &objSize, int nBorderWidth)
{
    // A little clear of the frame's line and its rounded corners.
    return QRectF(ButtonFrameRect(objSize, nBorderWidth)).adjusted(2, 0, -2, 0);
}
