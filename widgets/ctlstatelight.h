#pragma once

// A coloured lamp with an optional caption beside, above or below it; the
// lamp can blink. Drawn with style sheets on two labels.

#include <QColor>
#include <QWidget>

class QGridLayout;
class QLabel;
class QTimer;

class CCtlStateLight : public QWidget
{
    Q_OBJECT

public:
    explicit CCtlStateLight(QWidget *pParent = nullptr);

    void SetStateColor(const QColor &objColor);
    // 0 caption left, 1 right, 2 above, 3 below.
    void SetTextPosition(int nPosition);
    void SetShrink(bool bShrink);
    // 1..10 blinks per second; other values are ignored.
    void SetShrinkFreq(int nFreq);
    void SetSquareShape(bool bSquare);
    void SetTextColor(const QColor &objColor);
    void SetTextFont(const QFont &objFont);
    void SetTextVisible(bool bVisible);
    void SetText(const QString &strText);

    // The lamp's style sheet for a lamp nHeight pixels high.
    static QString LampStyle(int nHeight, bool bSquare, const QColor &objColor);

    QString LampStyleSheet() const;
    int BlinkInterval() const;
    bool IsBlinking() const;
    // What the owner set, for chips that compare it with their parameters.
    QColor GetStateColor() const { return m_objLampColor; }
    QString GetText() const;
    bool IsShrink() const { return IsBlinking(); }
    bool IsTextVisible() const { return m_bTextVisible; }
    QSize LampSize() const;

protected:
    void resizeEvent(QResizeEvent *pEvent) override;

private slots:
    void slShrinkCtrl();

private:
    void ApplyLampStyle(const QColor &objColor);
    // Sizes the lamp for the widget size and the caption arrangement.
    void FitLamp(const QSize &objSize);
    void ApplyCaptionStyle(int nPixelSize);

    QLabel *m_pCaption = nullptr;
    QLabel *m_pLamp = nullptr;
    QGridLayout *m_pLayout = nullptr;
    int m_nTextPosition = 0;
    QColor m_objLampColor{0xFF808080u};
    QColor m_objTextColor{0xFF000000u};
    QTimer *m_pBlinkTimer = nullptr;
    bool m_bBlinkPhase = false;
    bool m_bSquare = false;
    bool m_bTextVisible = true;
};
