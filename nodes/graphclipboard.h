#pragma once

// The graph clipboard: a graph object as indented JSON under the editor's
// own format and as plain text, so it also pastes into a text editor and
// back.

#include <QJsonObject>

namespace QtNodes {

extern const char *const g_szGraphMimeType;

// Replaces the system clipboard's content.
void putGraphOnClipboard(const QJsonObject &objGraph);
// The editor's format first, else the text; an empty object when neither
// parses to a JSON object.
QJsonObject graphFromClipboard();

} // namespace QtNodes
