/*
 * Drives the program settings, held in the one global g_stSysPara, through loading from and saving
 * to app_para.ini in a temporary folder. The checks cover defaults, repair of bad values, the demo
 * profile chosen by language, packed number lists and the two stored passwords. Since the settings
 * are global, init() and cleanup() rebuild them around each test and data row. Tests that reload
 * call ResetSysPara() between saving and loading, because otherwise a value still in memory could
 * pass for one read from the file. One test also replaces the data path while another thread reads
 * it.
 */
#include "app/syspara.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <new>

namespace {

// Back to the values of static initialisation, as at program start.
void ResetSysPara()
{
    // Destroys the object and builds a new one in the same storage. The address stays the same, so
    // references to g_stSysPara taken earlier remain good. No other thread may be using the
    // settings meanwhile.
    g_stSysPara.~SYS_PARA_S();
    new (&g_stSysPara) SYS_PARA_S;
}

QString Num(double fValue)
{
    // Six significant digits, without trailing zeros: 2.25 stays "2.25" and 1000 stays "1000", but
    // a million would read "1e+06". Expected texts in the tables have to be written in this form.
    return QString::number(fValue);
}

// Every field by a short name, as text, so one table row can name the
// fields it expects.
QString FieldText(const QString &strName)
{
    const SYS_PARA_S &st = g_stSysPara;
    // Built on the first call and kept. Each entry reads the field when it is called, so later
    // calls see the current values.
    static const QHash<QString, std::function<QString()>> s_objFields = {
        {"ConfigFile", [&st] { return st.ConfigFile; }},
        {"DataUpdateFlag", [&st] { return Num(st.DataUpdateFlag); }},
        {"RunMode", [&st] { return Num(st.RunMode); }},
        {"HideMainMenu", [&st] { return Num(st.HideMainMenu); }},
        {"Scaling", [&st] { return Num(st.Scaling); }},
        {"swlog", [&st] { return Num(st.swlog); }},
        {"fontfmly", [&st] { return st.fontfmly; }},
        {"fontsize", [&st] { return Num(st.fontsize); }},
        {"Language", [&st] { return Num(st.Language); }},
        {"SwitchRecvFrame", [&st] { return Num(st.SwitchRecvFrame); }},
        {"HideColumn", [&st] { return st.HideColumn; }},
        {"ShowPages1", [&st] { return st.ShowPages1; }},
        {"fnum", [&st] { return Num(st.fnum); }},
        {"HisY1", [&st] { return Num(st.HisY1.Lower) + ".." + Num(st.HisY1.Top); }},
        {"HisY2", [&st] { return Num(st.HisY2.Lower) + ".." + Num(st.HisY2.Top); }},
        {"HisY1AutoRange", [&st] { return Num(st.HisY1.AutoRange); }},
        {"HisY2AlarmDnValue", [&st] { return Num(st.HisY2.AlarmDnValue); }},
        {"SplitNum", [&st] { return Num(st.SplitNum); }},
        {"HisDataSaveIntvl", [&st] { return Num(st.HisDataSaveIntvl); }},
        {"HisDataTitle", [&st] { return st.HisDataTitle.Get(); }},
        {"DataPath", [&st] { return st.DataPath.Get(); }},
        {"GetDataPath", [] { return GetDataPath(); }},
        {"AlarmDataPopUp", [&st] { return Num(st.AlarmDataPopUp); }},
        {"AdminPwd", [&st] { return st.AdminPwd; }},
        {"MasterPwd", [&st] { return st.MasterPwd; }},
        {"GetUserType", [] { return Num(GetUserType()); }},
    };
    // The table has to be asked before the panel pattern, since names such as HisY1 and ShowPages1
    // also end in a digit from 1 to 4.
    if (s_objFields.contains(strName))
        return s_objFields[strName]();
    // Panel fields: "<field><panel>", e.g. "MaxRecordTime2" or "Y2Axis4".
    static const QRegularExpression s_objPanel("^(\\w+?)([1-4])$");
    // The last digit is the panel and the rest is the field: "Y2Axis4" gives "Y2Axis" and panel 4,
    // which is CurveWin[3].
    const QRegularExpressionMatch objMatch = s_objPanel.match(strName);
    if (!objMatch.hasMatch())
        return "no such field";
    const CURVE_WIN_PARA_S &stWin = st.CurveWin[objMatch.captured(2).toInt() - 1];
    const QString strField = objMatch.captured(1);
    if (strField == "ToolBar")
        return Num(stWin.ToolBar);
    if (strField == "UpdateMode")
        return Num(stWin.UpdateMode);
    if (strField == "UpdateTime")
        return Num(stWin.UpdateTime);
    if (strField == "MaxRecordTime")
        return Num(stWin.MaxRecordTime);
    if (strField == "WinViewTime")
        return Num(stWin.WinViewTime);
    if (strField == "Y1Axis")
        return Num(stWin.Y1.Lower) + ".." + Num(stWin.Y1.Top);
    if (strField == "Y2Axis")
        return Num(stWin.Y2.Lower) + ".." + Num(stWin.Y2.Top);
    if (strField == "Y2AlarmUpSwitch")
        return Num(stWin.Y2.AlarmUpSwitch);
    // A misspelt name gives a text that no row expects, so the row fails instead of passing
    // unnoticed.
    return "no such field";
}

using FieldMap = QMap<QString, QString>;

// The bytes of a literal that holds NUL characters, without its terminator.
template <int N>
QByteArray Bytes(const char (&aText)[N])
{
    // The length is passed because QByteArray would otherwise stop at the first NUL. N counts the
    // terminator, hence N - 1.
    return QByteArray(aText, N - 1);
}

// A stored hash with one of its fields replaced.
QString WithField(const QString &strStored, int nField, const QString &strValue)
{
    // A stored hash begins with a dollar, so part 0 is empty and the rest are 1 algorithm, 2
    // iterations, 3 salt and 4 digest. nField must be an index that exists.
    QStringList objParts = strStored.split('$');
    objParts[nField] = strValue;
    return objParts.join('$');
}

} // namespace

