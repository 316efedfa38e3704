/*
 * Loads, repairs and saves the settings held in one global struct, and answers questions about
 * them such as the language, the data path and the passwords. VisitSysPara names the stored
 * fields, and the visitor passed to it, CIniReader or CIniWriter, decides the direction. Loading
 * has a fixed order in which later steps build on earlier ones: curve defaults, file, repairs,
 * language of the run, demo profile. Three language variables beside the struct keep a language
 * given for one run from replacing the stored one at a save. Setters change memory only;
 * SaveSysPara brings the changes to the file.
 */
#include "app/syspara.h"

#include "app/appfiles.h"
#include "app/msgtable.h"
#include "app/passwordhash.h"
#include "app/utility.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStringList>

SYS_PARA_S g_stSysPara;

namespace {

const QString DEFAULT_FONT_FAMILY = QStringLiteral("Microsoft Yahei");
constexpr quint32 REPAIRED_FONT_SIZE = 15;
constexpr int MSG_DEMO_PROFILE_NAME = 763;
constexpr int CURVE_WIN_NUM = 4;

// The language of the file, the one given for this run and the one the
// user picked for the next start (-1: none).
int s_nStoredLanguage = 0;
int s_nRunLanguage = -1;
int s_nChosenLanguage = -1;

QString IniPath()
{
    return GetAppFiles().strConfigDir + "/app_para.ini";
}

// The keys of one curve axis; the left (Y1) and right (Y2) axes differ in name.
struct AXIS_KEYS_S
{
    const char *pAutoRange;
    const char *pLower;
    const char *pTop;
    const char *pAlarmUpSwitch;
    const char *pAlarmUpValue;
    const char *pAlarmDnSwitch;
    const char *pAlarmDnValue;
};

const AXIS_KEYS_S Y1_KEYS = {"Y1AutoRange", "CShower_LY_Lower", "CShower_LY_Top", "Y1AlarmUpSwitch",
                             "Y1AlarmUpValue", "Y1AlarmDnSwitch", "Y1AlarmDnValue"};
const AXIS_KEYS_S Y2_KEYS = {"Y2AutoRange", "CShower_RY_Lower", "CShower_RY_Top", "Y2AlarmUpSwitch",
                             "Y2AlarmUpValue", "Y2AlarmDnSwitch", "Y2AlarmDnValue"};

template <typename Visitor>
void VisitAxis(Visitor &objVisitor, const AXIS_KEYS_S &stKeys, const QString &strSuffix,
               CURVE_AXIS_PARA_S &stAxis)
{
    // The suffix tells the curve windows apart: "CShower_LY_Lower" with suffix "1" becomes
    // "CShower_LY_Lower1". The history curve passes an empty suffix and uses the bare names.
    objVisitor.UInt(stKeys.pAutoRange + strSuffix, stAxis.AutoRange);
    objVisitor.Double(stKeys.pLower + strSuffix, stAxis.Lower);
    objVisitor.Double(stKeys.pTop + strSuffix, stAxis.Top);
    objVisitor.UInt(stKeys.pAlarmUpSwitch + strSuffix, stAxis.AlarmUpSwitch);
    objVisitor.Double(stKeys.pAlarmUpValue + strSuffix, stAxis.AlarmUpValue);
    objVisitor.UInt(stKeys.pAlarmDnSwitch + strSuffix, stAxis.AlarmDnSwitch);
    objVisitor.Double(stKeys.pAlarmDnValue + strSuffix, stAxis.AlarmDnValue);
}

// Every group and key of app_para.ini with its field: the reader and the
// writer walk the same list, so a key cannot be read but not written.
template <typename Visitor>
void VisitSysPara(SYS_PARA_S &stPara, Visitor &objVisitor)
{
    // Key and group names are the file format: renaming one makes existing files fall back to the
    // default for that field.
    objVisitor.BeginGroup("syspara");
    objVisitor.Text("ConfigFile", stPara.ConfigFile);
    objVisitor.UInt("DataUpdateFlag", stPara.DataUpdateFlag);
    objVisitor.UInt("RunMode", stPara.RunMode);
    objVisitor.UInt("HideMainMenu", stPara.HideMainMenu);
    objVisitor.UInt("Scaling", stPara.Scaling);
    objVisitor.UInt("swlog", stPara.swlog);
    objVisitor.Text("fontfmly", stPara.fontfmly);
    objVisitor.UInt("fontsize", stPara.fontsize);
    objVisitor.Int("Language", stPara.Language);
    objVisitor.UInt("SwitchRecvFrame", stPara.SwitchRecvFrame);
    objVisitor.Text("HideColumn", stPara.HideColumn);
    objVisitor.Text("ShowPages1", stPara.ShowPages1);
    objVisitor.UInt("fnum", stPara.fnum);
    objVisitor.EndGroup();

    objVisitor.BeginGroup("HShower");
    // These share their key names with the axes of the curve windows; the group and the missing
    // suffix keep them apart.
    VisitAxis(objVisitor, Y1_KEYS, QString(), stPara.HisY1);
    VisitAxis(objVisitor, Y2_KEYS, QString(), stPara.HisY2);
    objVisitor.EndGroup();

    objVisitor.BeginGroup("CShower");
    objVisitor.UInt("SplitNum", stPara.SplitNum);
    for (int n = 0; n < CURVE_WIN_NUM; ++n) {
        // Windows are numbered from 1 in the file, so CurveWin[0] is stored under "ToolBar1",
        // "UpdateTime1" and so on.
        const QString strSuffix = QString::number(n + 1);
        CURVE_WIN_PARA_S &stWin = stPara.CurveWin[n];
        objVisitor.UInt("ToolBar" + strSuffix, stWin.ToolBar);
        objVisitor.UInt("UpdateTime" + strSuffix, stWin.UpdateTime);
        objVisitor.UInt("UpdateMode" + strSuffix, stWin.UpdateMode);
        objVisitor.UInt("WinViewTime" + strSuffix, stWin.WinViewTime);
        objVisitor.UInt("MaxRecordTime" + strSuffix, stWin.MaxRecordTime);
        VisitAxis(objVisitor, Y1_KEYS, strSuffix, stWin.Y1);
        VisitAxis(objVisitor, Y2_KEYS, strSuffix, stWin.Y2);
    }
    objVisitor.EndGroup();

    objVisitor.BeginGroup("HisData");
    objVisitor.UInt("HisDataSaveIntvl", stPara.HisDataSaveIntvl);
    objVisitor.Text("HisDataTitle", stPara.HisDataTitle);
    objVisitor.Text("DataPath", stPara.DataPath);
    objVisitor.EndGroup();

    objVisitor.BeginGroup("AlarmData");
    objVisitor.UInt("AlarmDataPopUp", stPara.AlarmDataPopUp);
    objVisitor.EndGroup();

    objVisitor.BeginGroup("FileFolders");
    // The names are indexed by file kind, so their order must follow that of the kinds. Raising
    // FILE_KIND_COUNT without adding a name here would leave a null pointer as the key.
    static const char *const s_arrFolderKeys[FILE_KIND_COUNT] = {"RegMap", "Template", "Pem", "Export"};
    for (int i = 0; i < FILE_KIND_COUNT; ++i)
        objVisitor.Text(s_arrFolderKeys[i], stPara.LastFolders[i]);
    objVisitor.EndGroup();

    objVisitor.BeginGroup("UserData");
    objVisitor.Text("AdminPwd", stPara.AdminPwd);
    objVisitor.Text("MasterPwd", stPara.MasterPwd);
    objVisitor.EndGroup();
}

// Reads each key with the field's value as its default. Numbers are parsed
// from the text, so a value that is not a number of the field's kind (or is
// out of its range) reads as 0.
class CIniReader
{
public:
    explicit CIniReader(QSettings &objSettings) : m_objSettings(objSettings) {}

