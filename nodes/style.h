#pragma once

// Base of the editor's three style objects. Each reads and writes its own
// section of the style JSON; this base turns bytes, text and files into that
// JSON object.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace QtNodes {

class Style
{
public:
    virtual ~Style() = default;

    virtual void readJson(const QJsonObject &objJson) = 0;
    virtual QJsonObject writeJson() const = 0;

    // Bytes that are not a JSON object give an empty object to readJson.
    virtual void readJsonBytes(const QByteArray &objBytes);
    virtual void readJsonText(const QString &strJson);
    // A file that cannot be opened leaves the style unchanged (a warning in the log).
    virtual void readStyleFile(const QString &strPath);

protected:
    // The style file, or the built-in copy when the file is missing,
    // unreadable or no JSON object.
    void readDefaultStyle();
};

} // namespace QtNodes
