#pragma once

// The polyline node's settings: a table of (x, y) points with a live
// preview of the polyline they make, from the smallest x to the largest.

#include <QDialog>
#include <QList>
#include <QPointF>
#include <QVector>

class CKvTableWidget;
class QCPGraph;
class QCustomPlot;
class QPushButton;

class CDlgPolyDataCfg : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgPolyDataCfg(QWidget *pParent = nullptr);

    // Replaces all rows, one per point in list order.
    void SetPoints(const QList<QPointF> &lstPoints);
    // The rows' points sorted by ascending x; a cell that is no number is 0.
    QList<QPointF> GetPoints() const;

    // Runs the dialog on the given points; true with the edited points
    // (ascending x) when the user leaves with OK.
    static bool EditPoints(QVector<QPointF> &vecPoints);

    CKvTableWidget *Table() const { return m_pTable; }
    QCustomPlot *Plot() const { return m_pPlot; }
    QCPGraph *Curve() const { return m_pCurve; }

public slots:
    void slNewPoint();
    void slDelPoint();
    void slUpdateCurv();

private:
    void BuildUI();
    void AppendRow(const QPointF &objPoint);
    void Renumber();

    CKvTableWidget *m_pTable = nullptr;
    QCustomPlot *m_pPlot = nullptr;
    // None when the plotting library refused it; then there is no preview.
    QCPGraph *m_pCurve = nullptr;
    QPushButton *m_pOkButton = nullptr;
    QPushButton *m_pCancelButton = nullptr;
};
