/*
 * Plots three number inputs against the clock, while a fourth sets the length of the time window.
 * A value enters setInputData, is stamped with the current time in ms and added to its graph;
 * RefreshIfDue then moves the axes if enough time has passed since the last refresh. BuildPlot
 * fills m_apTrend and so has to run before any delivery. The graphs belong to the plot, which can
 * be deleted before the model, so setInputData and trend check m_pPlot before they use them.
 */
#include "flow/flowmodelmeter.h"

#include "board/msecsdatetimeticker.h"
#include "flow/decimaldata.h"
#include "flow/flowvalues.h"
#include "nodes/styleset.h"
#include "widgets/vrxuicurve.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QJsonObject>

#include <algorithm>

using QtNodes::PortIndex;
using QtNodes::PortType;

namespace {

// T comes right after the trends, so this has to equal TREND_COUNT: setInputData uses every lower
// port number as an index into m_apTrend.
constexpr int PORT_T = 3;
const char *const TREND_NAMES[CFlowModelMeter::TREND_COUNT] = {"DA", "DB", "DC"};

// What the plot draws in white on a dark node body: the node style's font
// colour, so axes and the first line read on whatever body the style gives.
QColor ForegroundColor()
{
    const QColor objColor = QtNodes::StyleSet::node().fontColor();
    return objColor.isValid() ? objColor : QColor(Qt::white);
}

void StyleAxis(QCPAxis *pAxis)
{
    const QColor objColor = ForegroundColor();
    pAxis->grid()->setVisible(false);
    pAxis->grid()->setSubGridVisible(false);
    pAxis->setSubTicks(false);
    QFont objFont = pAxis->tickLabelFont();
    objFont.setPixelSize(12);
    pAxis->setTickLabelFont(objFont);
    pAxis->setTickLabelColor(objColor);
    pAxis->setLabelColor(objColor);
    pAxis->setBasePen(QPen(objColor, 2));
    pAxis->setTickPen(QPen(objColor));
}

} // namespace

CFlowModelMeter::CFlowModelMeter()
    : m_pPlot(new CVrxUICurve())
{
    BuildPlot();
    // The refresh interval counts from here, so a value that arrives within the first 100 ms is
    // stored without a refresh of its own.
    m_objRefreshClock.start();
}

CFlowModelMeter::~CFlowModelMeter()
{
    // Once a node item has embedded the plot it owns it.
    if (m_pPlot && !m_pPlot->parent() && !m_pPlot->graphicsProxyWidget())
        delete m_pPlot.data();
}

void CFlowModelMeter::BuildPlot()
{
    m_pPlot->setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    // A widget without a parent would start at a window's default size.
    m_pPlot->resize(MIN_WIDTH, MIN_HEIGHT);
    m_pPlot->setBackground(Qt::transparent);
    m_pPlot->setStyleSheet(QStringLiteral("background: transparent;"));
    m_pPlot->setAttribute(Qt::WA_TranslucentBackground);
    m_pPlot->axisRect()->setBackground(Qt::transparent);
    m_pPlot->legend->setVisible(false);
    StyleAxis(m_pPlot->xAxis);
    StyleAxis(m_pPlot->yAxis);

    QSharedPointer<CMSecsDateTimeTicker> pTicker(new CMSecsDateTimeTicker);
    pTicker->setDateTimeFormat(QStringLiteral("hh:mm:ss"));
    pTicker->setTickCount(4);
    m_pPlot->xAxis->setTicker(pTicker);

    const QColor aobjColors[TREND_COUNT] = {ForegroundColor(), QColor(0, 191, 255), QColor(255, 255, 0)};
    for (int i = 0; i < TREND_COUNT; ++i) {
        m_apTrend[i] = m_pPlot->addGraph(m_pPlot->xAxis, m_pPlot->yAxis);
        m_apTrend[i]->setName(QLatin1String(TREND_NAMES[i]));
        m_apTrend[i]->setPen(QPen(aobjColors[i]));
    }
    // The x axis runs in ms since the epoch, the unit of the points and of m_fWindowMs.
    const double fNow = double(QDateTime::currentMSecsSinceEpoch());
    m_pPlot->xAxis->setRange(fNow - m_fWindowMs, fNow);
    // The signal makes the tick count follow every resize; the direct call below sets a first
    // count before any layout has taken place.
    connect(m_pPlot.data(), &QCustomPlot::afterLayout, this, &CFlowModelMeter::FitValueTicks);
    FitValueTicks();
}

void CFlowModelMeter::FitValueTicks()
{
    // Until the axis rect has a height, that of the whole plot stands in for it.
    const int nAxisHeight = m_pPlot->axisRect()->height() > 0 ? m_pPlot->axisRect()->height() : m_pPlot->height();
    const int nCount = ValueTickCount(nAxisHeight, QFontMetrics(m_pPlot->yAxis->tickLabelFont()).height());
    // This ends the cycle: the replot queued below brings another layout and so another call,
    // which stops here once the count fits.
    if (nCount == m_pPlot->yAxis->ticker()->tickCount())
        return;
    m_pPlot->yAxis->ticker()->setTickCount(nCount);
    // The ticks of this paint were worked out before the layout: the next one shows the new count.
    m_pPlot->replot(QCustomPlot::rpQueuedReplot);
}

