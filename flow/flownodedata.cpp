/*
 * Two port types match when their ids do, whatever else their records hold.
 */
#include "flow/flownodedata.h"

CFlowNodeData::~CFlowNodeData() = default;

bool CFlowNodeData::sameType(const CFlowNodeData &objOther) const
{
    return type().id == objOther.type().id;
}