// Lets a test column carry the map. The alias is needed because the comma in QMap<QString,
// QString> would split the macro's argument in two.
Q_DECLARE_METATYPE(FieldMap)

class SysParaTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void iniValuesAreReadAndRepaired_data();
    void iniValuesAreReadAndRepaired();
    void demoProfileFollowsTheLanguage_data();
    void demoProfileFollowsTheLanguage();
    void everyKeyIsWrittenAndReadBack();
    void failedWriteIsReported_data();
    void failedWriteIsReported();
    void packedListsReadBothForms_data();
    void packedListsReadBothForms();
    void userTypeFollowsAdminPassword();
    void emptyPasswordClearsTheSetting();
    void passwordDigestMatchesIndependentPbkdf2();
    void passwordIsStoredSaltedAndVerified();
    void legacyPasswordIsMigratedToHashForm_data();
    void legacyPasswordIsMigratedToHashForm();
    void malformedStoredHashVerifiesNothing_data();
    void malformedStoredHashVerifiesNothing();
    void dataPathReadsWholeWhileReplaced();

private:
    void WriteIni(const QByteArray &objText);
    QString Dir() const { return m_pDir->path(); }

    std::unique_ptr<QTemporaryDir> m_pDir;
};

void SysParaTest::init()
{
    ResetSysPara();
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
}

void SysParaTest::cleanup()
{
    m_pDir.reset();
    ResetSysPara();
}

// The file is closed on return, so the text is on disk before a load that follows. A failed
// QVERIFY here marks the test as failed but returns from this helper only.
void SysParaTest::WriteIni(const QByteArray &objText)
{
    QFile objFile(Dir() + "/app_para.ini");
    QVERIFY(objFile.open(QIODevice::WriteOnly));
    objFile.write(objText);
}

