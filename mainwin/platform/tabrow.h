#pragma once

// A row of page tabs, each an icon beside a text, sharing the row's width
// equally; a bar along the foot marks the current tab. Every click on a tab,
// the current one included, reports currentChanged, so choosing the page
// already shown turns to it again. The background colour is transparent by
// default, so the parent's picture shows through.

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

class CTabRow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentChanged)

public:
    explicit CTabRow(QWidget *pParent = nullptr);

    // Appends a tab and returns its index; the first tab becomes current
    // (without a report, as nobody chose it).
    int addTab(const QString &strText, const QIcon &objIcon = QIcon());
    // Invokable so that tools reading the widget tree find the tabs.
    Q_INVOKABLE int count() const { return m_objTabs.size(); }
    Q_INVOKABLE QString tabText(int nIndex) const;
    Q_INVOKABLE QRect tabRect(int nIndex) const;

    int currentIndex() const { return m_nCurrent; }
    QColor textColor() const { return m_objTextColor; }
    QColor backgroundColor() const { return m_objBackColor; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // Reports currentChanged when the index changes; an index outside the
    // tabs is ignored.
    void setCurrentIndex(int nIndex);
    void setTextColor(const QColor &objColor);
    void setBackgroundColor(const QColor &objColor);

signals:
    void currentChanged(int nIndex);

protected:
    void paintEvent(QPaintEvent *pEvent) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void leaveEvent(QEvent *pEvent) override;
    void changeEvent(QEvent *pEvent) override;

private:
    struct Tab
    {
        QString strText;
        QIcon objIcon;
    };

    void drawBackground(QPainter &objPainter);
    void drawHover(QPainter &objPainter);
    void drawTab(QPainter &objPainter, int nIndex);
    void drawIndicator(QPainter &objPainter);
    int tabNaturalWidth(const Tab &stTab) const;
    int iconExtent() const;
    void setHovered(int nIndex);

    QList<Tab> m_objTabs;
    int m_nCurrent = -1;
    int m_nHovered = -1;
    int m_nPressed = -1;
    QColor m_objTextColor{47, 79, 79};
    QColor m_objBackColor{255, 255, 255, 0};
};
