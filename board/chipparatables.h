#pragma once

// The default extra-parameter table of each chip type, generated at build
// time from board/chipparams.tsv. The tables are constant for the whole run.

#include "board/extroparas.h"

// The rows of a type and their count; nullptr and 0 for a type without a
// table (type 2 and unknown types).
const CHIP_EXTRO_PARA_S *GetChipParaTable(int nType, int &nCount);
