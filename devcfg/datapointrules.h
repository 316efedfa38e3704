#pragma once

// The rules that keep a Modbus data point consistent: quantity, bit range,
// transfer type, display type, gain and decimals must fit together, and the
// address must fit the device's address offset. The data-point table turns
// every typed, pasted or batch-set cell into a record through these; they
// touch no widget and no store, so they are tested as tables of cases.

#include "comm/modbuscodec.h"
#include "model/configrecords.h"

#include <QList>
#include <QString>

// Column keys of the Modbus data-point table, equal to their index.
enum MB_DATA_COLUMN_EN {
    MB_COL_ID = 0,
    MB_COL_NAME = 1,
    MB_COL_VALUE = 2,
    MB_COL_CMD = 3,
    MB_COL_WRITE = 4,
    MB_COL_STRATEGY = 5,
    MB_COL_UNIT = 6,
    MB_COL_RANGE = 7,
    MB_COL_BLOCK = 8,
    MB_COL_ADDR = 9,
    MB_COL_QUANTITY = 10,
    MB_COL_BIT_OFFSET = 11,
    MB_COL_BIT_COUNT = 12,
    MB_COL_GAIN = 13,
    MB_COL_OFFSET = 14,
    MB_COL_DECIMALS = 15,
    MB_COL_TRANS_TYPE = 16,
    MB_COL_UI_TYPE = 17,
    MB_COL_BYTE_ORDER = 18,
    MB_COL_WORD_ORDER = 19,
    MB_COL_POLLING = 20,
    MB_COL_INTERVAL = 21,
    MB_COL_TIMEOUT = 22,
    MB_COL_RETRIES = 23,
    MB_COL_LEARNT = 24,
    MB_COL_ACCESS = 25,
    MB_COL_NUM = 26
};

constexpr quint16 MAX_DECIMALS = 17;
constexpr quint32 MAX_INTERVAL_MS = 10000;
constexpr quint32 MIN_TIMEOUT_MS = 50;
constexpr quint32 MAX_TIMEOUT_MS = 60000;

// A register point that uses fewer bits than its registers hold.
bool IsPartialPoint(const DEVICE_DATA_PARA_S &stData);

void FixQuantity(DEVICE_DATA_PARA_S &stData);
void FixBitRange(DEVICE_DATA_PARA_S &stData);
void FixTransType(DEVICE_DATA_PARA_S &stData);
void FixShowType(DEVICE_DATA_PARA_S &stData);
void FixGain(DEVICE_DATA_PARA_S &stData);
void FixDecimals(DEVICE_DATA_PARA_S &stData);

// "%04XH" in hexadecimal mode (AddrUIMode 1), else decimal.
QString FormatDataAddress(quint16 nAddrUIMode, quint16 nAddr);
// A text ending in "H" read as hexadecimal, any other as decimal; 0 when the
// text is no 16-bit number in that base.
quint16 ParseAddressText(const QString &strText);
// Whether AddrOffset + Size + address lies in 1 to 65536.
bool IsAddressInRange(qint16 nAddrOffset, quint16 nSize, quint32 nAddr);
// Takes the typed address when it matches the device's address mode and
// fits; an empty text checks the present address. False when the address
// stayed as it was because the text was refused.
bool ApplyAddressText(const DEVICE_PARA_S &stDevice, DEVICE_DATA_PARA_S &stData, const QString &strText);

// What a table cell hands to the rules.
struct DATA_CELL_INPUT_S
{
    QString strText;
    bool bChecked = false;      // check columns
    QString strBackColor;       // Name cell background, empty for the default
};

enum CELL_EDIT_RESULT_EN {
    CELL_EDIT_STORE = 0,        // store the record
    CELL_EDIT_STORE_AND_WRITE,  // store it and write Coef_a to the slave
    CELL_EDIT_INVALID_COLUMN    // store nothing
};

// Parses the cell into the record and applies the field's rules.
CELL_EDIT_RESULT_EN ApplyCellText(const DEVICE_PARA_S &stDevice, DEVICE_DATA_PARA_S &stData, int nColumn,
                                  const DATA_CELL_INPUT_S &stInput);

// The columns into which pasted text may go.
bool IsMbTextColumn(int nColumn);

enum CELL_DCLICK_ACTION_EN {
    CELL_DCLICK_NONE = 0,
    CELL_DCLICK_REFUSE,         // normal user: toast 468
    CELL_DCLICK_EDIT_VALUE,
    CELL_DCLICK_EDIT_CMD,
    CELL_DCLICK_WRITE_ROW,
    CELL_DCLICK_SIMULATION,
    CELL_DCLICK_PICK_BLOCK,
    CELL_DCLICK_PICK_TRANS_TYPE,
    CELL_DCLICK_PICK_SHOW_TYPE,
    CELL_DCLICK_PICK_BYTE_ORDER,
    CELL_DCLICK_PICK_WORD_ORDER
};

// What a double click on a cell of that column does for that user type.
CELL_DCLICK_ACTION_EN GetCellDClickAction(int nUserType, int nColumn);

// The records ordered by block (Coils, Discrete Input, Holding Reg., Input
// Reg., then any unknown block) and by address within a block; points of
// equal block and address keep their order.
QList<DEVICE_DATA_PARA_S> SortByBlockAndAddress(const QList<DEVICE_DATA_PARA_S> &lstDataCfgs);

// The transfer types a picker offers for this one point.
QList<int> GetAllowedTransTypes(const DEVICE_DATA_PARA_S &stData);
// The display types a picker offers for this one point.
QList<int> GetAllowedShowTypes(const DEVICE_DATA_PARA_S &stData);
// A batch shift of an address or bit offset: a negative sum gives 0, any
// other sum keeps its low 16 bits.
quint16 ShiftValue16(quint16 nValue, int nOffset);