void SysParaTest::iniValuesAreReadAndRepaired_data()
{
    QTest::addColumn<QByteArray>("objIni");
    QTest::addColumn<FieldMap>("objExpected");

    // Before a language is stored the system's is spoken (<system>), with its demo.
    QTest::newRow("no file: defaults")
        << QByteArray()
        << FieldMap{{"Language", "<system>"}, {"fontsize", "16"}, {"fontfmly", "Microsoft Yahei"},
                    {"ConfigFile", "<system demo>"}, {"DataUpdateFlag", "1"}, {"swlog", "1"},
                    {"SwitchRecvFrame", "2"}, {"ShowPages1", "0-1-2-3-4"}, {"SplitNum", "1"},
                    {"UpdateTime1", "100"}, {"UpdateTime4", "100"}, {"MaxRecordTime3", "24"},
                    {"WinViewTime2", "300"}, {"ToolBar1", "1"}, {"Y1Axis1", "0..1000"}, {"Y2Axis4", "0..100"},
                    {"HisY1", "0..1000"}, {"HisY2", "0..100"}, {"HisY1AutoRange", "1"},
                    {"HisDataSaveIntvl", "10"}, {"GetDataPath", "<dir>"}, {"GetUserType", "1"},
                    {"AdminPwd", ""}, {"MasterPwd", ""}};
    // A bad size becomes 15, while a missing one is 16, so this row cannot pass just because the
    // key was ignored. The accepted range is 10 to 30, both ends included.
    QTest::newRow("font size below range")
        << QByteArray("[syspara]\nfontsize=9\n") << FieldMap{{"fontsize", "15"}};
    QTest::newRow("font size above range")
        << QByteArray("[syspara]\nfontsize=31\n") << FieldMap{{"fontsize", "15"}};
    QTest::newRow("font size at lower bound")
        << QByteArray("[syspara]\nfontsize=10\n") << FieldMap{{"fontsize", "10"}};
    QTest::newRow("font size at upper bound")
        << QByteArray("[syspara]\nfontsize=30\n") << FieldMap{{"fontsize", "30"}};
    QTest::newRow("font family of blanks")
        << QByteArray("[syspara]\nfontfmly=\"   \"\n") << FieldMap{{"fontfmly", "Microsoft Yahei"}};
    QTest::newRow("font family trimmed")
        << QByteArray("[syspara]\nfontfmly=\" Noto Sans \"\n") << FieldMap{{"fontfmly", "Noto Sans"}};
    // The split number is moved to the nearest bound of 1 to 4, unlike the font size, which falls
    // back to a fixed value.
    QTest::newRow("split number 0")
        << QByteArray("[CShower]\nSplitNum=0\n") << FieldMap{{"SplitNum", "1"}};
    QTest::newRow("split number 9")
        << QByteArray("[CShower]\nSplitNum=9\n") << FieldMap{{"SplitNum", "4"}};
    // The bounds are 1 and 24. Panel 1 is checked too, to show that repairing one panel leaves the
    // others alone.
    QTest::newRow("record time of panel 2 at 0")
        << QByteArray("[CShower]\nMaxRecordTime2=0\n") << FieldMap{{"MaxRecordTime2", "1"}, {"MaxRecordTime1", "24"}};
    QTest::newRow("record time of panel 2 at 100")
        << QByteArray("[CShower]\nMaxRecordTime2=100\n") << FieldMap{{"MaxRecordTime2", "24"}};
    // The demo's path is filled in here although no such file exists in the folder; an empty path
    // is enough.
    QTest::newRow("English with empty profile path")
        << QByteArray("[syspara]\nLanguage=1\nConfigFile=\n")
        << FieldMap{{"Language", "1"}, {"ConfigFile", "<dir>/cfg_demo_en.kel"}};
    // The language was switched: the other language's demo gives way to this one's.
    QTest::newRow("language 7 read as the system's")
        << QByteArray("[syspara]\nLanguage=7\n") << FieldMap{{"Language", "<system>"}, {"ConfigFile", "<system demo>"}};
    QTest::newRow("language -1 read as the system's")
        << QByteArray("[syspara]\nLanguage=-1\n") << FieldMap{{"Language", "<system>"}};
    QTest::newRow("Chinese stored")
        << QByteArray("[syspara]\nLanguage=0\n") << FieldMap{{"Language", "0"}, {"ConfigFile", "<dir>/cfg_demo.kel"}};
    // Bounds not named in the file keep their defaults, so a lone lower bound of -5.5 reads back
    // as "-5.5..1000".
    QTest::newRow("values of every group")
        << QByteArray("[syspara]\nConfigFile=/p/a.kel\nRunMode=1\nHideColumn=3-7-\nfnum=12\n"
                      "[HShower]\nCShower_LY_Lower=-5.5\nCShower_RY_Top=250\nY2AlarmDnValue=2.25\n"
                      "[CShower]\nSplitNum=3\nUpdateMode3=1\nCShower_RY_Lower4=-1\nY2AlarmUpSwitch2=1\n"
                      "[HisData]\nHisDataSaveIntvl=60\nHisDataTitle=Line 1\nDataPath=/data/k\n"
                      "[AlarmData]\nAlarmDataPopUp=1\n")
        << FieldMap{{"ConfigFile", "/p/a.kel"}, {"RunMode", "1"}, {"HideColumn", "3-7-"}, {"fnum", "12"},
                    {"HisY1", "-5.5..1000"}, {"HisY2", "0..250"}, {"HisY2AlarmDnValue", "2.25"},
                    {"SplitNum", "3"}, {"UpdateMode3", "1"}, {"Y2Axis4", "-1..100"}, {"Y2AlarmUpSwitch2", "1"},
                    {"HisDataSaveIntvl", "60"}, {"HisDataTitle", "Line 1"}, {"DataPath", "/data/k"},
                    {"GetDataPath", "/data/k"}, {"AlarmDataPopUp", "1"}};
    QTest::newRow("Chinese text in UTF-8")
        << QByteArray("[HisData]\nHisDataTitle=\xe5\x8e\x86\xe5\x8f\xb2\xe6\x95\xb0\xe6\x8d\xae\n")
        << FieldMap{{"HisDataTitle", QString::fromUtf8("历史数据")}};
    // QSettings reads an unquoted comma as a separator and returns a list, so the parts have to be
    // joined again.
    QTest::newRow("unquoted comma stays one text")
        << QByteArray("[HisData]\nHisDataTitle=North,South\n") << FieldMap{{"HisDataTitle", "North,South"}};
    // A key that is present but unreadable counts as 0, not as its default: swlog=1.5 gives 0
    // although a missing swlog gives 1. Repair comes after that, so the font size becomes 15 and
    // the split number 1. Language=abc becomes 0, a valid language, unlike 7 or -1.
    QTest::newRow("garbage in every kind of key")
        << QByteArray("[syspara]\nConfigFile=abc\nDataUpdateFlag=abc\nRunMode=-1\nswlog=1.5\nfontfmly=abc\n"
                      "fontsize=abc\nLanguage=abc\nfnum=99999999999\n"
                      "[HShower]\nCShower_LY_Lower=abc\nCShower_LY_Top=1e999x\nY1AutoRange=abc\n"
                      "[CShower]\nSplitNum=abc\nUpdateTime1=abc\nMaxRecordTime1=abc\nCShower_RY_Top2=abc\n"
                      "[HisData]\nHisDataSaveIntvl=abc\n[AlarmData]\nAlarmDataPopUp=abc\n")
        << FieldMap{{"ConfigFile", "abc"}, {"DataUpdateFlag", "0"}, {"RunMode", "0"}, {"swlog", "0"},
                    {"fontfmly", "abc"}, {"fontsize", "15"}, {"Language", "0"}, {"fnum", "0"},
                    {"HisY1", "0..0"}, {"HisY1AutoRange", "0"}, {"SplitNum", "1"}, {"UpdateTime1", "0"},
                    {"MaxRecordTime1", "1"}, {"Y2Axis2", "0..0"}, {"HisDataSaveIntvl", "0"},
                    {"AlarmDataPopUp", "0"}};
    QTest::newRow("binary file: defaults")
        << Bytes("\x00\xff\xfe[\x01=\x02\n\x80\x81]]]=\n")
        << FieldMap{{"fontsize", "16"}, {"SplitNum", "1"}, {"ConfigFile", "<system demo>"}};
}

