// Where the program's files go: the layout read from the folders around the
// program file, the XDG folders of an installed program, and what follows
// from them (the system parameters' file, the data folder, the demo
// profile, the installation-folder check, the run's language), and a run
// that keeps its files in a folder of its own.

#include "app/appfiles.h"
#include "app/msgtable.h"
#include "app/syspara.h"
#include "app/utility.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The tests build folder trees in a temporary folder, have an APP_FILES_S worked out from them and
// compare its folders as one line of text. The environment is passed in as an object, so the HOME
// and XDG variables of whoever runs the tests do not affect the layout. Tests of parameters, data
// paths and language first make a layout current with SetAppFiles and then load or save the global
// g_stSysPara. Both are process-wide, so cleanup sets them back before the temporary folder goes.
const char *const DEMO_ZH = "cfg_demo.kel";
// Named by a run in language 1, the other one by a run in language 0.
const char *const DEMO_EN = "cfg_demo_en.kel";

// Makes missing parent folders and replaces a file that is already there. Without bytes the result
// is an empty file, which counts as success (0 written of 0); the result is false when the file
// cannot be opened or is written short.
bool MakeFile(const QString &strPath, const QByteArray &objBytes = QByteArray())
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile objFile(strPath);
    return objFile.open(QIODevice::WriteOnly) && objFile.write(objBytes) == objBytes.size();
}

// The folders of APP_FILES_S as one comparable text, <t> standing for the
// temporary folder.
QString Describe(const APP_FILES_S &stFiles, const QString &strRoot)
{
    // The order is fixed, and the expected texts depend on it: kind, program, share, config, data,
    // state.
    QStringList lstParts{stFiles.bInstalled ? "installed" : "portable", stFiles.strProgramDir, stFiles.strShareDir,
                         stFiles.strConfigDir, stFiles.strDataDir, stFiles.strStateDir};
    // Replaced after joining, so all five folders are shortened at once and the expected text does
    // not depend on the random folder name.
    return lstParts.join(" | ").replace(strRoot, "<t>");
}

// The portable layout in strDir as Describe writes it.
QString Portable(const QString &strDir)
{
    // In a portable layout all five folders are the same one: "<t>/build" gives "portable"
    // followed by " | <t>/build" five times.
    return "portable" + QString(" | " + strDir).repeated(5);
}

} // namespace

class AppFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layoutIsReadFromTheFoldersAroundTheProgram_data();
    void layoutIsReadFromTheFoldersAroundTheProgram();
    void installedProgramKeepsItsParametersInTheUsersFolders();
    void shippedFilesCountAsTheInstallationFolder_data();
    void shippedFilesCountAsTheInstallationFolder();
    void languageOfOneRunIsNotStored_data();
    void languageOfOneRunIsNotStored();
    void qtDialogsRememberInTheConfigFolder();
    void ownFolderTakesEveryFileTheRunWrites_data();
    void ownFolderTakesEveryFileTheRunWrites();

private:
    // Usable only between init and cleanup, as the folder object does not exist outside them.
    QString Root() const { return m_pDir->path(); }
    // An installed layout under <t>/usr with the user's folders under <t>/home.
    APP_FILES_S InstalledFiles();

    std::unique_ptr<QTemporaryDir> m_pDir;
};

void AppFilesTest::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
}

void AppFilesTest::cleanup()
{
    // The current layout may point into the temporary folder, so it is replaced before that folder
    // is deleted.
    SetAppFiles(PortableAppFiles(QCoreApplication::applicationDirPath()));
    g_stSysPara.Language = 0;
    g_stSysPara.ConfigFile.clear();
    // With an empty path GetDataPath goes back to the data folder of the current layout.
    g_stSysPara.DataPath.Set(QString());
    m_pDir.reset();
}

