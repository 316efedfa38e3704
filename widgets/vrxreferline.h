#pragma once

// A vertical reference line that follows the mouse over a time axis,
// labelled with the time under it and with every visible graph's value
// interpolated at that time.

#include "widgets/customplot.h"

#include <QList>
#include <QObject>
#include <QPointer>

class CVrxReferLine : public QObject
{
    Q_OBJECT

public:
    explicit CVrxReferLine(QCustomPlot *pPlot);
    ~CVrxReferLine() override;

    QCPItemLine *line() const { return m_pLine; }
    QCPItemText *timeLabel() const { return m_pTimeLabel; }
    const QList<QPointer<QCPItemText>> &valueLabels() const { return m_objValueLabels; }

private slots:
    void slMouseMoveEvent(QMouseEvent *event);
    void slTimeAxisUpdate();

private:
    void CreateItems();
    void UpdateValueLabels(double x);
    void RemoveValueLabels();
    void ShowTime(double x);

    QCustomPlot *m_pPlot;
    QPointer<QCPAxisRect> m_pPlotAlive;
    QPointer<QCPItemLine> m_pLine;
    QPointer<QCPItemText> m_pTimeLabel;
    QList<QPointer<QCPItemText>> m_objValueLabels;
};