void SysParaTest::iniValuesAreReadAndRepaired()
{
    QFETCH(QByteArray, objIni);
    QFETCH(FieldMap, objExpected);
    // Tests for null rather than empty, since an empty but existing file would be a different
    // case.
    if (!objIni.isNull())
        WriteIni(objIni);
    LoadSysPara(Dir());
    for (auto it = objExpected.cbegin(); it != objExpected.cend(); ++it) {
        QString strExpected = it.value();
        // This replacement brings in a "<dir>" of its own, so "<dir>" has to be replaced last.
        strExpected.replace("<system demo>", SystemLanguage() == 0 ? "<dir>/cfg_demo.kel" : "<dir>/cfg_demo_en.kel");
        strExpected.replace("<system>", QString::number(SystemLanguage()));
        strExpected.replace("<dir>", Dir());
        // Names the field in the failure message, as one row may check many of them.
        QVERIFY2(FieldText(it.key()) == strExpected,
                 qPrintable(QString("%1 is %2, expected %3").arg(it.key(), FieldText(it.key()), strExpected)));
    }
}

void SysParaTest::demoProfileFollowsTheLanguage_data()
{
    QTest::addColumn<int>("nLanguage");
    QTest::addColumn<QString>("strStored");   // ConfigFile, "<dir>" the program's folder
    QTest::addColumn<QStringList>("lstDemos"); // the demo profiles beside the program
    QTest::addColumn<QString>("strOpened");
    const QStringList lstBoth{"cfg_demo.kel", "cfg_demo_en.kel"};
    // The language was switched: the other language's demo gives way to this one's.
    QTest::newRow("English, the Chinese demo") << 1 << "<dir>/cfg_demo.kel" << lstBoth << "<dir>/cfg_demo_en.kel";
    QTest::newRow("Chinese, the English demo") << 0 << "<dir>/cfg_demo_en.kel" << lstBoth << "<dir>/cfg_demo.kel";
    QTest::newRow("English, its own demo") << 1 << "<dir>/cfg_demo_en.kel" << lstBoth << "<dir>/cfg_demo_en.kel";
    // The stored path stays when the demo for the chosen language is not there, since switching
    // would point at a missing file.
    QTest::newRow("no demo of its own") << 1 << "<dir>/cfg_demo.kel" << QStringList{"cfg_demo.kel"}
                                        << "<dir>/cfg_demo.kel";
    // The file name alone does not make a profile the demo; it must also lie in the program's
    // folder.
    QTest::newRow("a copy elsewhere is the user's") << 1 << "/home/u/cfg_demo.kel" << lstBoth << "/home/u/cfg_demo.kel";
    QTest::newRow("a profile of the user's") << 0 << "<dir>/plant.kel" << lstBoth << "<dir>/plant.kel";
}

void SysParaTest::demoProfileFollowsTheLanguage()
{
    QFETCH(int, nLanguage);
    QFETCH(QString, strStored);
    QFETCH(QStringList, lstDemos);
    QFETCH(QString, strOpened);
    for (const QString &strDemo : lstDemos) {
        // Opening for writing creates an empty file, which will do: the choice depends on whether
        // the demo exists, not on what it holds.
        QFile objDemo(Dir() + "/" + strDemo);
        QVERIFY(objDemo.open(QIODevice::WriteOnly));
    }
    WriteIni(QString("[syspara]\nLanguage=%1\nConfigFile=%2\n").arg(nLanguage).arg(strStored).replace("<dir>", Dir()).toUtf8());
    LoadSysPara(Dir());
    QCOMPARE(g_stSysPara.ConfigFile, QString(strOpened).replace("<dir>", Dir()));
}