    void BeginGroup(const char *pGroup) { m_objSettings.beginGroup(pGroup); }
    void EndGroup() { m_objSettings.endGroup(); }
    // A missing key gives back the field's own number as text and so leaves it unchanged, while a
    // stored "12px" turns it into 0.
    void UInt(const QString &strKey, quint32 &nField) { nField = ReadText(strKey, QString::number(nField)).toUInt(); }
    void UInt(const QString &strKey, std::atomic<quint32> &nField)
    {
        nField = ReadText(strKey, QString::number(nField.load())).toUInt();
    }
    void Int(const QString &strKey, std::atomic<int> &nField)
    {
        nField = ReadText(strKey, QString::number(nField.load())).toInt();
    }
    void Double(const QString &strKey, double &fField)
    {
        // Seventeen significant digits bring a double back exactly when its text is parsed. With
        // the usual six, a default of 0.123456789 would come back as 0.123457.
        fField = ReadText(strKey, QString::number(fField, 'g', 17)).toDouble();
    }
    void Text(const QString &strKey, QString &strField) { strField = ReadText(strKey, strField); }
    void Text(const QString &strKey, CGuardedText &objField) { objField.Set(ReadText(strKey, objField.Get())); }

private:
    // An unquoted comma makes the INI reader return a list; it was one text.
    QString ReadText(const QString &strKey, const QString &strDefault)
    {
        const QVariant objValue = m_objSettings.value(strKey, strDefault);
        // A stored text a,b arrives as the list "a", "b" and is joined to "a,b" again.
        return objValue.type() == QVariant::StringList ? objValue.toStringList().join(',') : objValue.toString();
    }

