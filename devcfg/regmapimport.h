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

// Largest file and number of lines a map may have.
constexpr qint64 MAX_REGMAP_BYTES = 32 * 1024 * 1024;
constexpr int MAX_REGMAP_POINTS = 65536;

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
    int nAddrBase = 0;                  // plain addresses count from 0 or 1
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
    // The text of a file's bytes: UTF-8 with or without its byte-order mark,
    // UTF-16 with one, else GB18030 (what Chinese spreadsheet programs write).
    static QString DecodeBytes(const QByteArray &baFile);
    // The separator of a map whose first line is this: tab, semicolon or
    // comma, whichever splits it most (comma when none does).
    static QChar FindSeparator(const QString &strHeaderLine);
    // Whether text (pasted rows) starts with a header line naming at least
    // two columns of a map.
    static bool StartsWithMapHeader(const QString &strText);

    // Reads a file's bytes or a text; false when it cannot be a map, with
    // Error() telling why in the current language.
    bool ReadBytes(const QByteArray &baFile);
    bool ReadText(const QString &strText);
    QString Error() const { return m_strError; }
    QChar Separator() const { return m_chSeparator; }

    // What importing the map into a device holding lstExisting would do.
    REGMAP_PLAN_S Plan(const QList<DEVICE_DATA_PARA_S> &lstExisting, const REGMAP_OPTIONS_S &stOptions) const;

private:
    QString m_strError;
    QChar m_chSeparator = QLatin1Char(',');
    QStringList m_lstHeaders;
    QVector<int> m_vecFileColumn;       // per map column: its index in the file, or -1
    QList<QStringList> m_lstRecords;    // the lines after the header
    QList<int> m_lstLines;
};
