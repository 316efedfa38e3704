#pragma once

// The option button of the pick-one dialogs: a round indicator with a text
// beside it. Buttons that share one parent are exclusive, so exactly one of
// them can be checked; checking one clears the others. A disabled button
// ignores the user but keeps its checked state. Checking animates the dot.

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>

class CKvRadioButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QColor checkedColor READ checkedColor WRITE setCheckedColor)
    Q_PROPERTY(QColor uncheckedColor READ uncheckedColor WRITE setUncheckedColor)
    Q_PROPERTY(QColor disabledColor READ disabledColor WRITE setDisabledColor)

public:
    explicit CKvRadioButton(const QString &strText, QWidget *pParent = nullptr);

    QColor checkedColor() const { return m_objCheckedColor; }
    QColor uncheckedColor() const { return m_objUncheckedColor; }
    QColor disabledColor() const { return m_objDisabledColor; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setCheckedColor(const QColor &objColor);
    void setUncheckedColor(const QColor &objColor);
    void setDisabledColor(const QColor &objColor);

protected:
    void paintEvent(QPaintEvent *pEvent) override;
    // The whole button, text included, takes the click.
    bool hitButton(const QPoint &objPos) const override;

private:
    void slToggled(bool bChecked);
    QRectF indicatorRect() const;
    QColor indicatorColor() const;
    void drawFocusHalo(QPainter &objPainter) const;
    void drawRing(QPainter &objPainter) const;
    void drawDot(QPainter &objPainter) const;
    void drawLabel(QPainter &objPainter) const;

    QColor m_objCheckedColor{0x00, 0x96, 0x88};
    QColor m_objUncheckedColor{0x75, 0x75, 0x75};
    QColor m_objDisabledColor{0xBD, 0xBD, 0xBD};
    qreal m_fDotScale = 0.0; // 0 no dot, 1 full dot
    QVariantAnimation m_objDotAnimation;
};
