#pragma once

// A register map read from a spreadsheet's CSV text, and what importing it
// into one device would do: which lines add data points, which replace the
// device's points at the same place (keeping their data IDs, so dashboards,
// alarms and curves bound to them stay bound), which are refused and why,
// and which points overlap. Nothing changes until the caller stores the
// plan's points; the preview dialog only shows a plan. No widget, no store.
//
// A point replaced by a line takes the fields the line gives; the columns the
// file lacks, and the cells left empty, keep what the point had (a new point
// gets the table's defaults, with the Modbus byte order ABCD).

#include "devcfg/regmapcolumns.h"
#include "model/configrecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// Largest file (or pasted text, in characters) and number of records a
// map may have: lines holding something after the header.
constexpr qint64 MAX_REGMAP_BYTES = 32 * 1024 * 1024;
constexpr int MAX_REGMAP_POINTS = 65536;
// Longest cell (a longer one refuses its line) and the most columns of a header.
constexpr int MAX_REGMAP_CELL_CHARS = 1024;
constexpr int MAX_REGMAP_COLUMNS = 256;
// Longest reason, tool tip or note the preview shows; a longer one is cut
// with its whole length told.
constexpr int MAX_REGMAP_REASON_CHARS = 500;

// The encodings a map file is read in.
enum REGMAP_ENCODING_EN {
    REGMAP_UTF8 = 0,
    REGMAP_UTF16LE,
    REGMAP_UTF16BE,
    REGMAP_GB18030,
    REGMAP_WINDOWS1252,
    REGMAP_ENCODING_NUM
};

// How the addresses of a map count: the Modicon notation (40001 is holding
// register 0, the first digit naming the area; within a named area a plain
// number counts from 1), or plain numbers from 0 or from 1.
enum REGMAP_NOTATION_EN {
    REGMAP_MODICON = 0,
    REGMAP_FROM_0,
    REGMAP_FROM_1,
    REGMAP_NOTATION_NUM,
    // As found: the Modicon notation in each area whose addresses all have
    // its form (and for the lines without an area, if theirs all have one),
    // plain numbers from 0 in the others.
    REGMAP_AS_FOUND = REGMAP_NOTATION_NUM,
};

// The area of a line that names none: registers in holding registers and
// bits in coils, or by the read/write column (R: input registers or
// discrete inputs, R/W: holding registers or coils).
enum REGMAP_AREA_RULE_EN {
    REGMAP_AREA_HOLDING = 0,
    REGMAP_AREA_FROM_ACCESS,
    REGMAP_AREA_RULE_NUM
};

enum REGMAP_RESULT_EN {
    REGMAP_ADDED = 0,
    REGMAP_REPLACED,
    REGMAP_REFUSED,
};

// One line of the file as the preview lists it.
struct REGMAP_LINE_S
{
    int nLine = 0;                      // from 1, the header being line 1
    REGMAP_RESULT_EN enResult = REGMAP_REFUSED;
    DEVICE_DATA_PARA_S stData;          // the point as it will be stored; refused: the name and place read
    bool bHasArea = false;              // stData has the line's area (Modbus)
    bool bPlaced = false;               // and its address
    QString strReason;                  // refused: why; otherwise what the point overlaps, or empty
    bool bOverlaps = false;
};

struct REGMAP_OPTIONS_S
{
    int nDeviceType = DEV_TYPE_MB_SLAVE;
    qint16 nAddrOffset = 0;             // the device's AddrOffset
    int nNotation = -1;                 // REGMAP_NOTATION_EN; -1: the one the map is found in
    int nAreaRule = REGMAP_AREA_HOLDING;
    bool bReplaceAll = false;           // the file's points become the device's only points
};

struct REGMAP_PLAN_S
{
    QString strError;                   // the map does not suit the device (a column it needs is missing)
    QList<REGMAP_LINE_S> lstLines;      // every line after the header, in file order
    QStringList lstIgnored;             // headers of the columns not used for this device
    bool bDescriptions = false;         // the file has descriptions, which points cannot keep
    int nAdded = 0;
    int nReplaced = 0;
    int nRefused = 0;
    int nOverlaps = 0;
    int nRemoved = 0;                   // replace all: the device's points no line replaces
    // The points to store, in file order: new ones with data ID 0, replaced
    // ones with theirs.
    QList<DEVICE_DATA_PARA_S> lstPoints;
};

