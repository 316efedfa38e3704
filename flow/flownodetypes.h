#pragma once

// The vocabulary of the logic flow: one row per node type (its id, the class
// that builds it, its palette place and label, caption and model name), and
// the two palette tables made from it. The rows come from flownodetypes.tsv.

#include "widgets/treecontents.h"

#include <QString>

// One node type. Texts are UTF-8.
struct FLOW_NODE_TYPE_S
{
    int nTypeID;    // 0 to 82; 18 is not used
    int nGroupID;   // palette group
    int nRow;       // palette row, from 1, across all groups
    int nNameMsgID; // palette label and tool tip
    const char *pszClass;
    const char *pszCaption;
    const char *pszModelName;
};

// All node types, by ascending type id.
const FLOW_NODE_TYPE_S *GetFlowNodeTypes(int &nCount);
// The palette groups in display order, and the palette entries in row order.
const TREE_GROUP_CFG_S *GetFlowPaletteGroups(int &nCount);
const TREE_ENTRY_CFG_S *GetFlowPaletteItems(int &nCount);

// The row of a type id or of a model name; none when there is no such type.
const FLOW_NODE_TYPE_S *FindFlowNodeType(int nTypeID);
const FLOW_NODE_TYPE_S *FindFlowNodeType(const QString &strModelName);
// The registry category of a type: its id in decimal.
QString FlowNodeCategory(int nTypeID);
