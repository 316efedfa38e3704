#pragma once

// OR: 1 when X1 or X2 is set; empty while an input is empty.

#include "flow/flowmodeldigitalbase.h"

class CFlowModelBitOR : public CFlowModelDigitalBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute() override;
};