void SysParaTest::everyKeyIsWrittenAndReadBack()
{
    SYS_PARA_S &st = g_stSysPara;
    // Loads from the still empty folder first, which also tells the later save where to write, as
    // SaveSysPara() takes no path.
    LoadSysPara(Dir());
    // Holds a comma, a space and Chinese characters, each of which an INI file could spoil by
    // splitting or by a wrong encoding.
    st.ConfigFile = QString::fromUtf8("/p/工程, one.kel");
    st.DataUpdateFlag = 0;
    st.RunMode = 1;
    st.HideMainMenu = 1;
    st.Scaling = 1;
    st.swlog = 0;
    st.fontfmly = "Noto Sans";
    // Values like this one differ from the default (20 against 16) and lie within the accepted
    // range. A key that is not saved then shows up, and repair on loading does not change it.
    st.fontsize = 20;
    st.Language = 1;
    st.SwitchRecvFrame = 0;
    st.HideColumn = "1-4-";
    st.ShowPages1 = "0-2-";
    st.fnum = 77;
    // The order is auto range, lower, top, upper alarm switch and value, lower alarm switch and
    // value. Here the axis runs from -3.25 to 7.5 with alarms at 6 and -2.
    st.HisY1 = {0, -3.25, 7.5, 1, 6.0, 1, -2.0};
    st.HisY2 = {0, 1e-9, 1e9, 1, 0.1, 0, 0.2};
    st.SplitNum = 2;
    // Numbers that depend on n reveal panels mixed up in the file. Panel 4 (n = 3) gets an update
    // time of 203, a record time of 5 and a first axis from -3 to 13. A third has no exact decimal
    // form, so it survives only if enough digits are written.
    for (int n = 0; n < 4; ++n)
        st.CurveWin[n] = {0, 1, quint32(200 + n), quint32(2 + n), quint32(60 + n),
                          {0, -1.0 * n, 10.0 + n, 1, 5.5, 1, 0.5}, {1, -2.0, 20.0 * n, 1, 7.0, 0, 1.0 / 3}};
    st.HisDataSaveIntvl = 30;
    st.HisDataTitle.Set("Title");
    st.DataPath.Set("/data/k");
    st.AlarmDataPopUp = 1;
    for (int n = 0; n < FILE_KIND_COUNT; ++n)
        st.LastFolders[n] = QString::fromUtf8("/home/工程, %1").arg(n);
    SetAdminPassword("secret");
    // The hash is kept because it cannot be made again from the password: each call draws a new
    // salt.
    const QString strHash = st.AdminPwd;
    SetMasterPassword("master");
    const QString strMasterHash = st.MasterPwd;
    QVERIFY(SaveSysPara());

    // The file holds exactly the keys of each group.
    QSettings objFile(Dir() + "/app_para.ini", QSettings::IniFormat);
    const QStringList objAxisKeys = {"Y1AutoRange", "CShower_LY_Lower", "CShower_LY_Top", "Y1AlarmUpSwitch",
                                     "Y1AlarmUpValue", "Y1AlarmDnSwitch", "Y1AlarmDnValue", "Y2AutoRange",
                                     "CShower_RY_Lower", "CShower_RY_Top", "Y2AlarmUpSwitch", "Y2AlarmUpValue",
                                     "Y2AlarmDnSwitch", "Y2AlarmDnValue"};
    QStringList objPanelKeys = {"SplitNum"};
    // Panel keys carry their panel number at the end. With SplitNum that makes 1 + 4 * (5 + 14) =
    // 77 keys in this group.
    for (const char *pN : {"1", "2", "3", "4"}) {
        const QString strN = pN;
        for (const QString &strKey : QStringList{"ToolBar", "UpdateMode", "UpdateTime", "MaxRecordTime", "WinViewTime"}
                                         + objAxisKeys)
            objPanelKeys << strKey + strN;
    }
    const QMap<QString, QStringList> objGroups = {
        {"syspara", {"ConfigFile", "DataUpdateFlag", "RunMode", "HideMainMenu", "Scaling", "swlog", "fontfmly",
                     "fontsize", "Language", "SwitchRecvFrame", "HideColumn", "ShowPages1", "fnum"}},
        {"HShower", objAxisKeys},
        {"CShower", objPanelKeys},
        {"HisData", {"HisDataSaveIntvl", "HisDataTitle", "DataPath"}},
        {"AlarmData", {"AlarmDataPopUp"}},
        {"FileFolders", {"RegMap", "Template", "Pem", "Export"}},
        {"UserData", {"AdminPwd", "MasterPwd"}},
    };
    // Comparing the number of groups catches an extra one, which the loop over the expected groups
    // would not notice.
    QCOMPARE(objFile.childGroups().size(), objGroups.size());
    for (auto it = objGroups.cbegin(); it != objGroups.cend(); ++it) {
        objFile.beginGroup(it.key());
        QStringList objWritten = objFile.childKeys();
        QStringList objWanted = it.value();
        // Both lists are sorted because only the set of keys matters, not the order in which they
        // are listed.
        objWritten.sort();
        objWanted.sort();
        QCOMPARE(objWritten, objWanted);
        objFile.endGroup();
    }
    QCOMPARE(objFile.value("UserData/AdminPwd").toString(), strHash);
    QCOMPARE(objFile.value("UserData/MasterPwd").toString(), strMasterHash);

    // Clears the memory so that what follows can only come from the file. The reference st stays
    // usable across it.
    ResetSysPara();
    LoadSysPara(Dir());
    QCOMPARE(st.ConfigFile, QString::fromUtf8("/p/工程, one.kel"));
    for (int n = 0; n < FILE_KIND_COUNT; ++n)
        QCOMPARE(st.LastFolders[n], QString::fromUtf8("/home/工程, %1").arg(n));
    QCOMPARE(st.DataUpdateFlag.load(), 0u);
    QCOMPARE(st.RunMode, 1u);
    QCOMPARE(st.HideMainMenu, 1u);
    QCOMPARE(st.Scaling, 1u);
    QCOMPARE(st.swlog.load(), 0u);
    QCOMPARE(st.fontfmly, QString("Noto Sans"));
    QCOMPARE(st.fontsize, 20u);
    QCOMPARE(st.Language.load(), 1);
    QCOMPARE(st.SwitchRecvFrame, 0u);
    QCOMPARE(GetHideColumnList(), (QList<int>{1, 4}));
    QCOMPARE(GetShowPageList(), (QList<int>{0, 2}));
    QCOMPARE(st.fnum, 77u);
    QCOMPARE(st.HisY1.Lower, -3.25);
    QCOMPARE(st.HisY1.AlarmDnValue, -2.0);
    // QCOMPARE allows doubles a tiny relative difference, so 1e-9 must come back as itself; a zero
    // would fail.
    QCOMPARE(st.HisY2.Lower, 1e-9);
    QCOMPARE(st.HisY2.AlarmUpValue, 0.1);
    QCOMPARE(st.SplitNum, 2u);
    for (int n = 0; n < 4; ++n) {
        const CURVE_WIN_PARA_S &stWin = st.CurveWin[n];
        QCOMPARE(stWin.ToolBar, 0u);
        QCOMPARE(stWin.UpdateMode, 1u);
        QCOMPARE(stWin.UpdateTime, quint32(200 + n));
        QCOMPARE(stWin.MaxRecordTime, quint32(2 + n));
        QCOMPARE(stWin.WinViewTime, quint32(60 + n));
        QCOMPARE(stWin.Y1.AutoRange, 0u);
        QCOMPARE(stWin.Y1.Lower, -1.0 * n);
        QCOMPARE(stWin.Y1.Top, 10.0 + n);
        QCOMPARE(stWin.Y1.AlarmUpValue, 5.5);
        QCOMPARE(stWin.Y2.Top, 20.0 * n);
        QCOMPARE(stWin.Y2.AlarmDnSwitch, 0u);
        QCOMPARE(stWin.Y2.AlarmDnValue, 1.0 / 3);
    }
    QCOMPARE(st.HisDataSaveIntvl.load(), 30u);
    QCOMPARE(st.HisDataTitle.Get(), QString("Title"));
    QCOMPARE(GetDataPath(), QString("/data/k"));
    QCOMPARE(st.AlarmDataPopUp, 1u);
    QCOMPARE(st.AdminPwd, strHash);
    QVERIFY(VerifyAdminPassword("secret"));
    QCOMPARE(st.MasterPwd, strMasterHash);
    QVERIFY(VerifyMasterPassword("master"));
}

