#pragma once

// A switch shown as one of two pictures, on and off, flipped by a press.
// Its owner may set the state without being told back (setChecked reports
// nothing) and may replace either picture; an empty path restores the
// style's own picture.

#include <QWidget>

class CImageSwitch : public QWidget
{
    Q_OBJECT

public:
    enum ButtonStyle {
        ButtonStyle_1 = 0,
        ButtonStyle_2 = 1,
        ButtonStyle_3 = 2,
    };
    Q_ENUM(ButtonStyle)

    explicit CImageSwitch(QWidget *pParent = nullptr);

    bool isChecked() const { return m_bIsChecked; }
    bool isCheckable() const { return m_bCheckable; }
    ButtonStyle buttonStyle() const { return m_enButtonStyle; }
    QString imageOff() const { return m_strImageOff; }
    QString imageOn() const { return m_strImageOn; }
    // The picture shown now.
    QString currentImage() const { return m_strImageCurr; }

    void setImageOff(const QString &strImage);
    void setImageOn(const QString &strImage);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void checkedChanged(bool checked);

public slots:
    void setCheckable(bool bIsCheckable);
    void setChecked(bool isChecked);
    void setButtonStyle(CImageSwitch::ButtonStyle buttonStyle);

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;

private:
    void TakeStateImage();
    void drawImage(QPainter &objPainter) const;

    bool m_bCheckable = true;
    bool m_bIsChecked = false;
    // Starts as style 1 with the pictures of style 0, so that an owner's first
    // setButtonStyle(ButtonStyle_1) still counts as a change and sizes the widget.
    ButtonStyle m_enButtonStyle = ButtonStyle_2;
    QString m_strImageOff;
    QString m_strImageOn;
    QString m_strImageCurr;
};
