/*
 * Works out the switch's slider offsets, steps and rectangles from plain numbers and holds no
 * state. SwitchTargetX gives the resting offset that both the animation and the text box build on,
 * and SwitchSliderRect turns an offset into the rectangle to paint.
 */
#include "widgets/switchgeometry.h"

#include <QtGlobal>

int SwitchFlipStep(int nWidth)
{
    return nWidth / 7;
}

int SwitchResizeStep(int nWidth)
{
    return nWidth / 50;
}

int SwitchTargetX(SWITCH_STYLE_EN enStyle, bool bChecked, int nWidth, int nHeight)
{
    if (!bChecked)
        return 0;
    // Taking off the rounded-down half keeps the right margin at odd widths: at 61 the offset is
    // 31, and the slider ends at 61 less the space.
    return enStyle == SWITCH_STYLE_RECT ? nWidth - nWidth / 2 : nWidth - nHeight;
}

SWITCH_TICK_S SwitchNextTick(bool bChecked, int nSliderX, int nTargetX, int nStep)
{
    SWITCH_TICK_S stTick;
    if (nStep <= 0) {
        stTick.nSliderX = nTargetX;
        stTick.bDone = true;
    } else if (bChecked && nSliderX < nTargetX) {
        stTick.nSliderX = nSliderX + nStep;
    } else if (!bChecked && nTargetX < nSliderX) {
        // This may pass the target too: from 30 with a step of 8 the slider goes 22, 14, 6, -2 and
        // then 0.
        stTick.nSliderX = nSliderX - nStep;
    } else {
        stTick.nSliderX = nTargetX;
        stTick.bDone = true;
    }
    return stTick;
}

QRect SwitchSliderRect(SWITCH_STYLE_EN enStyle, int nWidth, int nHeight, int nSpace, int nSliderX)
{
    switch (enStyle) {
    case SWITCH_STYLE_RECT:
        return QRect(nSpace + nSliderX, nSpace, nWidth / 2 - 2 * nSpace, nHeight - 2 * nSpace);
    case SWITCH_STYLE_CIRCLE_IN: {
        const int nSide = qMin(nWidth, nHeight) - 2 * nSpace;
        return QRect(nSpace + nSliderX, nSpace, nSide, nSide);
    }
    case SWITCH_STYLE_CIRCLE_OUT:
        return QRect(nSliderX, 0, nHeight, nHeight);
    }
    return QRect();
}

QRect SwitchTextRect(SWITCH_STYLE_EN enStyle, bool bChecked, int nWidth, int nHeight, int nSpace)
{
    int nInset = 0;
    if (enStyle == SWITCH_STYLE_RECT)
        nInset = nWidth / 2 - 5;
    else if (enStyle == SWITCH_STYLE_CIRCLE_IN)
        nInset = qMin(nWidth, nHeight) - 2 * nSpace - 5;
    else
        return QRect();
    return QRect(bChecked ? 0 : nInset, 0, nWidth - nInset, nHeight);
}

QRect SwitchTextBox(SWITCH_STYLE_EN enStyle, bool bChecked, int nWidth, int nHeight, int nSpace)
{
    QRect objBox = SwitchTextRect(enStyle, bChecked, nWidth, nHeight, nSpace);
    if (objBox.isNull())
        return objBox;
    const QRect objSlider =
        SwitchSliderRect(enStyle, nWidth, nHeight, nSpace, SwitchTargetX(enStyle, bChecked, nWidth, nHeight));
    // At 60 by 30 with a space of 2, CircleIn leaves the text x 29 to 57 when off and 2 to 30 when
    // on, one px clear of the slider.
    const int nOuter = qMax(2, nHeight / 12);
    if (bChecked) {
        objBox.setLeft(objBox.left() + nOuter);
        objBox.setRight(qMin(objBox.right(), objSlider.left() - 2));
    } else {
        objBox.setLeft(qMax(objBox.left(), objSlider.right() + 2));
        objBox.setRight(objBox.right() - nOuter);
    }
    // A switch too narrow for text yields a width of 0, never a negative one.
    return objBox.width() > 0 ? objBox : QRect(objBox.topLeft(), QSize(0, objBox.height()));
}
