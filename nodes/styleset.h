#pragma once

// The process-wide node, connection and view styles, built on first use
// (safe against concurrent first use) and kept until the process ends.

#include "nodes/connectionstyle.h"
#include "nodes/graphicsviewstyle.h"
#include "nodes/nodestyle.h"

namespace QtNodes {

class StyleSet
{
public:
    static const NodeStyle &node();
    static const ConnectionStyle &connection();
    static const GraphicsViewStyle &view();
    static void replaceConnection(ConnectionStyle objStyle);

private:
    StyleSet() = default;
    static StyleSet &instance();

    NodeStyle m_objNode;
    ConnectionStyle m_objConnection;
    GraphicsViewStyle m_objView;
};

} // namespace QtNodes