int CFlowModelMeter::ValueTickCount(int nAxisHeight, int nLabelHeight)
{
    // With labels 15 high a tick needs 30 pixels: a height of 100 gives 3 ticks, 20 gives 0 and is
    // raised to 1, 400 gives 13 and is cut to 5. The qMax avoids a division by zero for a label
    // height of 0.
    return qBound(1, nAxisHeight / qMax(1, 2 * nLabelHeight), 5);
}

QString CFlowModelMeter::caption() const
{
    return QStringLiteral("METER");
}

QString CFlowModelMeter::name() const
{
    return QStringLiteral("Meter");
}

unsigned int CFlowModelMeter::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 4 : 0;
}

bool CFlowModelMeter::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelMeter::portCaption(PortType enPortType, PortIndex nIndex) const
{
    if (enPortType != PortType::In)
        return QString();
    if (nIndex < PortIndex(TREND_COUNT))
        return QLatin1String(TREND_NAMES[nIndex]);
    return nIndex == PORT_T ? QStringLiteral("T") : QString();
}

QtNodes::NodeDataType CFlowModelMeter::dataType(PortType, PortIndex) const
{
    return DecimalData().type();
}

QCPGraph *CFlowModelMeter::trend(int nIndex) const
{
    return m_pPlot && nIndex >= 0 && nIndex < TREND_COUNT ? m_apTrend[nIndex] : nullptr;
}

double CFlowModelMeter::WindowMsFromSeconds(double fSeconds)
{
    // nan compares false both ways: it takes the shortest window.
    double fClamped = 1.0;
    // For example 0.2 and -5 give 1000 ms, 90 gives 90000 ms and 10000 gives 6000000 ms.
    if (fSeconds > 6000.0)
        fClamped = 6000.0;
    else if (fSeconds > 1.0)
        fClamped = fSeconds;
    return fClamped * 1000.0;
}

QSize CFlowModelMeter::ClampedPlotSize(int nWidth, int nHeight)
{
    // A size of 0 by 0 becomes 300 by 100, and a side of 10000 becomes 4096.
    return QSize(std::clamp(nWidth, MIN_WIDTH, MAX_SIDE), std::clamp(nHeight, MIN_HEIGHT, MAX_SIDE));
}

void CFlowModelMeter::setInputData(const QString &strValue, PortIndex nIndex)
{
    // The plot belongs to the node's item, which may already be gone.
    if (nIndex > PortIndex(PORT_T) || !m_pPlot)
        return;
    if (strValue.isEmpty()) {
        // An empty text wipes only the line of its own port; on T it leaves the window as it was.
        // The replot below does not go through RefreshIfDue, so the line disappears without
        // waiting for the interval.
        if (nIndex < PortIndex(TREND_COUNT))
            m_apTrend[nIndex]->data()->clear();
        m_pPlot->yAxis->rescale(true);
        m_pPlot->replot(QCustomPlot::rpQueuedReplot);
        return;
    }
    const double fValue = ReadFlowNumber(strValue);
    const double fNow = double(QDateTime::currentMSecsSinceEpoch());
    if (nIndex == PortIndex(PORT_T)) {
        // Only the length is stored here; the visible range follows at the next refresh that is
        // due.
        m_fWindowMs = WindowMsFromSeconds(fValue);
    } else {
        QCPGraph *pTrend = m_apTrend[nIndex];
        pTrend->addData(fNow, fValue);
        // Keeps a graph from growing without end: with a window of 60000 ms, points more than a
        // minute old go. A trend is trimmed only by its own deliveries, so after T shortens the
        // window its older points stay until its next value.
        pTrend->data()->removeBefore(fNow - m_fWindowMs);
    }
    RefreshIfDue(fNow);
}

void CFlowModelMeter::RefreshIfDue(double fNowMs)
{
    // Nothing is lost by returning: the point is already in its graph and is drawn with the next
    // refresh.
    if (!m_objRefreshClock.hasExpired(REFRESH_MS))
        return;
    m_pPlot->yAxis->rescale(true);
    // The newest point sits just left of the right edge.
    const double fUpper = fNowMs + m_fWindowMs / 100.0;
    // With a window of 60000 ms the range runs from 59400 ms before now to 600 ms after it, so its
    // width is still the full window.
    m_pPlot->xAxis->setRange(fUpper - m_fWindowMs, fUpper);
    m_pPlot->replot(QCustomPlot::rpQueuedReplot);
    // Restarted only after a refresh; doing so on every delivery would hold the plot still for as
    // long as values come faster than the interval.
    m_objRefreshClock.restart();
}

QWidget *CFlowModelMeter::embeddedWidget()
{
    return m_pPlot.data();
}

bool CFlowModelMeter::resizable() const
{
    return true;
}

QJsonObject CFlowModelMeter::save() const
{
    QJsonObject objJson = NodeDelegateModel::save();
    const QSize objSize = m_pPlot ? m_pPlot->size() : QSize(MIN_WIDTH, MIN_HEIGHT);
    objJson[QStringLiteral("height")] = QString::number(objSize.height());
    objJson[QStringLiteral("width")] = QString::number(objSize.width());
    return objJson;
}

void CFlowModelMeter::load(const QJsonObject &objJson)
{
    // The sizes are saved as strings, so a missing key or a plain JSON number reads as 0 and ends
    // up at the minimum.
    const int nHeight = objJson.value(QStringLiteral("height")).toString().toInt();
    const int nWidth = objJson.value(QStringLiteral("width")).toString().toInt();
    if (m_pPlot)
        m_pPlot->resize(ClampedPlotSize(nWidth, nHeight));
    emit embeddedWidgetSizeUpdated();
}
