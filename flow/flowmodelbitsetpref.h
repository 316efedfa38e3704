#pragma once

// SET-P: a flip-flop whose set input wins when S and R are both set. Y is
// the memory; an empty input clears it, so it restarts cleared.

#include "flow/flowmodeldigitalbase.h"

class CFlowModelBitSetPref : public CFlowModelDigitalBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute() override;
    bool SetResetCaptions() const override { return true; }
    // Which input wins when both are set.
    virtual bool ResetWins() const { return false; }
};
