#pragma once

// Brings a chip up from its stored record in the one order every chip
// relies on: ID, lock, extra parameters, refresh period, edit mode, bindings
// (so bindings always meet known parameters), then the move-label question.

#include "model/configrecords.h"

class CChipData;
class QWidget;

// Applies the record to an existing chip, from the ID on; answers whether
// the chip wants the frame's move label.
bool ApplyChipRecord(CChipData *pChip, const CHIP_PARA_S &stChip, bool bEditMode);

// Creates the chip of the record's type and applies the record. A type
// without a registry row gives null; the record itself is left alone so a
// profile from a newer program is saved back whole, and each such type is
// logged once per run, not on every page switch.
QWidget *CreateChipFromRecord(const CHIP_PARA_S &stChip, QWidget *pBoard, bool bEditMode);
