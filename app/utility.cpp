/*
 * Turns times, versions, machine identity and simple checks into the texts and values other code
 * uses. Both time forms are parsed through one helper that gives 0 on failure, and the formatting
 * functions share its two format constants, so a local-time text written here can be read back
 * here. The start stamp is the one value that changes at run time; it must be set before the run
 * time is asked for.
 */
#include "app/utility.h"

#include "app/appfiles.h"
#include "app/appversion.h"
#include "app/clock.h"
#include "app/msgtable.h"
#include "app/platform/environment.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cfloat>
#include <cmath>

const QString g_strAppVersion = QStringLiteral(KORVANT_VERSION_TEXT);
qint64 g_nAppStartMs = 0;

namespace {

const QString SECOND_FORMAT = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const QString MSEC_FORMAT = QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz");

// The formats carry no zone, so the text is read as local time. A seconds text does not parse with
// the millisecond format and gives 0 as well.
qint64 ParsedMSecs(const QString &strTime, const QString &strFormat)
{
    const QDateTime objTime = QDateTime::fromString(strTime, strFormat);
    return objTime.isValid() ? objTime.toMSecsSinceEpoch() : 0;
}

} // namespace

QString GetBuildTime()
{
    return BuildTimeFromCompilerTexts(__DATE__, __TIME__);
}

QString BuildTimeFromCompilerTexts(const char *pDate, const char *pTime)
{
    QString strText = QString::fromLatin1(pDate) + QString::fromLatin1(pTime);
    // dd needs two digits: "Jan  5 2026" and "10:20:30" join to "Jan  5 202610:20:30", which
    // becomes "Jan 05 202610:20:30". The English locale below is needed because the compiler's
    // month names are English on every system.
    strText.replace("  ", " 0");
    const QDateTime objTime = QLocale(QLocale::English).toDateTime(strText, "MMM dd yyyyhh:mm:ss");
    return objTime.isValid() ? objTime.toString(SECOND_FORMAT) : QString();
}

QString GetAppTitle()
{
    return GetMsgText(2) + "   " + g_strAppVersion;
}

QString GetComputerName()
{
    return GetSessionVariable("COMPUTERNAME");
}

QString GetMachineIdText()
{
    const QString strComputer = GetComputerName();
    const QString strDomain = GetSessionVariable("USERDOMAIN");
    const QString strDnsDomain = GetSessionVariable("USERDNSDOMAIN");
    QString strId = strComputer;
    // Left out when it repeats the computer name: PC1 in domain PC1 stays "PC1", while PC1 in CORP
    // with the DNS domain corp.local gives "PC1-CORP+corp.local".
    if (strDomain != strComputer)
        strId += "-" + strDomain;
    if (!strDnsDomain.isEmpty())
        strId += "+" + strDnsDomain;
    return strId;
}

void ClampUShort(quint16 &nValue, quint16 nMax, quint16 nMin)
{
    if (nValue > nMax)
        nValue = nMax;
    else if (nValue < nMin)
        nValue = nMin;
}

void ClampUInt(quint32 &nValue, quint32 nMax, quint32 nMin)
{
    if (nValue > nMax)
        nValue = nMax;
    else if (nValue < nMin)
        nValue = nMin;
}

bool IsValidIPv4(const QString &strIP)
{
    static const QRegularExpression s_objPattern(QRegularExpression::anchoredPattern(
        "(\\d{1,2}|1\\d\\d|2[0-4]\\d|25[0-5])\\.(\\d{1,2}|1\\d\\d|2[0-4]\\d|25[0-5])\\."
        "(\\d{1,2}|1\\d\\d|2[0-4]\\d|25[0-5])\\.(\\d{1,2}|1\\d\\d|2[0-4]\\d|25[0-5])"));
    return s_objPattern.match(strIP).hasMatch();
}

qint64 MsTimeTextToMSecs(const QString &strTime)
{
    return ParsedMSecs(strTime, MSEC_FORMAT);
}

qint64 TimeTextToMSecs(const QString &strTime)
{
    return ParsedMSecs(strTime, SECOND_FORMAT);
}

QString SecsToTimeText(quint32 nSecs, Qt::TimeSpec enSpec)
{
    return QDateTime::fromSecsSinceEpoch(nSecs, enSpec).toString(SECOND_FORMAT);
}

QString MSecsToMsTimeText(qint64 nMSecs, Qt::TimeSpec enSpec)
{
    return QDateTime::fromMSecsSinceEpoch(nMSecs, enSpec).toString(MSEC_FORMAT);
}

QString GetCurrTimeText()
{
    return CurrentDateTime().toString(SECOND_FORMAT);
}

QString GetCurrMsTimeText()
{
    return CurrentDateTime().toString(MSEC_FORMAT);
}

qint64 GetTodayStartMSecs()
{
    return QDateTime(CurrentDateTime().date(), QTime(0, 0)).toMSecsSinceEpoch();
}

qint64 SetAppStartMSecs()
{
    g_nAppStartMs = CurrentMSecsSinceEpoch();
    return g_nAppStartMs;
}

qint64 GetAppStartMSecs()
{
    return g_nAppStartMs;
}

qint64 GetAppRunMSecs()
{
    return CurrentMSecsSinceEpoch() - g_nAppStartMs;
}

bool IsPathInAppDir(const QString &strPath)
{
    const APP_FILES_S stFiles = GetAppFiles();
    for (const QString &strDir : {stFiles.strProgramDir, stFiles.strShareDir}) {
        // The folder may stand anywhere in the path. Only the folder is converted here, so the
        // given path must already use native separators.
        if (strPath.contains(QDir::toNativeSeparators(strDir), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool IsSameStringSet(const QStringList &objFirst, const QStringList &objSecond)
{
    if (objFirst.size() != objSecond.size())
        return false;
    return std::all_of(objFirst.cbegin(), objFirst.cend(),
                       [&objSecond](const QString &str) { return objSecond.contains(str); });
}

bool IsDoubleEqual(const double &fA, const double &fB)
{
    // The floor of 1.0 makes the tolerance absolute for small values: 0.1 + 0.2 equals 0.3 here,
    // while near 1000 a difference of about 2.2e-13 still passes.
    const double fScale = std::max({1.0, std::fabs(fA), std::fabs(fB)});
    return std::fabs(fA - fB) <= fScale * DBL_EPSILON;
}

void RemoveTrailingComma(QString &strText)
{
    if (strText.endsWith(','))
        strText.chop(1);
}
