/*
 * Shows the widget if needed, lets pending events lay it out, then grabs it into a PNG file.
 */
#include "support/gui/screenshot.h"

#include "app/syspara.h"
#include "support/programdir.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

QString SaveScreenshot(QWidget *pWidget, const QString &strArea, const QString &strName)
{
    if (pWidget == nullptr)
        return QString();
    const QString strDir = ProgramScreenshotDir(strArea);
    if (strDir.isEmpty())
        return QString();
    // A widget shown here stays visible after the call.
    if (!pWidget->isVisible())
        pWidget->show();
    // Twice: a first pass may post layout requests of its own.
    QApplication::processEvents();
    QApplication::processEvents();
    // Any language other than 0 is filed as "en".
    const QString strLang = g_stSysPara.Language == 0 ? "zh" : "en";
    const QString strPath = QString("%1/%2-%3.png").arg(strDir, strName, strLang);
    return pWidget->grab().save(strPath) ? strPath : QString();
}