// A program folder named bin with a folder share/korvant beside it is what makes LocateAppFiles
// report an installed program. Only HOME is set, so the user's folders are the XDG defaults, such
// as <t>/home/.config/korvant. They are not created here.
APP_FILES_S AppFilesTest::InstalledFiles()
{
    QDir().mkpath(Root() + "/usr/bin");
    QDir().mkpath(Root() + "/usr/share/korvant");
    // Starts out empty and takes nothing over from the environment of the test process.
    QProcessEnvironment objEnv;
    objEnv.insert("HOME", Root() + "/home");
    return LocateAppFiles(Root() + "/usr/bin", objEnv);
}

void AppFilesTest::layoutIsReadFromTheFoldersAroundTheProgram_data()
{
    QTest::addColumn<QString>("strProgramDir");   // under <t>
    QTest::addColumn<QStringList>("lstFolders");  // made under <t>
    QTest::addColumn<QStringList>("lstFiles");    // made under <t>
    QTest::addColumn<QStringList>("lstEnv");      // NAME=value, <t> for the temporary folder
    QTest::addColumn<QString>("strExpected");

    const QStringList lstHome{"HOME=<t>/home"};
    // Where the user's files go when only HOME counts. Two rows share it: variables not set at
    // all, and variables set to something that is not used.
    const QString strUsrDefaults = "installed | <t>/usr/bin | <t>/usr/share/korvant | <t>/home/.config/korvant | "
                                   "<t>/home/.local/share/korvant | <t>/home/.local/state/korvant";
    // share/korvant does lie beside the program folder here, but that folder is not called bin, so
    // the layout stays portable.
    QTest::newRow("build folder") << "/build" << QStringList{"build", "share/korvant"} << QStringList{} << lstHome
                                  << Portable("<t>/build");
    QTest::newRow("bin without share") << "/opt/bin" << QStringList{"opt/bin"} << QStringList{} << lstHome
                                       << Portable("<t>/opt/bin");
    QTest::newRow("share of another program") << "/usr/bin" << QStringList{"usr/bin", "usr/share/other"}
                                               << QStringList{} << lstHome << Portable("<t>/usr/bin");
    // Only a folder counts; a plain file with the right name leaves the layout portable.
    QTest::newRow("share/korvant is a file") << "/usr/bin" << QStringList{"usr/bin"} << QStringList{"usr/share/korvant"}
                                             << lstHome << Portable("<t>/usr/bin");
    // The whole folder name has to match, not just its first letters.
    QTest::newRow("folder only named like bin") << "/usr/binary" << QStringList{"usr/binary", "usr/share/korvant"}
                                                << QStringList{} << lstHome << Portable("<t>/usr/binary");
    QTest::newRow("prefix, XDG unset") << "/usr/bin" << QStringList{"usr/bin", "usr/share/korvant"} << QStringList{}
                                       << lstHome << strUsrDefaults;
    // With the prefix <t>/home/.local the shipped files and the user's data share one folder: the
    // third and the fifth part of the text are equal.
    QTest::newRow("prefix in the home folder") << "/home/.local/bin"
                                               << QStringList{"home/.local/bin", "home/.local/share/korvant"}
                                               << QStringList{} << lstHome
                                               << "installed | <t>/home/.local/bin | <t>/home/.local/share/korvant | "
                                                  "<t>/home/.config/korvant | <t>/home/.local/share/korvant | "
                                                  "<t>/home/.local/state/korvant";
    // One variable ends in a slash; the result must still be <t>/d/korvant, with a single slash.
    QTest::newRow("prefix, XDG set") << "/usr/bin" << QStringList{"usr/bin", "usr/share/korvant"} << QStringList{}
                                     << QStringList{"HOME=<t>/home", "XDG_CONFIG_HOME=<t>/c", "XDG_DATA_HOME=<t>/d/",
                                                    "XDG_STATE_HOME=<t>/s"}
                                     << "installed | <t>/usr/bin | <t>/usr/share/korvant | <t>/c/korvant | "
                                        "<t>/d/korvant | <t>/s/korvant";
    // The XDG rules treat an empty variable as unset and have relative paths ignored, so all three
    // fall back to the defaults.
    QTest::newRow("prefix, XDG empty or relative") << "/usr/bin" << QStringList{"usr/bin", "usr/share/korvant"}
                                                   << QStringList{}
                                                   << QStringList{"HOME=<t>/home", "XDG_CONFIG_HOME=",
                                                                  "XDG_DATA_HOME=data", "XDG_STATE_HOME=./state"}
                                                   << strUsrDefaults;
}

