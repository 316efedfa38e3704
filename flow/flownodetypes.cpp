/*
 * Finds a node type by id or by exact model name with a linear scan, returning a pointer into the
 * table itself, or null without a match.
 */
#include "flow/flownodetypes.h"

const FLOW_NODE_TYPE_S *FindFlowNodeType(int nTypeID)
{
    int nCount = 0;
    const FLOW_NODE_TYPE_S *pTypes = GetFlowNodeTypes(nCount);
    // Ids are compared, not used as an index, because their sequence has a gap.
    for (int i = 0; i < nCount; ++i) {
        if (pTypes[i].nTypeID == nTypeID)
            return &pTypes[i];
    }
    return nullptr;
}

const FLOW_NODE_TYPE_S *FindFlowNodeType(const QString &strModelName)
{
    int nCount = 0;
    const FLOW_NODE_TYPE_S *pTypes = GetFlowNodeTypes(nCount);
    for (int i = 0; i < nCount; ++i) {
        if (strModelName == QLatin1String(pTypes[i].pszModelName))
            return &pTypes[i];
    }
    return nullptr;
}

QString FlowNodeCategory(int nTypeID)
{
    return QString::number(nTypeID);
}
