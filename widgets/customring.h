#pragma once

// A ring (or full pie) chart of named shares in the left half of the widget
// and a title with a legend in the right half; the slice under the mouse
// pops out and its legend line turns bold.

#include "widgets/ringchartgeometry.h"
#include "widgets/ringdata.h"

#include <QColor>
#include <QList>
#include <QWidget>

class CustomRing : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool showTitle READ getShowTitle WRITE setShowTitle)
    Q_PROPERTY(int titleHeight READ getTitleHeight WRITE setTitleHeight)
    Q_PROPERTY(int titleFontSize READ getTitleFontSize WRITE setTitleFontSize)
    Q_PROPERTY(QString title READ getTitle WRITE setTitle)
    Q_PROPERTY(bool showLegend READ getShowLegend WRITE setShowLegend)
    Q_PROPERTY(int legendHeight READ getLegendHeight WRITE setLegendHeight)
    Q_PROPERTY(int legendFontSize READ getLegendFontSize WRITE setLegendFontSize)
    Q_PROPERTY(int hoverOffset READ getHoverOffset WRITE setHoverOffset)
    Q_PROPERTY(int hoverAlpha READ getHoverAlpha WRITE setHoverAlpha)
    Q_PROPERTY(QColor bgColor READ getBgColor WRITE setBgColor)
    Q_PROPERTY(QColor textColor READ getTextColor WRITE setTextColor)
    Q_PROPERTY(QColor highColor READ getHighColor WRITE setHighColor)
    Q_PROPERTY(QColor flagColor READ getFlagColor WRITE setFlagColor)
    Q_PROPERTY(QColor outCircleColor READ getOutCircleColor WRITE setOutCircleColor)
    Q_PROPERTY(QColor midCircleColor READ getMidCircleColor WRITE setMidCircleColor)
    Q_PROPERTY(QString outPieInfos READ getOutPieInfos WRITE setOutPieInfos)

public:
    explicit CustomRing(QWidget *pParent = nullptr);
    ~CustomRing() override;

    bool getShowAblValue() const { return m_bShowAblValue; }
    bool getShowSolidPie() const { return m_bShowSolidPie; }
    bool getShowTitle() const { return m_bShowTitle; }
    int getTitleHeight() const { return m_nTitleHeight; }
    int getTitleFontSize() const { return m_nTitleFontSize; }
    QString getTitle() const { return m_strTitle; }
    bool getShowLegend() const { return m_bShowLegend; }
    int getLegendHeight() const { return m_nLegendHeight; }
    int getLegendFontSize() const { return m_nLegendFontSize; }
    int getHoverOffset() const { return m_nHoverOffset; }
    int getHoverAlpha() const { return m_nHoverAlpha; }
    QColor getBgColor() const { return m_objBgColor; }
    QColor getTextColor() const { return m_objTextColor; }
    QColor getHighColor() const { return m_objHighColor; }
    QColor getFlagColor() const { return m_objFlagColor; }
    QColor getOutCircleColor() const { return m_objOutCircleColor; }
    QColor getMidCircleColor() const { return m_objMidCircleColor; }
    QString getOutPieInfos() const { return m_strOutPieInfos; }
    QList<QColor> getOutPieColors() const { return m_objOutPieColors; }
    const QList<RingData> &getOutPieData() const { return m_objOutPieData; }

    // Title and legend as the last paint laid them out.
    const RingLegendLayout &legendLayout() const { return m_stLegend; }
    // The whole text behind an elided title or legend line at that point;
    // empty where nothing was cut.
    QString elidedTextAt(const QPointF &objPos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setShowTitle(bool bShowTitle);
    void setTitleHeight(int nTitleHeight);
    void setTitleFontSize(int nTitleFontSize);
    void setTitle(const QString &strTitle);
    void setShowAblValue(bool bIsShowAblValue);
    void setShowSolidPie(bool bIsShowSolidPie);
    void setShowLegend(bool bShowLegend);
    void setLegendHeight(int nLegendHeight);
    void setLegendFontSize(int nLegendFontSize);
    void setHoverOffset(int nHoverOffset);
    void setHoverAlpha(int nHoverAlpha);
    void setBgColor(const QColor &objColor);
    void setTextColor(const QColor &objColor);
    void setHighColor(const QColor &objColor);
    void setFlagColor(const QColor &objColor);
    void setOutCircleColor(const QColor &objColor);
    void setMidCircleColor(const QColor &objColor);

    void setOutPieInfos(const QString &outPieInfos);
    void setOutPieColors(const QList<QColor> &outPieColors);
    void clearOutPie();
    void appendOutPie(const RingData &data);
    void setOutPieData(const QList<RingData> &objPieInfo);

protected:
    bool event(QEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    // The pointer gone, no slice stays out.
    void leaveEvent(QEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;

private:
    void drawBg(QPainter *pPainter);
    void drawRing(QPainter *pPainter);
    void drawTitle(QPainter *pPainter);
    void drawLegend(QPainter *pPainter);
    QStringList legendTexts() const;

    bool m_bShowAblValue = false;
    bool m_bShowSolidPie = false;
    bool m_bShowTitle = true;
    int m_nTitleHeight = 18;
    int m_nTitleFontSize = 12;
    QString m_strTitle = "RING";
    bool m_bShowLegend = true;
    int m_nLegendHeight = 50;
    int m_nLegendFontSize = 10;
    int m_nHoverOffset = 6;
    int m_nHoverAlpha = 150;
    QColor m_objBgColor{52, 73, 94};
    QColor m_objTextColor{255, 255, 255};
    QColor m_objHighColor{241, 196, 15};
    QColor m_objFlagColor{0, 192, 133};
    QColor m_objOutCircleColor{44, 62, 80};
    QColor m_objMidCircleColor{12, 28, 40};
    QString m_strOutPieInfos;
    QList<QColor> m_objOutPieColors;
    QList<RingData> m_objOutPieData;
    RingLegendLayout m_stLegend;
};
