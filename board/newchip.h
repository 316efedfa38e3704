#pragma once

// The registry's creator for a chip class: a new chip with the board as parent.

class QWidget;

template <class TChip>
QWidget *NewChip(QWidget *pBoard)
{
    return new TChip(pBoard);
}