void AppFilesTest::layoutIsReadFromTheFoldersAroundTheProgram()
{
    QFETCH(QString, strProgramDir);
    QFETCH(QStringList, lstFolders);
    QFETCH(QStringList, lstFiles);
    QFETCH(QStringList, lstEnv);
    QFETCH(QString, strExpected);
    for (const QString &strFolder : lstFolders)
        QVERIFY(QDir(Root()).mkpath(strFolder));
    for (const QString &strFile : lstFiles)
        QVERIFY(MakeFile(Root() + "/" + strFile));
    QProcessEnvironment objEnv;
    for (const QString &strPair : lstEnv) {
        // Split at the first equals sign. "XDG_CONFIG_HOME=" therefore sets the variable to an
        // empty text, which is a different case from leaving it out.
        const int nAt = strPair.indexOf('=');
        objEnv.insert(strPair.left(nAt), QString(strPair.mid(nAt + 1)).replace("<t>", Root()));
    }
    QCOMPARE(Describe(LocateAppFiles(Root() + strProgramDir, objEnv), Root()), strExpected);
}

void AppFilesTest::installedProgramKeepsItsParametersInTheUsersFolders()
{
    const APP_FILES_S stFiles = InstalledFiles();
    QVERIFY(stFiles.bInstalled);
    // Language 1 decides which demo profile is named below, and fnum tells which of the two files
    // was read: 7 from the config folder, 99 from the one beside the program.
    QVERIFY(MakeFile(stFiles.strConfigDir + "/app_para.ini", "[syspara]\nLanguage=1\nfnum=7\n"));
    // A file beside the program is not the installed program's.
    QVERIFY(MakeFile(stFiles.strProgramDir + "/app_para.ini", "[syspara]\nfnum=99\n"));
    SetAppFiles(stFiles);
    // Emptied so that the profile name checked below can only come from this load.
    g_stSysPara.ConfigFile.clear();
    LoadSysPara();
    QCOMPARE(g_stSysPara.fnum, 7u);
    QCOMPARE(g_stSysPara.ConfigFile, stFiles.strShareDir + "/" + DEMO_EN);
    // No data path is stored in the file, so both functions answer with the user's data folder;
    // once a path is set below, it wins in both.
    QCOMPARE(GetDataPath(), stFiles.strDataDir);
    QCOMPARE(GetUserFilesDir(), stFiles.strDataDir);
    g_stSysPara.DataPath.Set(Root() + "/elsewhere");
    QCOMPARE(GetDataPath(), Root() + "/elsewhere");
    QCOMPARE(GetUserFilesDir(), Root() + "/elsewhere");

    g_stSysPara.fnum = 8;
    QVERIFY(SaveSysPara());
    QSettings objIni(stFiles.strConfigDir + "/app_para.ini", QSettings::IniFormat);
    QCOMPARE(objIni.value("syspara/fnum").toString(), QString("8"));
    // Saving must not touch the file beside the program either, so its 99 has to be unchanged.
    QSettings objBeside(stFiles.strProgramDir + "/app_para.ini", QSettings::IniFormat);
    QCOMPARE(objBeside.value("syspara/fnum").toString(), QString("99"));
}

