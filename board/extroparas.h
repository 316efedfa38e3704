#pragma once

// The extra parameters of a dashboard chip and their stored text form:
// "key::value;" for every item, the ";" after the last one too. There is no
// escaping, so a key or value can never hold ";" or "::" (entry refuses them).

#include <QList>
#include <QPair>
#include <QString>

// How the parameter panel shows and edits one parameter.
enum CHIP_PARA_EDIT_EN : qint32 {
    CHIP_PARA_EDIT_TEXT = 0,
    CHIP_PARA_EDIT_COLOR = 1,   // #AARRGGBB
    CHIP_PARA_EDIT_INT = 2,
    CHIP_PARA_EDIT_DOUBLE = 3,
    CHIP_PARA_EDIT_FILE = 4,    // image file path
    CHIP_PARA_EDIT_SWITCH = 5,  // "ON" / "OFF"
    CHIP_PARA_EDIT_KEEP = 6,    // hidden; the stored value stays
    CHIP_PARA_EDIT_ENUM = 7,    // value of an enumeration label table entry
};

// One extra parameter: a row of a default table, or an item of a chip's list.
// Items read from text carry only key and value.
struct CHIP_EXTRO_PARA_S
{
    qint32 nEditType = CHIP_PARA_EDIT_TEXT;
    qint32 nEnumKey = 0;        // enumeration table key for CHIP_PARA_EDIT_ENUM
    QString strKey;
    qint32 nLabelMsgID = 0;
    QString strValue;           // default in a table, current value in a chip
    QString strMax;             // empty: no bound
    QString strMin;
};

using CHIP_EXTRO_PARA_LIST = QList<CHIP_EXTRO_PARA_S>;

// The pairs of a text in text order: parts split at ";" (empty parts dropped),
// each part a pair only when "::" splits it into exactly two pieces.
QList<QPair<QString, QString>> SplitExtroParas(const QString &strParas);

QString FormatExtroParas(const CHIP_EXTRO_PARA_LIST &lstParas);
// Appends one item per pair, duplicates included.
void ParseExtroParas(const QString &strParas, CHIP_EXTRO_PARA_LIST &lstParas);
// Sets the value of the first item of each pair's key; adds nothing.
void MergeExtroParas(const QString &strParas, CHIP_EXTRO_PARA_LIST &lstParas);
void AppendExtroPara(CHIP_EXTRO_PARA_LIST &lstParas, const CHIP_EXTRO_PARA_S &stPara);

// The value of a key in the stored chip record's text; empty when either is missing.
QString GetChipExtroParaValue(quint32 nChipID, const QString &strKey);

// False for a text the stored form cannot carry (it holds ";" or "::").
bool IsExtroParaTextValid(const QString &strText);
