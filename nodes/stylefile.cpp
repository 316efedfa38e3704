/*
 * Finds and reads the bytes of the editor's styles. styleFileContent asks styleFilePath where to
 * look, checks that the file parses to a JSON object and falls back to the resource copy. The path
 * override is process-wide state, touched only under one mutex.
 */
#include "nodes/stylefile.h"

#include "app/appfiles.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QMutex>

namespace QtNodes {

namespace {

const char *const BUILT_IN_STYLE = ":/nodes/ctrl_style";

QMutex g_objPathLock;
QString g_strPathOverride;

} // namespace

QString styleFilePath()
{
    {
        QMutexLocker objLock(&g_objPathLock);
        if (!g_strPathOverride.isEmpty())
            return g_strPathOverride;
    }
    // The lock is released by now, so GetAppFiles runs without it held.
    return GetAppFiles().strShareDir + "/ctrl_style";
}

void setStyleFilePath(const QString &strPath)
{
    QMutexLocker objLock(&g_objPathLock);
    g_strPathOverride = strPath;
}

QByteArray builtInStyleContent()
{
    QFile objFile(BUILT_IN_STYLE);
    if (!objFile.open(QIODevice::ReadOnly))
        return QByteArray();
    return objFile.readAll();
}

QByteArray styleFileContent()
{
    const QString strPath = styleFilePath();
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Couldn't open file " + strPath + "; using the built-in styles";
        return builtInStyleContent();
    }
    const QByteArray objBytes = objFile.readAll();
    QJsonParseError objError;
    const QJsonDocument objDoc = QJsonDocument::fromJson(objBytes, &objError);
    // A top-level array such as [1, 2] parses without error yet has no named sections, so isObject
    // is tested as well.
    if (objError.error != QJsonParseError::NoError || !objDoc.isObject()) {
        const QString strWhy = objError.error != QJsonParseError::NoError
            ? QString("%1 at offset %2").arg(objError.errorString()).arg(objError.offset)
            : QString("no JSON object");
        qWarning().noquote() << "Style file " + strPath + " is not usable (" + strWhy + "); using the built-in styles";
        return builtInStyleContent();
    }
    return objBytes;
}

} // namespace QtNodes
