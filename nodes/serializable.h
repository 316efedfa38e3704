#pragma once

// Anything that keeps its state in a JSON object: node models and the graph.

#include <QJsonObject>

namespace QtNodes {

class Serializable
{
public:
    virtual ~Serializable() = default;

    virtual QJsonObject save() const { return QJsonObject(); }
    virtual void load(const QJsonObject &objJson) { Q_UNUSED(objJson) }
};

} // namespace QtNodes
