/*
 * Moves a graph object to and from the system clipboard as JSON text, preferring the private
 * format on reading.
 */
#include "nodes/graphclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMimeData>

namespace QtNodes {

const char *const g_szGraphMimeType = "application/qt-nodes-graph";

void putGraphOnClipboard(const QJsonObject &objGraph)
{
    const QByteArray objText = QJsonDocument(objGraph).toJson(QJsonDocument::Indented);
    auto *pMime = new QMimeData;
    pMime->setData(g_szGraphMimeType, objText);
    pMime->setText(QString::fromUtf8(objText));
    // The clipboard takes ownership of the mime data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(pMime, QClipboard::Clipboard);
}

QJsonObject graphFromClipboard()
{
    const QMimeData *pMime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!pMime)
        return QJsonObject();
    QByteArray objBytes;
    if (pMime->hasFormat(g_szGraphMimeType))
        objBytes = pMime->data(g_szGraphMimeType);
    else if (pMime->hasText())
        objBytes = pMime->text().toUtf8();
    // Text that fails to parse gives a null document, whose object() is empty.
    return QJsonDocument::fromJson(objBytes).object();
}

} // namespace QtNodes
