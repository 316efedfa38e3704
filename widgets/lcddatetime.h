#pragma once

// A seven-segment clock showing the current local date and time in one of
// three formats, optionally blinking its colons. The time comes through the
// application clock, so tests can set it.

#include <QLCDNumber>
#include <QTimer>

class LcdDateTime : public QLCDNumber
{
    Q_OBJECT
    Q_PROPERTY(bool dotHide READ getDotHide WRITE setDotHide)
    Q_PROPERTY(QString format READ getFormat WRITE setFormat)

public:
    explicit LcdDateTime(QWidget *pParent = nullptr);
    ~LcdDateTime() override;

    bool getDotHide() const { return m_bDotHide; }
    QString getFormat() const { return m_strFormat; }
    // The text on the display now.
    QString shownText() const { return m_strShown; }
    int interval() const { return m_objTimer.interval(); }

    // One tick at once, then one every nInterval ms.
    void startClock(int nInterval);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void slTimer();
    void setDotHide(bool dotHide);
    void setFormat(const QString &format);

signals:
    void siDoubleClick();

protected:
    // Called after every refresh of the display.
    virtual void onTimeShown();
    void mouseDoubleClickEvent(QMouseEvent *pEvent) override;

private:
    bool m_bDotHide = false;
    QString m_strFormat = "yyyy-MM-dd HH:mm:ss";
    bool m_bColonPhase = false;
    QString m_strShown;
    QTimer m_objTimer;
};
