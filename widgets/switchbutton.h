/*
 * Declares the switch widget: its Qt properties, the signals it reports with, and the slider state
 * that its animation and painting share. Each property setter is a slot, so a signal can drive it
 * directly. The members for texts, colours and style serve the painting, while the step, offset,
 * target and timer belong to the slider's movement and are worked by flips, ticks and resizes.
 */
#pragma once

// The painted sliding on/off switch used as the boolean input of dialogs
// and as the base of the dashboard's switch. It is read-only until its owner
// calls setReadOnly(false): a press then only reports siPressed(). The state
// can always be set by setChecked, which reports checkedChanged like a press.

#include "widgets/switchgeometry.h"
#include "widgets/textfit.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

// The property names are looked up as text at run time, by setProperty() or by qproperty- entries
// in a style sheet, so a renamed one fails there without a compile error.
class SwitchButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int space READ space WRITE setSpace)
    Q_PROPERTY(int rectRadius READ rectRadius WRITE setRectRadius)
    Q_PROPERTY(bool checked READ checked WRITE setChecked)
    Q_PROPERTY(bool showText READ showText WRITE setShowText)
    Q_PROPERTY(bool showCircle READ showCircle WRITE setShowCircle)
    Q_PROPERTY(bool animation READ animation WRITE setAnimation)
    Q_PROPERTY(ButtonStyle buttonStyle READ buttonStyle WRITE setButtonStyle)
    Q_PROPERTY(QColor bgColorOff READ bgColorOff WRITE setBgColorOff)
    Q_PROPERTY(QColor bgColorOn READ bgColorOn WRITE setBgColorOn)
    Q_PROPERTY(QColor sliderColorOff READ sliderColorOff WRITE setSliderColorOff)
    Q_PROPERTY(QColor sliderColorOn READ sliderColorOn WRITE setSliderColorOn)
    Q_PROPERTY(QColor textColorOff READ textColorOff WRITE setTextColorOff)
    Q_PROPERTY(QColor textColorOn READ textColorOn WRITE setTextColorOn)
    Q_PROPERTY(QString textOff READ textOff WRITE setTextOff)
    Q_PROPERTY(QString textOn READ textOn WRITE setTextOn)

public:
    // Takes its values from SWITCH_STYLE_EN so that style() can cast one to the other; a new style
    // needs an entry in both.
    enum ButtonStyle {
        ButtonStyle_Rect = SWITCH_STYLE_RECT,
        ButtonStyle_CircleIn = SWITCH_STYLE_CIRCLE_IN,
        ButtonStyle_CircleOut = SWITCH_STYLE_CIRCLE_OUT,
    };
    Q_ENUM(ButtonStyle)

    explicit SwitchButton(QWidget *pParent = nullptr);
    ~SwitchButton() override;

    int space() const { return m_nSpace; }
    int rectRadius() const { return m_nRectRadius; }
    bool checked() const { return m_bChecked; }
    bool showText() const { return m_bShowText; }
    bool showCircle() const { return m_bShowCircle; }
    bool animation() const { return m_bAnimation; }
    ButtonStyle buttonStyle() const { return m_enButtonStyle; }
    QColor bgColorOff() const { return m_objBgColorOff; }
    QColor bgColorOn() const { return m_objBgColorOn; }
    QColor sliderColorOff() const { return m_objSliderColorOff; }
    QColor sliderColorOn() const { return m_objSliderColorOn; }
    QColor textColorOff() const { return m_objTextColorOff; }
    QColor textColorOn() const { return m_objTextColorOn; }
    QString textOff() const { return m_strTextOff; }
    QString textOn() const { return m_strTextOn; }
    bool isReadOnly() const { return m_bReadOnly; }
    // The slider's present offset; it equals the state's target once any
    // animation has finished.
    int sliderX() const { return m_nSliderX; }
    // True from an animated flip until the tick that finds the slider at its target.
    bool isAnimating() const { return m_objTimer.isActive(); }

    // The state text as drawn at the present size.
    TEXT_FIT_S fittedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void checkedChanged(bool checked);
    // Sent after checkedChanged, and only for a press on a writable switch, so an owner can tell a
    // press from a setChecked call.
    void siClicked();
    void siPressed();

public slots:
    void setSpace(int space);
    void setRectRadius(int rectRadius);
    // A different state flips the switch exactly as a press does.
    void setChecked(bool checked);
    void setShowText(bool showText);
    // The circle shows only while the text is off; the text takes precedence.
    void setShowCircle(bool showCircle);
    // Counts from the next flip on; a run under way goes on to its end.
    void setAnimation(bool animation);
    void setButtonStyle(ButtonStyle buttonStyle);
    void setBgColorOff(const QColor &bgColorOff);
    void setBgColorOn(const QColor &bgColorOn);
    void setSliderColorOff(const QColor &sliderColorOff);
    void setSliderColorOn(const QColor &sliderColorOn);
    void setTextColorOff(const QColor &textColorOff);
    void setTextColorOn(const QColor &textColorOn);
    void setTextOff(const QString &textOff);
    void setTextOn(const QString &textOn);
    void setReadOnly(bool bIsRO);

protected:
    bool event(QEvent *pEvent) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;

private slots:
    void change();
    void updateValue();

private:
    SWITCH_STYLE_EN style() const { return static_cast<SWITCH_STYLE_EN>(m_enButtonStyle); }
    void drawBg(QPainter &objPainter) const;
    void drawText(QPainter &objPainter) const;
    void drawSlider(QPainter &objPainter) const;

    // Gap in px between the slider and the edge of the box; in CircleOut it thins the track
    // instead.
    int m_nSpace = 2;
    // Corner radius of the box and slider in Rect and of the track in CircleOut; CircleIn does not
    // use it.
    int m_nRectRadius = 3;
    bool m_bChecked = false;
    bool m_bShowText = true;
    bool m_bShowCircle = false;
    bool m_bAnimation = false;
    ButtonStyle m_enButtonStyle = ButtonStyle_CircleIn;
    // Also colours the outer ring of CircleOut's slider while the switch is off.
    QColor m_objBgColorOff{111, 122, 126};
    QColor m_objBgColorOn{21, 156, 119};
    QColor m_objSliderColorOff{255, 255, 255};
    QColor m_objSliderColorOn{255, 255, 255};
    QColor m_objTextColorOff{250, 250, 250};
    QColor m_objTextColorOn{255, 255, 255};
    QString m_strTextOff = QStringLiteral("OFF");
    QString m_strTextOn = QStringLiteral("ON");

    // Pixels per tick; at 0 a tick jumps straight to the target.
    int m_nStep = 0;
    // May lie past its target for one tick of an animation, so below 0 when switching off.
    int m_nSliderX = 0;
    // Where the latest flip ends; set by change().
    int m_nTargetX = 0;
    QTimer m_objTimer;
    bool m_bReadOnly = true;
};
