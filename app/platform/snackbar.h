#pragma once

// The transient toast of the application: a queue of short notices, shown
// one at a time at the bottom centre of the parent widget, over its content.
// Each slides in, stays for the auto-hide time or until clicked, and slides
// out before the next one slides in. Idle, it is hidden and lets every mouse
// event through to the widgets under it. GUI thread only.

#include "app/platform/snackbarlayout.h"

#include <QString>
#include <QList>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

class CSnackbar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString currentMessage READ currentMessage)

public:
    explicit CSnackbar(QWidget *pParent = nullptr);

    // Queues the text (its first MAX_SHOWN_TEXT_CHARS characters, and how
    // long it is, when it is longer); returns at once. With an anchor (a
    // rectangle of the parent the notice is about) it stands by the anchor
    // instead of at the bottom centre.
    void addMessage(const QString &strText, const QRect &objAnchor = QRect());

    void setClickToDismissMode(bool bOn) { m_bClickToDismiss = bOn; }
    bool clickToDismissMode() const { return m_bClickToDismiss; }
    void setAutoHideDuration(int nMs) { m_objHideTimer.setInterval(nMs); }
    int autoHideDuration() const { return m_objHideTimer.interval(); }
    void setSlideDuration(int nMs) { m_objSlide.setDuration(nMs); }

    // The notice on screen (sliding or standing), empty when idle.
    QString currentMessage() const { return m_strCurrent; }
    // True while the notice stands fully in, waiting for its time or a click.
    bool isStanding() const { return m_enState == STATE_SHOWN; }
    int pendingCount() const { return m_objQueue.size(); }
    QRect currentAnchor() const { return m_objAnchor; }

signals:
    // A notice starts to slide in.
    void siMessageShown(const QString &strText);
    // A notice has slid out completely.
    void siMessageHidden(const QString &strText);

protected:
    bool event(QEvent *pEvent) override;
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;

private:
    enum STATE_EN { STATE_IDLE, STATE_SLIDING_IN, STATE_SHOWN, STATE_SLIDING_OUT };

    void showNext();
    void slideOut();
    void slSlideFinished();
    void placeBox();
    SNACKBAR_LAYOUT_S currentLayout() const;

    struct NOTICE_S
    {
        QString strText;
        QRect objAnchor;
    };
    QList<NOTICE_S> m_objQueue;
    QString m_strCurrent;
    QRect m_objAnchor;
    STATE_EN m_enState = STATE_IDLE;
    bool m_bClickToDismiss = false;
    qreal m_fProgress = 0.0; // 0 below the parent's bottom edge, 1 fully in
    QTimer m_objHideTimer;
    QVariantAnimation m_objSlide;
};
