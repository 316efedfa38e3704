#pragma once

// Look of the painted push buttons: where the frame and the texts go, how
// the colour button fills, and what the two-state button shows.

#include "widgets/textfit.h"

#include <QBrush>
#include <QColor>
#include <QRect>
#include <QString>

// Frame of a button of that size: inset by the border width on every side.
QRect ButtonFrameRect(const QSize &objSize, int nBorderWidth);

// Text flags of a colour button alignment 0..8 (top-left .. bottom-right,
// row by row); any other value centres.
Qt::Alignment ColorButtonTextFlags(int nAlign);

// Boxes of the colour button's super text and main text.
QRect ColorButtonSuperTextRect(const QSize &objSize, int nBorderWidth);
QRect ColorButtonTextRect(const QSize &objSize, int nBorderWidth);

// The 30 x 30 square at the bottom-right corner that holds the check mark.
QRect ColorButtonCheckRect(const QSize &objSize);

// Fill of the colour button for colour mode 0 (plain), 1 (hard split at
// half height) or 2 (shade) over a button nHeight pixels high; the two
// colours swap while pressed. Any other mode gives no brush.
QBrush ColorButtonBrush(int nColorMode, const QColor &objNormal, const QColor &objPressed, bool bPressed,
                        int nHeight);

// Where a button that may be dragged goes: its position moved by the
// mouse's travel since the press (both in the button's own coordinates).
QPoint ColorButtonMovedPos(const QPoint &objPos, const QPoint &objMouse, const QPoint &objPress);

// Fill of the two-state button: its state's colour, at half alpha while
// hovered when the user may work it.
QColor SwitchButtonFill(bool bOpen, const QColor &objOpen, const QColor &objClose, bool bHover, bool bUserCtrl);

// Title of the two-state button: its state's title, else the default title.
QString SwitchButtonTitle(bool bOpen, const QString &strDefault, const QString &strOpen, const QString &strClose);

// The least room between the super text and the main text beside it.
constexpr int COLOR_BUTTON_TEXT_GAP = 10;

// The colour button's texts as drawn: each fitted into its box; a main text
// that would run into the check mark moves into the part of its box left of
// the mark (the super text likewise), and one that would run into the super
// text or come closer to it than the gap moves above, below or beside it;
// where the two cannot both be shown the super text is left out.
struct COLOR_BUTTON_TEXTS_S
{
    QRectF objSuperBox;
    TEXT_FIT_S stSuper;
    QRectF objTextBox;
    TEXT_FIT_S stText;
};

COLOR_BUTTON_TEXTS_S FitColorButtonTexts(const QSize &objSize, int nBorderWidth, bool bChecked,
                                         const QString &strSuper, const QFont &objSuperFont, int nSuperAlign,
                                         const QString &strText, const QFont &objTextFont, int nTextAlign);

// The two-state button's title fitted inside its frame.
QRectF SwitchButtonTitleBox(const QSize &objSize, int nBorderWidth);
