#pragma once

// "A≤C≤B": T while C between A and B, bounds in either order, no tolerance, F otherwise.

#include "flow/flowmodelcmpbase.h"

class CFlowModelComparator4 : public CFlowModelCmpBase
{
    Q_OBJECT

public:
    CFlowModelComparator4();

    QString caption() const override;
    QString name() const override;

protected:
    int Compute() override;
};
