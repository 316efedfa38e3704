#pragma once

// RESET-P: the flip-flop whose reset input wins when S and R are both set.

#include "flow/flowmodelbitsetpref.h"

class CFlowModelBitRSetPref : public CFlowModelBitSetPref
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    bool ResetWins() const override { return true; }
};