    QSettings &m_objSettings;
};

// Offers the same method names as CIniReader, because VisitSysPara is compiled against both. A
// field of a new type needs a matching overload in each class.
class CIniWriter
{
public:
    explicit CIniWriter(QSettings &objSettings) : m_objSettings(objSettings) {}

    void BeginGroup(const char *pGroup) { m_objSettings.beginGroup(pGroup); }
    void EndGroup() { m_objSettings.endGroup(); }
    void UInt(const QString &strKey, quint32 nField) { m_objSettings.setValue(strKey, nField); }
    void UInt(const QString &strKey, const std::atomic<quint32> &nField) { UInt(strKey, nField.load()); }
    void Int(const QString &strKey, const std::atomic<int> &nField) { m_objSettings.setValue(strKey, nField.load()); }
    void Double(const QString &strKey, double fField) { m_objSettings.setValue(strKey, fField); }
    void Text(const QString &strKey, const QString &strField) { m_objSettings.setValue(strKey, strField); }
    void Text(const QString &strKey, const CGuardedText &objField) { Text(strKey, objField.Get()); }

private:
    QSettings &m_objSettings;
};

// The reader takes the current value as the default for a missing key. Without this reset, a
// second load would keep curve values of the previous one wherever the file says nothing.
void ResetCurveParameters(SYS_PARA_S &stPara)
{
    stPara.SplitNum = 1;
    for (CURVE_WIN_PARA_S &stWin : stPara.CurveWin)
        stWin = CURVE_WIN_PARA_S();
    stPara.HisY1 = CURVE_AXIS_PARA_S();
    // Taken from a fresh window rather than a fresh axis, so the history's right axis starts with
    // whatever defaults a window gives its own right axis.
    stPara.HisY2 = CURVE_WIN_PARA_S().Y2;
}

// The reader takes over what the file says without range checks, so this has to run before the
// values are used. An old password is recognised by its lack of a '$', which Base64 never
// contains. A stored hash must therefore hold a '$', or the next load would decode and hash it
// again. The converted password reaches the file only with the next save.
void RepairLoadedValues(SYS_PARA_S &stPara)
{
    // A size out of range goes to 15, not to the nearer limit: 31 becomes 15, and so does the 0
    // left by unreadable text.
    if (stPara.fontsize < 10 || stPara.fontsize > 30)
        stPara.fontsize = REPAIRED_FONT_SIZE;
    // Trimmed before the test, so that a name made of blanks alone counts as empty and gets the
    // default family.
    stPara.fontfmly = stPara.fontfmly.trimmed();
    if (stPara.fontfmly.isEmpty())
        stPara.fontfmly = DEFAULT_FONT_FAMILY;
    // The message table has two languages; anything else (no choice stored
    // yet, or one that would index past them) speaks the system's language.
    if (stPara.Language != 0 && stPara.Language != 1)
        stPara.Language = SystemLanguage();
    ClampUInt(stPara.SplitNum, CURVE_WIN_NUM, 1);
    for (CURVE_WIN_PARA_S &stWin : stPara.CurveWin)
        ClampUInt(stWin.MaxRecordTime, 24, 1);
    // The older form held the Base64 text of the password itself.
    if (!stPara.AdminPwd.isEmpty() && !stPara.AdminPwd.contains('$'))
        stPara.AdminPwd = HashPassword(QString::fromLatin1(QByteArray::fromBase64(stPara.AdminPwd.toLatin1())));
}

// "3-7-12-" gives 3, 7 and 12: the empty part after the last hyphen is skipped, and so is a part
// that is not a number.
QList<int> ParseNumberList(const QString &strText)
{
    QList<int> objNumbers;
    const QStringList objParts = strText.split('-', Qt::SkipEmptyParts);
    for (const QString &strPart : objParts) {
        bool bOk = false;
        const int nNumber = strPart.toInt(&bOk);
        if (bOk)
            objNumbers.append(nNumber);
    }
    return objNumbers;
}

// Puts a hyphen after each number, the last one included. The numbers must not be negative, since
// the sign would read back as a separator: -1 is written as "-1-" and parsed as 1.
QString JoinNumberList(const QList<int> &objNumbers)
{
    QString strText;
    for (int nNumber : objNumbers)
        strText += QString::number(nNumber) + "-";
    return strText;
}

} // namespace

