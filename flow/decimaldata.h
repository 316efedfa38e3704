#pragma once

// Ports that carry numbers: type {"decimal", "Decimal"}.

#include "flow/flownodedata.h"

class DecimalData : public CFlowNodeData
{
public:
    QtNodes::NodeDataType type() const override;
};