class CRegMapImport
{
public:
    // The encoding of a file's bytes: a byte-order mark decides; else valid
    // UTF-8 (without NUL bytes) is UTF-8; else NULs in every second byte are
    // UTF-16 without a mark; else GB18030 when the bytes read as GB18030 and
    // their two-byte characters mostly lie in GB2312's A1-FE rows (what
    // Chinese spreadsheets write); else Windows-1252.
    static REGMAP_ENCODING_EN FindEncoding(const QByteArray &baFile);
    static QString EncodingName(int nEncoding);
    // The separator of a map whose first line is this: tab, semicolon or
    // comma, whichever splits it most (comma when none does).
    static QChar FindSeparator(const QString &strHeaderLine);
    // Whether text (pasted rows) starts with a header line naming at least
    // two columns of a map.
    static bool StartsWithMapHeader(const QString &strText);
    // The most that is cut from a text to show it: its first characters and
    // the whole length.
    static QString Shortened(const QString &strText, int nMaxChars = MAX_REGMAP_REASON_CHARS);
    // Why a file or text past MAX_REGMAP_BYTES is refused.
    static QString TooLargeError();

    // Reads a file's bytes, in the encoding found or the one given, or a
    // text; false when it cannot be a map, with Error() telling why in the
    // current language. The bounds hold while reading: a file stops being
    // read at the first record past the limit.
    bool ReadBytes(const QByteArray &baFile, int nEncoding = -1);
    bool ReadText(const QString &strText);
    // The file read again in another encoding (bytes only).
    bool Reread(int nEncoding) { return ReadBytes(m_baFile, nEncoding); }
    bool HasBytes() const { return !m_baFile.isNull(); }
    QString Error() const { return m_strError; }
    QChar Separator() const { return m_chSeparator; }
    int Encoding() const { return m_nEncoding; }
    // The notation the addresses are in, decided from all of them area by
    // area: Modicon where every address of an area has the form of that
    // area's (40001 to 49999 or 400001 to 465536 for holding registers ...);
    // REGMAP_MODICON when every area is so, REGMAP_FROM_0 when none is, else
    // REGMAP_AS_FOUND.
    int FoundNotation() const;
    // The areas read in the Modicon notation as found (MAP_NO_BLOCK for the
    // lines without an area), for the preview to name.
    QList<int> ModiconAreas() const;
    // Whether a line names no area (or the map has no area column).
    bool HasLinesWithoutArea() const { return m_bLinesWithoutArea; }
    int RecordCount() const { return m_vecRecords.size(); }

    // What importing the map into a device holding lstExisting would do.
    REGMAP_PLAN_S Plan(const QList<DEVICE_DATA_PARA_S> &lstExisting, const REGMAP_OPTIONS_S &stOptions) const;

    // One line after the header that holds something: the cells of the
    // map's columns, by column.
    struct RECORD_S
    {
        int nLine = 0;
        QVector<QString> vecCells;      // RMC_NUM cells, empty where the file has no such column
        int nLongCell = -1;             // the length of a cell past the limit, or -1
    };

private:
    // Reads records from text in pieces; false when the map is refused.
    class CReading;
    void Clear();
    bool Finish();

    QByteArray m_baFile;                // the file read last, for another encoding
    QString m_strError;
    QChar m_chSeparator = QLatin1Char(',');
    int m_nEncoding = -1;
    // A bit per area (and one for the lines without an area):
    // the areas with addresses, and those whose addresses are all Modicon.
    int m_nAddressedAreas = 0;
    int m_nModiconAreas = 0;
    bool m_bLinesWithoutArea = false;
    QStringList m_lstHeaders;
    QVector<int> m_vecFileColumn;       // per map column: its index in the file, or -1
    QVector<RECORD_S> m_vecRecords;
};
