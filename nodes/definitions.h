#pragma once

// Identifiers and role enumerations shared by the graph model, its nodes and
// everything that shows them. Registered with the meta-object system so that
// roles, port kinds and policies travel inside QVariant and print by name.

#include <QMetaType>
#include <QObject>

#include <limits>

namespace QtNodes {
Q_NAMESPACE

// Node ids are unsigned 32-bit numbers; all bits set marks "no node".
using NodeId = quint32;
// Ports are counted from 0 on each side of a node.
using PortIndex = quint32;

constexpr NodeId InvalidNodeId = std::numeric_limits<NodeId>::max();
constexpr PortIndex InvalidPortIndex = std::numeric_limits<PortIndex>::max();

enum class NodeRole {
    Type = 0,
    Position = 1,
    Size = 2,
    CaptionVisible = 3,
    Caption = 4,
    Style = 5,
    InternalData = 6,
    InPortCount = 7,
    OutPortCount = 9,
    Widget = 10,
};
Q_ENUM_NS(NodeRole)

enum NodeFlag {
    NoFlags = 0x0,
    Resizable = 0x1,
    Locked = 0x2,
};
Q_DECLARE_FLAGS(NodeFlags, NodeFlag)
Q_FLAG_NS(NodeFlags)

enum class PortRole {
    DataType = 1,
    ConnectionPolicyRole = 2,
    CaptionVisible = 3,
    Caption = 4,
};
Q_ENUM_NS(PortRole)

enum class ConnectionPolicy {
    One = 0,
    Many = 1,
};
Q_ENUM_NS(ConnectionPolicy)

enum class PortType {
    In = 0,
    Out = 1,
    None = 2,
};
Q_ENUM_NS(PortType)

} // namespace QtNodes

Q_DECLARE_OPERATORS_FOR_FLAGS(QtNodes::NodeFlags)
