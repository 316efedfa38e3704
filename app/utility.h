#pragma once

// Small helpers every subsystem uses: version and build texts, the machine
// identity, clamps, an IPv4 check, time texts, the start stamp, and a few
// comparisons. None of them fails: bad input gives a stated result.
//
// Time texts are local time in one of two forms:
//   seconds       "yyyy-MM-dd hh:mm:ss"
//   milliseconds  "yyyy-MM-dd hh:mm:ss:zzz" (a colon before the milliseconds)

#include <QString>
#include <QStringList>

extern const QString g_strAppVersion;
// ms since the epoch at start-up: written once by main before any worker
// thread exists, only read afterwards.
extern qint64 g_nAppStartMs;

QString GetBuildTime();
// The build time from the compiler's __DATE__ ("Mmm dd yyyy", day padded
// with a blank) and __TIME__ texts; empty when they do not parse.
QString BuildTimeFromCompilerTexts(const char *pDate, const char *pTime);
// Message 2 in the current language, three blanks, the version.
QString GetAppTitle();
QString GetComputerName();
QString GetMachineIdText();

// A value above the maximum becomes the maximum, else one below the minimum
// becomes the minimum; the maximum wins when the limits cross.
void ClampUShort(quint16 &nValue, quint16 nMax, quint16 nMin);
void ClampUInt(quint32 &nValue, quint32 nMax, quint32 nMin);

bool IsValidIPv4(const QString &strIP);

// Texts that do not parse give 0.
qint64 MsTimeTextToMSecs(const QString &strTime);
qint64 TimeTextToMSecs(const QString &strTime);
QString SecsToTimeText(quint32 nSecs, Qt::TimeSpec enSpec);
QString MSecsToMsTimeText(qint64 nMSecs, Qt::TimeSpec enSpec);
QString GetCurrTimeText();
QString GetCurrMsTimeText();
qint64 GetTodayStartMSecs();

qint64 SetAppStartMSecs();
qint64 GetAppStartMSecs();
qint64 GetAppRunMSecs();

// Whether the path contains the program's folder or, installed, the folder of
// its shipped files (case-insensitive).
bool IsPathInAppDir(const QString &strPath);
// Same size, and every string of the first list occurs in the second.
bool IsSameStringSet(const QStringList &objFirst, const QStringList &objSecond);
// Equal within one machine epsilon, absolute near zero, relative elsewhere.
bool IsDoubleEqual(const double &fA, const double &fB);
// Removes one trailing ",".
void RemoveTrailingComma(QString &strText);
