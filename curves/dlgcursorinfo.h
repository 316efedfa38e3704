#pragma once

// The readout above the plot while the cursors are on: times and values of
// the points A and B, their differences, and the switch to the right axis.

#include <QPointF>
#include <QWidget>

class QLabel;
class SwitchButton;

class CDlgCursorInfo : public QWidget
{
    Q_OBJECT

public:
    CDlgCursorInfo();

    QString Text() const;  // the six readout texts, one a line

signals:
    void siSetYMode(bool bIsRight);

public slots:
    void slUpdatePointA(double fX, double fY);
    void slUpdatePointB(double fX, double fY);
    void slYModeChanged();

private:
    void BuildUI();
    void UpdateDelta();

    SwitchButton *m_pYMode = nullptr;
    QLabel *m_pAX = nullptr;
    QLabel *m_pAY = nullptr;
    QLabel *m_pBX = nullptr;
    QLabel *m_pBY = nullptr;
    QLabel *m_pDX = nullptr;
    QLabel *m_pDY = nullptr;
    QPointF m_objA;
    QPointF m_objB;
};
