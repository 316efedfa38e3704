#pragma once

// "A==B": T while a equals b within the scaled epsilon, F otherwise.

#include "flow/flowmodelcmpbase.h"

class CFlowModelComparator3 : public CFlowModelCmpBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    int Compute() override;
};
