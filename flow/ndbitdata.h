#pragma once

// Ports that carry bits: type {"bool", "Bool"}.

#include "flow/flownodedata.h"

class CNDBITData : public CFlowNodeData
{
public:
    QtNodes::NodeDataType type() const override;
};
