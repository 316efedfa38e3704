/*
 * Funnels text, files and the default content through readJsonBytes into the subclass's readJson.
 */
#include "nodes/style.h"

#include "nodes/stylefile.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>

namespace QtNodes {

void Style::readJsonBytes(const QByteArray &objBytes)
{
    // Malformed JSON gives a null document and thus an empty object; readJson still runs with it.
    readJson(QJsonDocument::fromJson(objBytes).object());
}

void Style::readJsonText(const QString &strJson)
{
    readJsonBytes(strJson.toUtf8());
}

void Style::readStyleFile(const QString &strPath)
{
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Couldn't open file " + strPath;
        // The style keeps its current values.
        return;
    }
    readJsonBytes(objFile.readAll());
}

void Style::readDefaultStyle()
{
    readJsonBytes(styleFileContent());
}

} // namespace QtNodes