void SysParaTest::failedWriteIsReported_data()
{
    QTest::addColumn<QString>("strCase");
    QTest::newRow("writable folder") << "ok";
    QTest::newRow("file name taken by a folder") << "folder";
    QTest::newRow("folder path is a file") << "file";
    QTest::newRow("garbage file replaced") << "garbage";
}

void SysParaTest::failedWriteIsReported()
{
    QFETCH(QString, strCase);
    QString strAppDir = Dir();
    // A folder that bears the settings file's name cannot be replaced by a file.
    if (strCase == "folder")
        QVERIFY(QDir(Dir()).mkdir("app_para.ini"));
    if (strCase == "file") {
        // The program folder is itself a plain file here, so nothing can be created beneath it.
        strAppDir = Dir() + "/file";
        QFile objFile(strAppDir);
        QVERIFY(objFile.open(QIODevice::WriteOnly));
    }
    if (strCase == "garbage")
        WriteIni(Bytes("\x00\xff[[[\n=\n\x80"));
    LoadSysPara(strAppDir);
    g_stSysPara.fnum = 5;
    // Unreadable old content is no reason to fail: the save replaces it and reports success.
    QCOMPARE(SaveSysPara(), strCase == "ok" || strCase == "garbage");
    if (strCase != "garbage")
        return;
    // Success must also be true: after a fresh load the 5 has to come from the file that was
    // garbage before.
    ResetSysPara();
    LoadSysPara(strAppDir);
    QCOMPARE(g_stSysPara.fnum, 5u);
}

void SysParaTest::packedListsReadBothForms_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<QList<int>>("objList");
    QTest::newRow("trailing dash") << "3-7-" << QList<int>{3, 7};
    QTest::newRow("no trailing dash") << "3-7" << QList<int>{3, 7};
    // Empty parts and parts that are not numbers are skipped, without ending the list or adding a
    // 0.
    QTest::newRow("empty part and word") << "3--x-7" << QList<int>{3, 7};
    QTest::newRow("empty") << "" << QList<int>{};
    QTest::newRow("dash only") << "-" << QList<int>{};
    QTest::newRow("order kept") << "9-0-4-" << QList<int>{9, 0, 4};
}

void SysParaTest::packedListsReadBothForms()
{
    QFETCH(QString, strText);
    QFETCH(QList<int>, objList);
    // The same text goes into both fields, so the two readers are held to the same rules.
    g_stSysPara.HideColumn = strText;
    g_stSysPara.ShowPages1 = strText;
    QCOMPARE(GetHideColumnList(), objList);
    QCOMPARE(GetShowPageList(), objList);

    // Writing goes the other way: whatever form was read, the list is stored with a dash after
    // each number, so "3-7" becomes "3-7-". An empty list is stored as empty text, not as a lone
    // dash.
    SetHideColumnList(objList);
    SetShowPageList(objList);
    QCOMPARE(GetHideColumnList(), objList);
    QCOMPARE(g_stSysPara.ShowPages1, objList.isEmpty() ? QString() : g_stSysPara.HideColumn);
    QVERIFY(g_stSysPara.HideColumn.isEmpty() || g_stSysPara.HideColumn.endsWith('-'));
}

void SysParaTest::userTypeFollowsAdminPassword()
{
    // Without an administrator password everyone is an administrator, and the empty password is
    // the one that matches.
    QCOMPARE(GetUserType(), USER_TYPE_ADMIN);
    QVERIFY(VerifyAdminPassword(""));
    QVERIFY(!VerifyAdminPassword("x"));

    // Starts afresh, so the type found above without a password does not carry over to the case
    // with one.
    ResetSysPara();
    SetAdminPassword("pw");
    QCOMPARE(GetUserType(), USER_TYPE_NORMAL);
    // A type set explicitly wins over the one that follows from the password.
    SetUserType(USER_TYPE_ADMIN);
    QCOMPARE(GetUserType(), USER_TYPE_ADMIN);
}

