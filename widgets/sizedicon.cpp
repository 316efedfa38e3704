#include "widgets/sizedicon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QVector>

namespace {

// Paints the pixmaps it holds, and keeps what it derives from them (a
// smaller size, the selected or disabled look) itself. The stock pixmap
// engine files each pixmap it hands out in the shared pixmap cache, whose
// ageing timer then wakes the GUI thread every 10 to 30 s until the cache
// has emptied again: a row changing its state at each poll kept it awake.
class CHeldPixmapEngine : public QIconEngine
{
public:
    explicit CHeldPixmapEngine(const QVector<QPixmap> &vecPixmaps) : m_vecPixmaps(vecPixmaps) {}

    QSize actualSize(const QSize &objSize, QIcon::Mode, QIcon::State) override
    {
        QSize objActual = Best(objSize).size();
        if (objActual.width() > objSize.width() || objActual.height() > objSize.height())
            objActual.scale(objSize, Qt::KeepAspectRatio);
        return objActual;
    }

    QPixmap pixmap(const QSize &objSize, QIcon::Mode enMode, QIcon::State enState) override
    {
        const QPixmap &objBest = Best(objSize);
        const QSize objActual = actualSize(objSize, enMode, enState);
        if (objActual == objBest.size() && enMode == QIcon::Normal)
            return objBest;
        const DERIVED_KEY_S stKey{objActual, enMode, QGuiApplication::palette().cacheKey()};
        const auto it = m_hashDerived.constFind(stKey);
        if (it != m_hashDerived.constEnd())
            return it.value();
        QPixmap objPixmap = objActual == objBest.size()
            ? objBest
            : objBest.scaled(objActual, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (enMode != QIcon::Normal) {
            // As the stock engine derives it: the style's look for the mode.
            QStyleOption objOption;
            objOption.palette = QGuiApplication::palette();
            const QPixmap objGenerated = QApplication::style()->generatedIconPixmap(enMode, objPixmap, &objOption);
            if (!objGenerated.isNull())
                objPixmap = objGenerated;
        }
        // A few sizes and modes at most; a palette change starts afresh.
        if (m_hashDerived.size() >= MAX_DERIVED)
            m_hashDerived.clear();
        m_hashDerived.insert(stKey, objPixmap);
        return objPixmap;
    }

    void paint(QPainter *pPainter, const QRect &objRect, QIcon::Mode enMode, QIcon::State enState) override
    {
        qreal fRatio = 1.0;
        if (QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps))
            fRatio = pPainter->device() ? pPainter->device()->devicePixelRatioF() : qApp->devicePixelRatio();
        pPainter->drawPixmap(objRect, pixmap(objRect.size() * fRatio, enMode, enState));
    }

    QIconEngine *clone() const override { return new CHeldPixmapEngine(m_vecPixmaps); }

    void virtual_hook(int nId, void *pData) override
    {
        if (nId == AvailableSizesHook) {
            auto &stArgument = *static_cast<AvailableSizesArgument *>(pData);
            stArgument.sizes.clear();
            if (stArgument.mode == QIcon::Normal && stArgument.state == QIcon::Off) {
                for (const QPixmap &objPixmap : qAsConst(m_vecPixmaps))
                    stArgument.sizes.append(objPixmap.size());
            }
            return;
        }
        QIconEngine::virtual_hook(nId, pData);
    }

private:
    static constexpr int MAX_DERIVED = 16;

    struct DERIVED_KEY_S
    {
        QSize objSize;
        QIcon::Mode enMode;
        qint64 nPalette;
        bool operator==(const DERIVED_KEY_S &stOther) const
        {
            return objSize == stOther.objSize && enMode == stOther.enMode && nPalette == stOther.nPalette;
        }
    };
    friend uint qHash(const DERIVED_KEY_S &stKey, uint nSeed)
    {
        return qHash(stKey.objSize.width(), nSeed) ^ qHash(stKey.objSize.height() * 31 + int(stKey.enMode), nSeed)
            ^ qHash(stKey.nPalette, nSeed);
    }

    // The smallest pixmap that covers the size, or the largest of all.
    const QPixmap &Best(const QSize &objSize) const
    {
        const QPixmap *pCovering = nullptr;
        const QPixmap *pLargest = nullptr;
        for (const QPixmap &objPixmap : m_vecPixmaps) {
            if (!pLargest || objPixmap.width() > pLargest->width())
                pLargest = &objPixmap;
            const bool bCovers = objPixmap.width() >= objSize.width() && objPixmap.height() >= objSize.height();
            if (bCovers && (!pCovering || objPixmap.width() < pCovering->width()))
                pCovering = &objPixmap;
        }
        return pCovering ? *pCovering : *pLargest;
    }

    QVector<QPixmap> m_vecPixmaps;
    QHash<DERIVED_KEY_S, QPixmap> m_hashDerived;
};

} // namespace

QIcon SizedIcon(const QString &strPath, const QSize &objSize, qreal fPixelRatio)
{
    const QIcon objSource(strPath);
    // Drawn for a plain screen and for the screen's ratio, so a view on
    // either takes a pixmap of its own size and scales none.
    QVector<qreal> vecRatios{1.0};
    if (fPixelRatio > 1.0)
        vecRatios.append(fPixelRatio);
    QVector<QPixmap> vecPixmaps;
    for (const qreal fRatio : qAsConst(vecRatios)) {
        const QPixmap objPixmap = objSource.pixmap(objSize * fRatio);
        if (objPixmap.isNull())
            return objSource;
        vecPixmaps.append(objPixmap);
    }
    return QIcon(new CHeldPixmapEngine(vecPixmaps));
}
