#pragma once

// METER: up to three inputs drawn as live trend lines over a sliding time
// window (60 s at creation; T sets it in seconds, 1 to 6000). The plot moves
// only when values arrive, and replots at most once per 100 ms however fast
// they come. Each line keeps only the points of the last window.

#include "nodes/nodedelegatemodel.h"
#include "widgets/vrxuicurve.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSize>

class CFlowModelMeter : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    static constexpr int TREND_COUNT = 3;
    static constexpr int REFRESH_MS = 100;
    static constexpr int MIN_WIDTH = 300;
    static constexpr int MIN_HEIGHT = 100;
    // Sizes come from flow files that users share: no plot larger than this.
    static constexpr int MAX_SIDE = 4096;

    CFlowModelMeter();
    ~CFlowModelMeter() override;

    QString caption() const override;
    QString name() const override;
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;
    bool resizable() const override;

    QJsonObject save() const override;
    void load(const QJsonObject &objJson) override;

    // The window for a T value in seconds: clamped to 1..6000 s, in ms.
    static double WindowMsFromSeconds(double fSeconds);
    // A saved size, each side clamped to MIN..MAX_SIDE.
    static QSize ClampedPlotSize(int nWidth, int nHeight);
    // Ticks the value axis asks for when it is nAxisHeight pixels high with
    // labels nLabelHeight high: two label heights a tick, 1 to 5 ticks.
    static int ValueTickCount(int nAxisHeight, int nLabelHeight);

    double windowMs() const { return m_fWindowMs; }
    CVrxUICurve *plot() const { return m_pPlot.data(); }
    QCPGraph *trend(int nIndex) const;

private:
    void BuildPlot();
    // Rescales and queues a replot, once per REFRESH_MS at most.
    void RefreshIfDue(double fNowMs);
    // After each layout: as many value ticks as the axis has room for.
    void FitValueTicks();

    QPointer<CVrxUICurve> m_pPlot;
    QCPGraph *m_apTrend[TREND_COUNT] = {};
    double m_fWindowMs = 60000.0;
    QElapsedTimer m_objRefreshClock;
};
