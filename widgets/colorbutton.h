/*
 * Declares a self-painting button whose look is a set of properties and whose state is three
 * flags: checkable, checked and pressed. The properties have a getter and a slot each, so the look
 * can be set by name through the property system or through connections. Mouse events pass through
 * eventFilter() first and then the press and release handlers, which emit the signals. Painting
 * reads the fields alone, so a new field that affects the look needs a setter that calls update().
 */
#pragma once

// A painted push button: a rounded fill in one of three modes, a main text,
// an optional small super text, an optional check mark and background
// picture, and an optional drag-to-move mode for board editing.

#include "widgets/buttonlook.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QWidget>

class ColorButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int borderRadius READ borderRadius WRITE setBorderRadius)
    Q_PROPERTY(int borderWidth READ borderWidth WRITE setBorderWidth)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(bool showSuperText READ showSuperText WRITE setShowSuperText)
    Q_PROPERTY(QString superText READ superText WRITE setSuperText)
    Q_PROPERTY(QFont superTextFont READ superTextFont WRITE setSuperTextFont)
    Q_PROPERTY(TextAlign superTextAlign READ superTextAlign WRITE setSuperTextAlign)
    Q_PROPERTY(QColor superTextColor READ superTextColor WRITE setSuperTextColor)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QFont textFont READ textFont WRITE setTextFont)
    Q_PROPERTY(TextAlign textAlign READ textAlign WRITE setTextAlign)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor normalColor READ normalColor WRITE setNormalColor)
    Q_PROPERTY(QColor pressedColor READ pressedColor WRITE setPressedColor)
    Q_PROPERTY(bool canMove READ canMove WRITE setCanMove)
    Q_PROPERTY(QPixmap bgImage READ bgImage WRITE setBgImage)
    Q_PROPERTY(ColorMode colorMode READ colorMode WRITE setColorMode)

public:
    // Rows of three: the value is row * 3 + column, so 5 is row 1, column 2, the centre right.
    // Properties may be set by number, so the values must keep their meaning.
    enum TextAlign {
        TextAlign_Top_Left = 0,
        TextAlign_Top_Center = 1,
        TextAlign_Top_Right = 2,
        TextAlign_Center_Left = 3,
        TextAlign_Center_Center = 4,
        TextAlign_Center_Right = 5,
        TextAlign_Bottom_Left = 6,
        TextAlign_Bottom_Center = 7,
        TextAlign_Bottom_Right = 8
    };
    // Registers the names with the meta-object system, so that the alignment properties can also
    // be set by name.
    Q_ENUM(TextAlign)

    // Of a fixed type: a mode set through the property system may be any
    // number, and one outside the list paints no fill.
    enum ColorMode : int { ColorMode_Normal = 0, ColorMode_Replace = 1, ColorMode_Shade = 2 };
    Q_ENUM(ColorMode)

    explicit ColorButton(QWidget *parent = nullptr);
    ~ColorButton() override;

    int borderRadius() const { return m_nBorderRadius; }
    int borderWidth() const { return m_nBorderWidth; }
    QColor borderColor() const { return m_objBorderColor; }
    // The super text is kept while hidden, so showing it again needs no new text.
    bool showSuperText() const { return m_bShowSuperText; }
    QString superText() const { return m_strSuperText; }
    QFont superTextFont() const { return m_objSuperTextFont; }
    TextAlign superTextAlign() const { return m_enSuperTextAlign; }
    QColor superTextColor() const { return m_objSuperTextColor; }
    QString text() const { return m_strText; }
    QFont textFont() const { return m_objTextFont; }
    TextAlign textAlign() const { return m_enTextAlign; }
    QColor textColor() const { return m_objTextColor; }
    QColor normalColor() const { return m_objNormalColor; }
    QColor pressedColor() const { return m_objPressedColor; }
    bool canMove() const { return m_bCanMove; }
    // Null while the button paints its own fill and texts.
    QPixmap bgImage() const { return m_objBgImage; }
    ColorMode colorMode() const { return m_enColorMode; }

    // Tells whether a press flips the check, not whether one is set; isChecked() can be true
    // without it.
    bool isCheckable() const { return m_bCheckable; }
    bool isChecked() const { return m_bChecked; }
    // True from a left press inside the button until the release or a hide.
    bool isPressed() const { return m_bPressed; }

    // Fixed sizes, not derived from the texts: a layout does not grow the button for a long text,
    // which is cut to fit instead.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The texts as the button draws them at its present size.
    COLOR_BUTTON_TEXTS_S fittedTexts() const;

public slots:
    void setBorderRadius(int borderRadius);
    void setBorderWidth(int borderWidth);
    void setBorderColor(const QColor &borderColor);
    void setShowSuperText(bool showSuperText);
    void setSuperText(const QString &superText);
    void setSuperTextFont(const QFont &superTextFont);
    void setSuperTextAlign(const ColorButton::TextAlign &superTextAlign);
    void setSuperTextColor(const QColor &superTextColor);
    void setText(const QString &text);
    void setTextFont(const QFont &textFont);
    void setTextAlign(const ColorButton::TextAlign &textAlign);
    void setTextColor(const QColor &textColor);
    void setNormalColor(const QColor &normalColor);
    void setPressedColor(const QColor &pressedColor);
    void setCanMove(bool canMove);
    // While a picture is set, the fill, the border and the texts are not painted; their values are
    // kept for when it is taken away.
    void setBgImage(const QPixmap &bgImage);
    void setColorMode(const ColorButton::ColorMode &colorMode);
    // Changes the state silently; a press is reported by pressed() alone, and there is no signal
    // for the check itself.
    void setChecked(bool checked);
    void setCheckable(bool bIsAble);

signals:
    // Comes after the check has flipped on a checkable button.
    void pressed();
    void released();
    // Follows released() directly, from the same mouse event.
    void clicked();
    // Comes in place of a second pressed(), so the second press of a double click does not flip
    // the check.
    void siDoubleClicked();

protected:
    // Overridden for the tooltip alone; other events go on to QWidget.
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Ends a press that is still held when the button disappears.
    void hideEvent(QHideEvent *event) override;

private:
    // The three drawing steps share one painter; each saves and restores it, so pens, brushes and
    // fonts do not leak into the next step.
    void drawBg(QPainter *pPainter);
    void drawText(QPainter *pPainter);
    void drawCheck(QPainter *pPainter);

    // Used for both the horizontal and the vertical corner radius, in pixels.
    int m_nBorderRadius = 2;
    int m_nBorderWidth = 2;
    QColor m_objBorderColor;
    bool m_bShowSuperText = false;
    QString m_strSuperText;
    // Starts as a copy of the widget's font and is independent of it afterwards.
    QFont m_objSuperTextFont;
    TextAlign m_enSuperTextAlign = TextAlign_Top_Left;
    QColor m_objSuperTextColor;
    QString m_strText;
    QFont m_objTextFont;
    TextAlign m_enTextAlign = TextAlign_Center_Center;
    QColor m_objTextColor;
    QColor m_objNormalColor;
    QColor m_objPressedColor;
    bool m_bCanMove = false;
    QPixmap m_objBgImage;
    // Picks how the normal and pressed colours are made into the fill brush.
    ColorMode m_enColorMode = ColorMode_Normal;

    bool m_bCheckable = false;
    bool m_bChecked = false;
    // Kept by the event filter, not by the press and release handlers; in the drag mode it also
    // tells whether a move event drags the button.
    bool m_bPressed = false;
};
