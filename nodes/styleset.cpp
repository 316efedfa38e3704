/*
 * Keeps one style set and hands out references into it. replaceConnection assigns into the same
 * object, so references taken earlier show the new values.
 */
#include "nodes/styleset.h"

#include <utility>

namespace QtNodes {

StyleSet &StyleSet::instance()
{
    static StyleSet s_objSet;
    return s_objSet;
}

const NodeStyle &StyleSet::node()
{
    return instance().m_objNode;
}

const ConnectionStyle &StyleSet::connection()
{
    return instance().m_objConnection;
}

const GraphicsViewStyle &StyleSet::view()
{
    return instance().m_objView;
}

void StyleSet::replaceConnection(ConnectionStyle objStyle)
{
    instance().m_objConnection = std::move(objStyle);
}

} // namespace QtNodes
