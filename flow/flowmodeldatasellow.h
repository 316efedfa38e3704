#pragma once

// ">L": the smallest input, passed on as its text.

#include "flow/flowmodeldataselbase.h"

class CFlowModelDataSelLow : public CFlowModelDataSelBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    bool Compute() override;
};
