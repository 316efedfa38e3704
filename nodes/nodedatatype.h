#pragma once

// The data type of one port. Two ports can be joined only when their type
// ids are equal; the name is what the editor shows.

#include <QMetaType>
#include <QString>

namespace QtNodes {

struct NodeDataType
{
    QString id;
    QString name;
};

} // namespace QtNodes

Q_DECLARE_METATYPE(QtNodes::NodeDataType)
