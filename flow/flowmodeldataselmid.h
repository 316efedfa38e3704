#pragma once

// "MED": the median of the three inputs as a formatted number; nothing until all three have texts.

#include "flow/flowmodeldataselbase.h"

class CFlowModelDataSelMid : public CFlowModelDataSelBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    bool Compute() override;
};
