#pragma once

// ">H": the greatest input, passed on as its text.

#include "flow/flowmodeldataselbase.h"

class CFlowModelDataSelHight : public CFlowModelDataSelBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    bool Compute() override;
};
