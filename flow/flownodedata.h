#pragma once

// The type of a flow port as an object: it carries no value (values are
// always texts), only the type record the editor matches connections by.

#include "nodes/nodedatatype.h"

class CFlowNodeData
{
public:
    virtual ~CFlowNodeData();
    // Equal type ids.
    virtual bool sameType(const CFlowNodeData &objOther) const;
    virtual QtNodes::NodeDataType type() const = 0;
};
