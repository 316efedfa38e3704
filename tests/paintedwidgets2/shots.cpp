/*
 * Saves a widget in both enabled states and renders it to an image for colour checks; a failed
 * QVERIFY returns from the void helper only, so the calling test runs on.
 */
#include "shots.h"

#include "support/gui/screenshot.h"

#include <QTest>
#include <QWidget>
#include <cstdlib>

void ShootEnabledAndDisabled(QWidget *pWidget, const QString &strName)
{
    pWidget->setEnabled(true);
    QVERIFY(!SaveScreenshot(pWidget, "painted", strName).isEmpty());
    pWidget->setEnabled(false);
    QVERIFY(!SaveScreenshot(pWidget, "painted", strName + "-disabled").isEmpty());
    pWidget->setEnabled(true);
}

QImage RenderWidget(QWidget *pWidget)
{
    QImage objImage(pWidget->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; clearing it makes alpha 0 mean unpainted.
    objImage.fill(Qt::transparent);
    pWidget->render(&objImage);
    return objImage;
}

bool ColorNear(const QColor &objA, const QColor &objB, int nTolerance)
{
    return std::abs(objA.red() - objB.red()) <= nTolerance && std::abs(objA.green() - objB.green()) <= nTolerance
        && std::abs(objA.blue() - objB.blue()) <= nTolerance && std::abs(objA.alpha() - objB.alpha()) <= nTolerance;
}
