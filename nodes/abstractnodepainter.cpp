/*
 * Anchors the painter's virtual destructor, so deletion through a base pointer reaches the derived
 * class.
 */
#include "nodes/abstractnodepainter.h"

namespace QtNodes {

AbstractNodePainter::~AbstractNodePainter() = default;

} // namespace QtNodes