void AppFilesTest::shippedFilesCountAsTheInstallationFolder_data()
{
    QTest::addColumn<bool>("bInstalled");
    QTest::addColumn<QString>("strPath");   // <share>, <bin>, <data>, <t>
    QTest::addColumn<bool>("bInside");
    QTest::newRow("installed: demo profile") << true << "<share>/cfg_demo.kel" << true;
    QTest::newRow("installed: beside the program") << true << "<bin>/mine.kel" << true;
    // Both the folder and the file name are in capitals: the check has to ignore case.
    QTest::newRow("installed: shipped, other case") << true << "<SHARE>/CFG_DEMO.KEL" << true;
    // The user's own files lie outside the installation folder, although the program picks that
    // place itself.
    QTest::newRow("installed: user's data folder") << true << "<data>/mine.kel" << false;
    QTest::newRow("installed: elsewhere") << true << "<t>/mine.kel" << false;
    // Here the program's folder is the data folder as well, and it still counts as the
    // installation folder.
    QTest::newRow("portable: beside the program") << false << "<bin>/cfg_demo.kel" << true;
    QTest::newRow("portable: elsewhere") << false << "<t>/mine.kel" << false;
}

void AppFilesTest::shippedFilesCountAsTheInstallationFolder()
{
    QFETCH(bool, bInstalled);
    QFETCH(QString, strPath);
    QFETCH(bool, bInside);
    APP_FILES_S stFiles = InstalledFiles();
    if (!bInstalled)
        stFiles = PortableAppFiles(Root() + "/build");
    SetAppFiles(stFiles);
    // QString::replace tells upper from lower case by default, so <share> and <SHARE> are two
    // separate marks.
    strPath.replace("<share>", stFiles.strShareDir)
        .replace("<SHARE>", stFiles.strShareDir.toUpper())
        .replace("<bin>", stFiles.strProgramDir)
        .replace("<data>", stFiles.strDataDir)
        .replace("<t>", Root());
    QCOMPARE(IsPathInAppDir(strPath), bInside);
}

void AppFilesTest::languageOfOneRunIsNotStored_data()
{
    QTest::addColumn<QString>("strStored");    // in app_para.ini, empty: no key
    QTest::addColumn<int>("nRunLanguage");     // -1: none given
    QTest::addColumn<int>("nPicked");          // picked during the run, -1: none
    QTest::addColumn<int>("nInRun");           // the language of the run
    QTest::addColumn<QString>("strDemo");      // the demo profile the run names
    QTest::addColumn<QString>("strWritten");
    QTest::newRow("no run language") << "1" << -1 << -1 << 1 << DEMO_EN << "1";
    // The rule in numbers: 0 is stored and the run is given 1; the run uses 1, but saving writes
    // the 0 back.
    QTest::newRow("run language kept out") << "0" << 1 << -1 << 1 << DEMO_EN << "0";
    // Nothing stored, or nothing usable: the system's language is kept.
    const QString strSystem = QString::number(SystemLanguage());
    QTest::newRow("run language, first start") << "" << 1 << -1 << 1 << DEMO_EN << strSystem;
    QTest::newRow("same as stored") << "1" << 1 << -1 << 1 << DEMO_EN << "1";
    // Stored 1 and run 1, then 0 is picked. The load still gave 1, which is why the run's language
    // and demo profile stay at 1 while 0 is written.
    QTest::newRow("picked during the run wins") << "1" << 1 << 0 << 1 << DEMO_EN << "0";
    QTest::newRow("stored out of range") << "7" << 1 << -1 << 1 << DEMO_EN << strSystem;
    QTest::newRow("no run language, Chinese") << "0" << -1 << -1 << 0 << DEMO_ZH << "0";
}

void AppFilesTest::languageOfOneRunIsNotStored()
{
    QFETCH(QString, strStored);
    QFETCH(int, nRunLanguage);
    QFETCH(int, nPicked);
    QFETCH(int, nInRun);
    QFETCH(QString, strDemo);
    QFETCH(QString, strWritten);
    const APP_FILES_S stFiles = InstalledFiles();
    const QString strIni = stFiles.strConfigDir + "/app_para.ini";
    // An empty text gives a file without the key, which stands for a first start.
    const QByteArray objStored = strStored.isEmpty() ? QByteArray() : "[syspara]\nLanguage=" + strStored.toLatin1() + "\n";
    QVERIFY(MakeFile(strIni, objStored));
    SetAppFiles(stFiles);
    g_stSysPara.ConfigFile.clear();
    LoadSysPara(nRunLanguage);
    // Checked before the pick below changes the value, so this is the language the load chose.
    QCOMPARE(int(g_stSysPara.Language), nInRun);
    QCOMPARE(g_stSysPara.ConfigFile, stFiles.strShareDir + "/" + strDemo);
    // Changes the global value after loading. Saving has to tell this from a language that was
    // only given for the run.
    if (nPicked >= 0)
        g_stSysPara.Language = nPicked;
    QVERIFY(SaveSysPara());
    QSettings objIni(strIni, QSettings::IniFormat);
    QCOMPARE(objIni.value("syspara/Language").toString(), strWritten);
}