void SysParaTest::emptyPasswordClearsTheSetting()
{
    LoadSysPara(Dir());
    SetAdminPassword("pw");
    SetMasterPassword("mpw");
    QVERIFY(HasMasterPassword());
    SetAdminPassword("");
    SetMasterPassword("");
    QCOMPARE(g_stSysPara.AdminPwd, QString());
    QCOMPARE(g_stSysPara.MasterPwd, QString());
    QVERIFY(!HasMasterPassword());
    // The two passwords differ here. No administrator password means that the empty one is
    // accepted, but with no master password nothing is, not even the empty one.
    QVERIFY(!VerifyMasterPassword(""));
    QVERIFY(VerifyAdminPassword(""));
    QVERIFY(SaveSysPara());

    // The next start is an administrator start.
    ResetSysPara();
    LoadSysPara(Dir());
    QCOMPARE(GetUserType(), USER_TYPE_ADMIN);
}

void SysParaTest::passwordDigestMatchesIndependentPbkdf2()
{
    // Characters outside ASCII make the digest depend on the encoding; it has to be taken over the
    // UTF-8 bytes, as the script does.
    const QString strPassword = QString::fromUtf8("pässwörd 密码");
    SetAdminPassword(strPassword);
    const QStringList objParts = g_stSysPara.AdminPwd.split('$');
    QCOMPARE(objParts.size(), 5);

    QProcess objPython;
    // With -c the extra arguments begin at sys.argv[1]: the password, the salt in Base64 and the
    // iterations. The script needs a Python 3 at this path, and the test fails without it.
    objPython.start("/usr/bin/python3",
                    {"-c",
                     "import base64, hashlib, sys\n"
                     "pw = sys.argv[1].encode('utf-8')\n"
                     "salt = base64.b64decode(sys.argv[2])\n"
                     "print(base64.b64encode(hashlib.pbkdf2_hmac('sha256', pw, salt, int(sys.argv[3]))).decode())\n",
                     strPassword, objParts[3], objParts[2]});
    QVERIFY2(objPython.waitForFinished(60000), "python3 did not finish");
    QCOMPARE(objPython.exitCode(), 0);
    // The line break that print() adds is trimmed before the comparison with the stored digest.
    QCOMPARE(QString::fromLatin1(objPython.readAllStandardOutput().trimmed()), objParts[4]);
}

void SysParaTest::passwordIsStoredSaltedAndVerified()
{
    // The stored text is the PBKDF2 form only. A password with characters
    // that Base64 never uses cannot show up in it by chance, in clear text
    // or in the older Base64 form.
    const QString strLong = "open sesame, 2 doors!";
    SetAdminPassword(strLong);
    const QString strLongForm = g_stSysPara.AdminPwd;
    // The lengths fix the sizes: 22 characters and two padding signs are a salt of 16 bytes, 43
    // and one sign are a digest of 32 bytes.
    const QRegularExpression objForm("^\\$pbkdf2-sha256\\$(\\d+)\\$[A-Za-z0-9+/]{22}==\\$[A-Za-z0-9+/]{43}=$");
    QVERIFY2(objForm.match(strLongForm).hasMatch(), qPrintable(strLongForm));
    QVERIFY(!strLongForm.contains(strLong));
    QVERIFY(!strLongForm.contains(QString::fromLatin1(strLong.toLatin1().toBase64())));
    QVERIFY(VerifyAdminPassword(strLong));

    SetAdminPassword("pw");
    const QString strFirst = g_stSysPara.AdminPwd;
    const QRegularExpressionMatch objMatch = objForm.match(strFirst);
    QVERIFY2(objMatch.hasMatch(), qPrintable(strFirst));
    // The same minimum that the malformed rows probe with 99999, so a hash made here is also
    // accepted when verified.
    QVERIFY(objMatch.captured(1).toInt() >= 100000);

    QVERIFY(VerifyAdminPassword("pw"));
    // Differs in the case of one letter only.
    QVERIFY(!VerifyAdminPassword("pW"));
    QVERIFY(!VerifyAdminPassword(""));

    // The same password again must give another text, which shows that the salt is drawn anew each
    // time.
    SetAdminPassword("pw");
    QVERIFY(g_stSysPara.AdminPwd != strFirst);
    // Counting from the empty field before the first dollar, field 3 is the salt.
    QVERIFY(g_stSysPara.AdminPwd.section('$', 3, 3) != strFirst.section('$', 3, 3));
}

void SysParaTest::legacyPasswordIsMigratedToHashForm_data()
{
    QTest::addColumn<QString>("strPassword");
    QTest::newRow("ascii") << "secret";
    // The accented letter is one byte in Latin-1 and two in UTF-8, so a migration that decodes the
    // old form as UTF-8 fails on this row.
    QTest::newRow("latin-1") << QString::fromUtf8("café");
}

