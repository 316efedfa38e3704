#pragma once

// "A>=B": T while a > b or a equals b, F otherwise.

#include "flow/flowmodelcmpbase.h"

class CFlowModelComparator2 : public CFlowModelCmpBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    int Compute() override;
};
