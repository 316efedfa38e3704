#pragma once

// XOR: 1 when exactly one of X1 and X2 is set; empty while an input is empty.

#include "flow/flowmodeldigitalbase.h"

class CFlowModelBitXOR : public CFlowModelDigitalBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute() override;
};
