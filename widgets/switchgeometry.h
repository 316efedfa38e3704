#pragma once

// Where the painted on/off switch puts its slider, how far the slider moves
// per animation tick, and the rectangles it paints, apart from the widget
// so each can be checked as a table. Styles: 0 a half-width rectangular
// slider inside a rounded box, 1 a round slider inside a capsule, 2 a round
// slider over a narrow track.

#include <QRect>

enum SWITCH_STYLE_EN {
    SWITCH_STYLE_RECT = 0,
    SWITCH_STYLE_CIRCLE_IN = 1,
    SWITCH_STYLE_CIRCLE_OUT = 2,
};

// Slider pixels per animation tick after a flip.
int SwitchFlipStep(int nWidth);
// Slider pixels per animation tick after a resize.
int SwitchResizeStep(int nWidth);

// The slider offset of a state: 0 when unchecked; in the checked state the
// right end of the track, less the slider's own width.
int SwitchTargetX(SWITCH_STYLE_EN enStyle, bool bChecked, int nWidth, int nHeight);

struct SWITCH_TICK_S
{
    int nSliderX = 0;
    bool bDone = false; // the slider stands at its target: stop the timer
};

// One animation tick from nSliderX towards nTargetX. A growing slider may
// pass the target by less than a step for one tick before it snaps back.
// A step of 0 or less (a switch narrower than 7 px) could never arrive, so
// the slider jumps to the target at once.
SWITCH_TICK_S SwitchNextTick(bool bChecked, int nSliderX, int nTargetX, int nStep);

// The slider's rectangle at offset nSliderX.
QRect SwitchSliderRect(SWITCH_STYLE_EN enStyle, int nWidth, int nHeight, int nSpace, int nSliderX);

// The rectangle of the state text, on the side away from the slider; an
// empty rectangle for the style that shows no text.
QRect SwitchTextRect(SWITCH_STYLE_EN enStyle, bool bChecked, int nWidth, int nHeight, int nSpace);

// The part of the state text's rectangle that the text may fill: clear of
// the slider standing at its target, and a little in from the rounded outer
// end. Empty for the style that shows no text.
QRect SwitchTextBox(SWITCH_STYLE_EN enStyle, bool bChecked, int nWidth, int nHeight, int nSpace);
