#pragma once

// AND: 1 when X1 and X2 are both set; empty while an input is empty.

#include "flow/flowmodeldigitalbase.h"

class CFlowModelBitAND : public CFlowModelDigitalBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute() override;
};
