#pragma once

// A rounded two-state button: it shows an open or a closed state with its
// own colour and title. It never changes state by itself: a press only
// emits pressed() and the owner sets the state from the device value.

#include "widgets/textfit.h"

#include <QColor>
#include <QFont>
#include <QWidget>

class CKvSwitchButton : public QWidget
{
    Q_OBJECT

public:
    explicit CKvSwitchButton(QWidget *parent = nullptr);
    ~CKvSwitchButton() override;

    bool getOpenState() const { return m_bOpen; }
    bool getUsrCtrlState() const { return m_bUserCtrl; }
    // The title of the present state, whole, and as drawn at the present size.
    QString currentTitle() const;
    TEXT_FIT_S fittedTitle() const;
    bool isHovered() const { return m_bHover; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setOpenState(bool bIsOpen);
    void setUsrCtrlState(bool bCtrl);
    void setBorderRadius(int nRadius);
    void setBorderWidth(int nWidth);
    void setBorderColor(const QColor &objColor);
    void setDefaultTitle(const QString &strTitle);
    void setOpenTitle(const QString &strTitle);
    void setCloseTitle(const QString &strTitle);
    void setTextFont(const QFont &objFont);
    void setTextColor(const QColor &objColor);
    void setCloseColor(const QColor &objColor);
    void setOpenColor(const QColor &objColor);

signals:
    void pressed();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void drawFrame(QPainter *pPainter);
    void drawTitle(QPainter *pPainter);

    bool m_bHover = false;
    int m_nBorderRadius = 2;
    int m_nBorderWidth = 2;
    QColor m_objBorderColor;
    QString m_strDefaultTitle;
    QString m_strOpenTitle;
    QString m_strCloseTitle;
    QFont m_objTextFont;
    QColor m_objTextColor;
    QColor m_objCloseColor;
    QColor m_objOpenColor;
    bool m_bOpen = false;
    bool m_bUserCtrl = true;
};
