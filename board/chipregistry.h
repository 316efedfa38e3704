#pragma once

// The chip registry: one read-only row per chip type 0..38 with the way to
// create the chip, its palette name, how many data points it may bind, its
// default extra parameters and its default size on the board.

#include "board/extroparas.h"

class QWidget;

constexpr int CHIP_TYPE_NUM = 39;

// Builds a new chip of the row's class with the board as parent.
using ChipCreator = QWidget *(*)(QWidget *pBoard);

struct CHIP_TYPE_INFO_S
{
    qint32 nChipType;
    ChipCreator pfnCreator;
    qint32 nNameMsgID;          // the chip's name in the palette and the panel title
    qint32 nMaxBindCount;       // 0: the chip binds no data
    const CHIP_EXTRO_PARA_S *pParaTable; // nullptr for a type without parameters
    qint32 nParaCount;
    qint32 nDefWidth;
    qint32 nDefHeight;
};

const CHIP_TYPE_INFO_S *FindChipTypeInfo(int nType);
int GetChipMaxBindCount(int nType);
// The list becomes copies of the type's default rows (empty for no table).
void GetChipDefaultParas(int nType, CHIP_EXTRO_PARA_LIST &lstParas);
// A new chip of that type, child of pBoard, its parameter list filled from
// the defaults and its type set; neither shown nor configured. Null for a
// type without a row.
QWidget *CreateChipByType(int nType, QWidget *pBoard);