void LoadSysPara(int nRunLanguage)
{
    ResetCurveParameters(g_stSysPara);
    QSettings objSettings(IniPath(), QSettings::IniFormat);
    objSettings.setIniCodec("UTF-8");
    // A file without a language is a first start.
    g_stSysPara.Language = -1;
    // A language picked before this load no longer counts; the file has just become the reference
    // again.
    s_nChosenLanguage = -1;
    CIniReader objReader(objSettings);
    VisitSysPara(g_stSysPara, objReader);
    RepairLoadedValues(g_stSysPara);
    // Taken after the repair and before the run's language is applied. With 0 in the file and 1
    // given for the run, this keeps 0 while the program speaks 1. At a first start it is the
    // system's language.
    s_nStoredLanguage = g_stSysPara.Language;
    // A value other than 0 or 1 means that no language was given for this run.
    s_nRunLanguage = nRunLanguage == 0 || nRunLanguage == 1 ? nRunLanguage : -1;
    if (s_nRunLanguage >= 0)
        g_stSysPara.Language = s_nRunLanguage;
    // The demo profile of the language the run speaks, also where the
    // other language's shipped demo was the last one open (the language was
    // switched): its point names, channel nicknames and groups are then the
    // window's words.
    const QString strDemo = GetAppFiles().strShareDir + "/" + GetMsgText(MSG_DEMO_PROFILE_NAME);
    const QString strOtherDemo =
        GetAppFiles().strShareDir + "/" + GetMsgTextIn(MSG_DEMO_PROFILE_NAME, g_stSysPara.Language == 0 ? 1 : 0);
    // An empty path gets the demo even if that file does not exist, but an open demo of the other
    // language is swapped only when its counterpart is there. A different profile is kept.
    // Absolute paths are compared, so a relative path to the same demo matches too.
    if (g_stSysPara.ConfigFile.isEmpty()
        || (QFileInfo(g_stSysPara.ConfigFile).absoluteFilePath() == QFileInfo(strOtherDemo).absoluteFilePath()
            && QFileInfo::exists(strDemo)))
        g_stSysPara.ConfigFile = strDemo;
}

void LoadSysPara(const QString &strAppDir)
{
    // Has to come before the load, which takes both the INI file's folder and the demo's folder
    // from these locations.
    SetAppFiles(PortableAppFiles(strAppDir));
    LoadSysPara();
}

// Call it after LoadSysPara, which fills Scaling, and before the application object is created,
// since Qt ignores the scaling attributes once it exists.
void ApplyHighDpiSetting()
{
    if (g_stSysPara.Scaling == 0) {
        QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    } else {
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
        QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    }
}