void SysParaTest::legacyPasswordIsMigratedToHashForm()
{
    QFETCH(QString, strPassword);
    // The older form is plain Base64 of the Latin-1 bytes, for example c2VjcmV0 for "secret".
    // Base64 has no dollar sign, so it cannot be mistaken for the hash form.
    WriteIni("[UserData]\nAdminPwd=" + strPassword.toLatin1().toBase64() + "\n");
    LoadSysPara(Dir());
    // Loading alone already converts the value in memory; the save further down is what brings the
    // hash into the file.
    QVERIFY(g_stSysPara.AdminPwd.startsWith("$pbkdf2-sha256$"));
    QVERIFY(VerifyAdminPassword(strPassword));
    QCOMPARE(GetUserType(), USER_TYPE_NORMAL);
    QVERIFY(SaveSysPara());

    QSettings objFile(Dir() + "/app_para.ini", QSettings::IniFormat);
    QVERIFY(objFile.value("UserData/AdminPwd").toString().startsWith("$pbkdf2-sha256$"));
    // The second load starts from the hash form, so this also shows that a migrated value is not
    // converted again.
    ResetSysPara();
    LoadSysPara(Dir());
    QVERIFY(VerifyAdminPassword(strPassword));
    QVERIFY(!VerifyAdminPassword(strPassword + "x"));
}

void SysParaTest::malformedStoredHashVerifiesNothing_data()
{
    // One good hash of "pw", spoiled field by field.
    ResetSysPara();
    SetAdminPassword("pw");
    const QString strGood = g_stSysPara.AdminPwd;
    // 8 bytes, half the size of a proper salt and a quarter of a digest, yet valid Base64, so only
    // a length check can refuse it.
    const QString strShortSalt = QString::fromLatin1(QByteArray(8, 'a').toBase64());
    QTest::addColumn<QString>("strStored");
    QTest::newRow("dollar only") << "$";
    // Splits into five parts, the right number, so counting the parts is not enough.
    QTest::newRow("empty fields") << "$$$$";
    QTest::newRow("other algorithm") << WithField(strGood, 1, "pbkdf2-sha1");
    QTest::newRow("iterations not a number") << WithField(strGood, 2, "many");
    QTest::newRow("iterations zero") << WithField(strGood, 2, "0");
    QTest::newRow("iterations negative") << WithField(strGood, 2, "-600000");
    // One below the minimum of 100000.
    QTest::newRow("iterations below minimum") << WithField(strGood, 2, "99999");
    // Fits into an int, so it parses well and only an upper limit keeps it from being computed.
    QTest::newRow("iterations that would stall") << WithField(strGood, 2, "2000000000");
    QTest::newRow("iterations overflowing int") << WithField(strGood, 2, "99999999999999999999");
    QTest::newRow("salt not base64") << WithField(strGood, 3, "!!!!not-base64!!!!");
    QTest::newRow("salt too short") << WithField(strGood, 3, strShortSalt);
    QTest::newRow("digest too short") << WithField(strGood, 4, strShortSalt);
    // Drops the padding sign and two digest characters.
    QTest::newRow("digest cut") << strGood.left(strGood.size() - 3);
    QTest::newRow("extra field") << strGood + "$x";
    // Here part 0 is "x" and no longer empty, while the other four are those of the good hash.
    QTest::newRow("no leading dollar") << "x" + strGood;
}

void SysParaTest::malformedStoredHashVerifiesNothing()
{
    QFETCH(QString, strStored);
    g_stSysPara.AdminPwd = strStored;
    g_stSysPara.MasterPwd = strStored;
    QVERIFY(!VerifyAdminPassword("pw"));
    // The empty password is tried as well, because a value that cannot be read must not be treated
    // like one that is not set.
    QVERIFY(!VerifyAdminPassword(""));
    QVERIFY(!VerifyMasterPassword("pw"));
    QVERIFY(!VerifyMasterPassword(""));
    // A damaged hash still counts as a password that is set, so spoiling the file does not turn
    // the user into an administrator.
    QCOMPARE(GetUserType(), USER_TYPE_NORMAL);
}

void SysParaTest::dataPathReadsWholeWhileReplaced()
{
    LoadSysPara(Dir());
    // The two paths differ in each part and in length, 206 against 307 characters, so a mixture of
    // them equals neither.
    const QString strFirst = "/data/" + QString(200, 'a');
    const QString strSecond = "/other/" + QString(300, 'b');
    // Has to be set before the reader starts. With no path stored, GetDataPath() gives the
    // program's folder, which the reader would count as torn.
    g_stSysPara.DataPath.Set(strFirst);
    std::atomic<bool> bStop{false};
    std::atomic<int> nTorn{0};
    std::unique_ptr<QThread> pReader(QThread::create([&] {
        while (!bStop) {
            const QString strPath = GetDataPath();
            if (strPath != strFirst && strPath != strSecond)
                ++nTorn;
        }
    }));
    pReader->start();
    // Even rounds store the second path and odd ones the first, so each call really changes the
    // value.
    for (int i = 0; i < 20000; ++i)
        g_stSysPara.DataPath.Set(i % 2 ? strFirst : strSecond);
    bStop = true;
    // The reader uses this function's local variables by reference, so it must have ended before
    // they go. Only then is the count final.
    QVERIFY(pReader->wait(10000));
    QCOMPARE(nTorn.load(), 0);
}

int RunSysParaTest(int argc, char *argv[])
{
    SysParaTest objTest;
    // Gives 0 when the tests pass and another value when some fail, which the caller can use as an
    // exit code.
    return QTest::qExec(&objTest, argc, argv);
}

#include "tst_syspara.moc"
