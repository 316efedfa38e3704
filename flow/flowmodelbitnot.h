#pragma once

// NOT: the inverse of X1; any text but "1" is a clear bit; empty while an input is empty.

#include "flow/flowmodeldigitalbase.h"

class CFlowModelBitNOT : public CFlowModelDigitalBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute() override;
    unsigned int InputCount() const override { return 1; }
};