bool SaveSysPara()
{
    QSettings objSettings(IniPath(), QSettings::IniFormat);
    objSettings.setIniCodec("UTF-8");
    CIniWriter objWriter(objSettings);
    // This writes the live language as well, and the checks below then correct that one key. With
    // 0 stored and 1 given for the run, 1 is written here and replaced by 0. A language the user
    // picked is written last, so it wins over both.
    VisitSysPara(g_stSysPara, objWriter);
    // The language of one run is not kept, unless the user picked another since.
    if (s_nRunLanguage >= 0 && g_stSysPara.Language == s_nRunLanguage)
        objSettings.setValue("syspara/Language", s_nStoredLanguage);
    if (s_nChosenLanguage >= 0)
        objSettings.setValue("syspara/Language", s_nChosenLanguage);
    // Flush now so a failed write is seen here rather than lost in the destructor.
    const bool bWritable = objSettings.isWritable();
    objSettings.sync();
    // A format error does not count as a failure here; only a file that cannot be written or
    // accessed does.
    return bWritable && objSettings.status() != QSettings::AccessError;
}

int SystemLanguage()
{
    // The first interface language decides, with the locale's name as fallback when the list is
    // empty. The prefix test covers the regional forms: "zh-Hans-CN" gives 0, "en-US" gives 1.
    const QString strLanguage = QLocale::system().uiLanguages().value(0, QLocale::system().name());
    return strLanguage.startsWith(QLatin1String("zh"), Qt::CaseInsensitive) ? 0 : 1;
}

void SetChosenLanguage(int nLanguage)
{
    // Leaves the language of the running program alone: the pick takes effect through the next
    // save and load. A value other than 0 or 1 withdraws an earlier pick.
    s_nChosenLanguage = nLanguage == 0 || nLanguage == 1 ? nLanguage : -1;
}

int GetChosenLanguage()
{
    return s_nChosenLanguage;
}

QString GetDataPath()
{
    // Read once into a local copy, so the test and the returned path agree even if the setting
    // changes in between.
    const QString strDataPath = g_stSysPara.DataPath.Get();
    return strDataPath.isEmpty() ? GetAppFiles().strDataDir : strDataPath;
}

QList<int> GetHideColumnList()
{
    return ParseNumberList(g_stSysPara.HideColumn);
}

void SetHideColumnList(const QList<int> &objColumns)
{
    g_stSysPara.HideColumn = JoinNumberList(objColumns);
}

QList<int> GetShowPageList()
{
    return ParseNumberList(g_stSysPara.ShowPages1);
}

void SetShowPageList(const QList<int> &objPages)
{
    g_stSysPara.ShowPages1 = JoinNumberList(objPages);
}

int GetUserType()
{
    // Zero stands for not decided yet. The type is not among the stored fields, so the first call
    // derives it: without an admin password the user is an administrator, otherwise a normal user.
    // A non-zero result is kept when the password changes later; SetUserType(0) has it derived
    // anew.
    if (g_stSysPara.UserType == 0)
        g_stSysPara.UserType = g_stSysPara.AdminPwd.isEmpty() ? USER_TYPE_ADMIN : USER_TYPE_NORMAL;
    return g_stSysPara.UserType;
}

void SetUserType(int nUserType)
{
    g_stSysPara.UserType = nUserType;
}

bool VerifyAdminPassword(const QString &strCandidate)
{
    // While no password is set only an empty candidate matches; there is no hash to check against.
    if (g_stSysPara.AdminPwd.isEmpty())
        return strCandidate.isEmpty();
    return VerifyPasswordHash(g_stSysPara.AdminPwd, strCandidate);
}

void SetAdminPassword(const QString &strPassword)
{
    // An empty password is stored as empty text, not as a hash of nothing, because emptiness is
    // how GetUserType and VerifyAdminPassword see that none is set.
    g_stSysPara.AdminPwd = strPassword.isEmpty() ? QString() : HashPassword(strPassword);
}

bool HasMasterPassword()
{
    return !g_stSysPara.MasterPwd.isEmpty();
}

bool VerifyMasterPassword(const QString &strCandidate)
{
    // Unlike the admin check, this refuses every candidate, even an empty one, while no master
    // password is set.
    return HasMasterPassword() && VerifyPasswordHash(g_stSysPara.MasterPwd, strCandidate);
}

void SetMasterPassword(const QString &strPassword)
{
    // Empty text removes the master password, after which HasMasterPassword returns false.
    g_stSysPara.MasterPwd = strPassword.isEmpty() ? QString() : HashPassword(strPassword);
}
