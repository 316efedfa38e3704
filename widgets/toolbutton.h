#pragma once

// A flat tool button with its text under the icon that lights up with a
// translucent gradient while the pointer is over it. It reports clicked at
// the press of the left button and is never drawn pressed.

#include <QToolButton>

class ToolButton : public QToolButton
{
    Q_OBJECT

public:
    explicit ToolButton(QWidget *pParent = nullptr);
    ~ToolButton() override;

    // Makes the picture the icon, at the picture's own size.
    void setImage(const QString &strImage);
    bool isHovered() const { return m_bHover; }

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void enterEvent(QEvent *pEvent) override;
    void leaveEvent(QEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;

private:
    void drawHoverBg(QPainter &objPainter) const;

    bool m_bHover = false;
};