void AppFilesTest::qtDialogsRememberInTheConfigFolder()
{
    const APP_FILES_S stFiles = InstalledFiles();
    SetAppFiles(stFiles);
    // Comes after SetAppFiles, whose config folder it uses, and before the QSettings object below,
    // since Qt applies a changed settings path only to objects made afterwards.
    KeepQtSettingsInConfigDir();
    // As Qt's file and colour dialogs open their settings.
    QSettings objQt(QSettings::UserScope, QStringLiteral("QtProject"));
    QCOMPARE(objQt.fileName(), stFiles.strConfigDir + "/QtProject.conf");
    objQt.setValue("FileDialog/lastVisited", Root());
    // Writes the file now; QSettings would otherwise put it off until the event loop runs or the
    // object is destroyed.
    objQt.sync();
    QVERIFY(QFileInfo(stFiles.strConfigDir + "/QtProject.conf").isFile());
}

void AppFilesTest::ownFolderTakesEveryFileTheRunWrites_data()
{
    QTest::addColumn<bool>("bInstalled");
    QTest::addColumn<QString>("strDir");      // as given; <t> for the temporary folder
    QTest::addColumn<QString>("strExpected");
    // Config, data and state move to the given folder, while program and share stay where they
    // were installed. The blank in the name has to survive.
    QTest::newRow("installed") << true << "<t>/sim/line 1"
                               << "installed | <t>/usr/bin | <t>/usr/share/korvant | <t>/sim/line 1 | <t>/sim/line 1 | "
                                  "<t>/sim/line 1";
    // A service's working folder may change between restarts: the folder
    // is fixed at start.
    QTest::newRow("relative, from the working folder") << true << "sim/../line2/"
                               << "installed | <t>/usr/bin | <t>/usr/share/korvant | <t>/line2 | <t>/line2 | <t>/line2";
    // The kind stays portable: only the three folders written to are moved away from <t>/build.
    QTest::newRow("portable") << false << "<t>/sim"
                              << "portable | <t>/build | <t>/build | <t>/sim | <t>/sim | <t>/sim";
}

void AppFilesTest::ownFolderTakesEveryFileTheRunWrites()
{
    QFETCH(bool, bInstalled);
    QFETCH(QString, strDir);
    QFETCH(QString, strExpected);
    const APP_FILES_S stFiles = bInstalled ? InstalledFiles() : PortableAppFiles(Root() + "/build");
    const QString strWorkDir = QDir::currentPath();
    // Relative folders are resolved against the working folder, so it is set to the temporary
    // folder: "sim/../line2/" becomes <t>/line2, without the detour and the slash at the end.
    QVERIFY(QDir::setCurrent(Root()));
    const APP_FILES_S stOwn = OwnFolderAppFiles(stFiles, strDir.replace("<t>", Root()));
    // Set back before the comparison. A failing comparison leaves the function at once and would
    // otherwise keep the process in a folder that cleanup deletes; it also shows that the result
    // no longer depends on the working folder.
    QVERIFY(QDir::setCurrent(strWorkDir));
    QCOMPARE(Describe(stOwn, Root()), strExpected);
}

// Needs no display, yet provides the application object whose folder cleanup asks for.
QTEST_GUILESS_MAIN(AppFilesTest)
#include "tst_appfiles.moc"
