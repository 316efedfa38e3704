// The Debian package as a user gets it: unpacked into a root of its own, its
// name, version and dependencies, its files, its desktop entry and AppStream
// file with their validators, its hardened binaries, its profile file type,
// and the program it holds run headless with HOME and the XDG folders in a
// temporary folder: it opens the demo profile from its shipped files,
// answers mbpoll, ends on SIGTERM with 0, writes only into the user's
// folders and finds its system parameters again. The simulator service's
// unit passes systemd's check for each kind of instance name, and what it
// runs answers mbpoll from its own folder with the profile the name names
// and ends on SIGTERM with 0. The package's own tests (debian/tests) pass
// against the unpacked root, as autopkgtest runs them on an installed one.

#include "app/appversion.h"
#include "support/buildtree.h"
#include "support/peerprocess.h"
#include "support/programdir.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <utility>

namespace {

constexpr int WAIT_MS = 30000;
const char *const APP_ID = "org.korvant.korvant";
const char *const PROFILE_TYPE_ICON = "application-x-korvant-profile";
// The demo profile's slave: unit 1, the text "Korvant!" in holding registers 14 to 17.
const QStringList DEMO_TAG_WORDS{"0x4B6F", "0x7276", "0x616E", "0x7421"};

struct RUN_S
{
    int nExitCode = -1;
    QString strOutput;
};

RUN_S Run(const QString &strProgram, const QStringList &lstArgs,
          const QProcessEnvironment &objEnv = QProcessEnvironment::systemEnvironment(), int nWaitMs = WAIT_MS)
{
    QProcess objProc;
    objProc.setProcessChannelMode(QProcess::MergedChannels);
    objProc.setProcessEnvironment(objEnv);
    objProc.start(strProgram, lstArgs);
    RUN_S stRun;
    if (!objProc.waitForFinished(nWaitMs)) {
        objProc.kill();
        objProc.waitForFinished();
        stRun.strOutput = "did not end: " + strProgram;
        return stRun;
    }
    stRun.nExitCode = objProc.exitStatus() == QProcess::NormalExit ? objProc.exitCode() : -1;
    stRun.strOutput = QString::fromUtf8(objProc.readAll());
    return stRun;
}

// Every entry under the folder with its size, time and permissions.
QStringList Snapshot(const QString &strDir)
{
    QStringList lstEntries;
    QDirIterator it(strDir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo objInfo(it.next());
        lstEntries << QString("%1 %2 %3 %4").arg(objInfo.filePath().mid(strDir.size()))
                          .arg(objInfo.isDir() ? 0 : objInfo.size())
                          .arg(objInfo.lastModified().toMSecsSinceEpoch())
                          .arg(int(objInfo.permissions()), 0, 16);
    }
    lstEntries.sort();
    return lstEntries;
}

// Each dependency with its alternatives, versions left out: "a | b".
QStringList DependencyGroups(const QString &strDepends)
{
    QStringList lstGroups;
    for (const QString &strAlternatives : strDepends.split(',', Qt::SkipEmptyParts)) {
        QStringList lstNames;
        for (const QString &strOne : strAlternatives.split('|'))
            lstNames << strOne.trimmed().section(' ', 0, 0).section(':', 0, 0);
        lstGroups << lstNames.join(" | ");
    }
    return lstGroups;
}

// The environment a user's session or service manager gives a program: none
// of the test's display or platform, a HOME, and the XDG folders named
// (NAME=value); the others unset.
QProcessEnvironment UserEnvironment(const QString &strHome, const QStringList &lstXdg)
{
    QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
    for (const char *szName : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                               "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        objEnv.remove(szName);
    objEnv.insert("HOME", strHome);
    // A user whose system speaks Chinese: the language a first start takes.
    objEnv.remove("LC_ALL");
    objEnv.remove("LC_MESSAGES");
    objEnv.insert("LANG", "zh_CN.UTF-8");
    for (const QString &strPair : lstXdg)
        objEnv.insert(strPair.section('=', 0, 0), strPair.section('=', 1));
    return objEnv;
}

} // namespace

class PackageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void packageIsNamedAndVersionedFromTheProject();
    void dependenciesComeFromTheProgramAndItsRuntime_data();
    void dependenciesComeFromTheProgramAndItsRuntime();
    void installedFilesAreInPlace_data();
    void installedFilesAreInPlace();
    void desktopFilesPassTheirValidators_data();
    void desktopFilesPassTheirValidators();
    void desktopEntryStartsThePackagedProgram();
    void profilesAreKnownByTheirFileType();
    void binariesAreHardened_data();
    void binariesAreHardened();
    void packagedProgramRunsAndWritesOnlyIntoTheUsersFolders();
    void simulatorServiceRunsTheProfileItsInstanceNames_data();
    void simulatorServiceRunsTheProfileItsInstanceNames();
    void packageTestsPassOnTheUnpackedRoot_data();
    void packageTestsPassOnTheUnpackedRoot();

private:
    QString Root(const QString &strPath = QString()) const { return m_objRoot.path() + strPath; }
    QString Field(const QString &strName);
    // Starts the packaged program as the desktop entry does, with the XDG
    // folders under the test's home; true once its log says it is up.
    bool StartProgram(PeerProcess &objProgram, const QStringList &lstArgs);
    // Starts a command with the environment; true once the log in
    // strLogDir/log_file says the program is up.
    static bool StartUntilUp(PeerProcess &objProgram, const QStringList &lstCommand, const QProcessEnvironment &objEnv,
                             const QString &strLogDir);
    static bool StopProgram(PeerProcess &objProgram);
    QString LogText() const { return ProgramLogText(m_strHome + "/state/korvant"); }
    // A copy of the English demo whose slave alone listens on nPort (its
    // master is sent to another free port); with bWithFlow its flow file is
    // copied beside it, else the copy names none.
    bool WriteDemoCopy(const QString &strPath, quint16 nPort, bool bWithFlow = false);
    static QStringList ReadTag(quint16 nPort);
    // The installed simulator unit's text.
    QString UnitText();
    // The command the unit's ExecStart runs for the unit (its instance as
    // systemctl names it), split and its specifiers filled in as a user's
    // service manager does.
    QStringList UnitCommand(const QString &strUnit, const QString &strHome);

    QString m_strDeb;
    QTemporaryDir m_objRoot;
    QTemporaryDir m_objUser;
    QString m_strHome;
};

void PackageTest::initTestCase()
{
    const QDir objDir(buildtree::BuiltFile("package"));
    const QStringList lstDebs = objDir.entryList({"korvant_*.deb"}, QDir::Files);
    QVERIFY2(lstDebs.size() == 1, qPrintable("one korvant_*.deb expected in " + objDir.path()
                                                 + " (scripts/package makes it): " + lstDebs.join(' ')));
    m_strDeb = objDir.filePath(lstDebs.first());
    QVERIFY(m_objRoot.isValid() && m_objUser.isValid());
    const RUN_S stUnpack = Run("dpkg-deb", {"-x", m_strDeb, Root()});
    QVERIFY2(stUnpack.nExitCode == 0, qPrintable(stUnpack.strOutput));
    m_strHome = m_objUser.path();
}

QString PackageTest::Field(const QString &strName)
{
    return Run("dpkg-deb", {"-f", m_strDeb, strName}).strOutput.trimmed();
}

void PackageTest::packageIsNamedAndVersionedFromTheProject()
{
    const QString strArch = Run("dpkg", {"--print-architecture"}).strOutput.trimmed();
    QCOMPARE(QFileInfo(m_strDeb).fileName(), QString("korvant_%1_%2.deb").arg(KORVANT_VERSION, strArch));
    QCOMPARE(Field("Package"), QString("korvant"));
    QCOMPARE(Field("Version"), QString(KORVANT_VERSION));
    QCOMPARE(Field("Architecture"), strArch);
    // The icon font compiled in is named, for its licence.
    QVERIFY2(Field("Built-Using").startsWith("fonts-font-awesome (= "), qPrintable(Field("Built-Using")));
    // debhelper keeps the debugging information in a package of its own.
    const QString strDbgsym = QFileInfo(m_strDeb).dir().filePath(
        QString("korvant-dbgsym_%1_%2.deb").arg(KORVANT_VERSION, strArch));
    QVERIFY2(QFileInfo(strDbgsym).isFile(), qPrintable(strDbgsym));

    const RUN_S stVersion = Run(Root("/usr/bin/korvant"), {"--version", "--lang", "en"},
                                UserEnvironment(m_strHome + "/home", {}));
    QCOMPARE(stVersion.nExitCode, 0);
    const QStringList lstLines = stVersion.strOutput.split('\n');
    QCOMPARE(lstLines.value(0), QString("korvant " KORVANT_VERSION));
    QCOMPARE(lstLines.value(2),
             QString("License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>."));
}

void PackageTest::dependenciesComeFromTheProgramAndItsRuntime_data()
{
    QTest::addColumn<QString>("strPackage");
    // Found in the programs by dpkg-shlibdeps.
    QTest::newRow("C library") << "libc6";
    QTest::newRow("Qt widgets") << "libqt5widgets5";
    QTest::newRow("Qt serial ports") << "libqt5serialport5";
    QTest::newRow("Qt multimedia") << "libqt5multimedia5";
    QTest::newRow("MQTT client") << "libmosquitto1";
    QTest::newRow("Lua, for the script host") << "liblua5.4-0";
    // Loaded or shown at run time, unseen by dpkg-shlibdeps.
    QTest::newRow("Qt's SQLite driver") << "libqt5sql5-sqlite";
    QTest::newRow("SVG icons") << "libqt5svg5";
    QTest::newRow("Qt's Chinese texts") << "qttranslations5-l10n";
    // Either CJK font: a desktop that has Noto keeps it alone.
    QTest::newRow("Chinese font") << "fonts-noto-cjk | fonts-wqy-microhei";
    QTest::newRow("Latin fonts") << "fonts-liberation";
}

void PackageTest::dependenciesComeFromTheProgramAndItsRuntime()
{
    QFETCH(QString, strPackage);
    const QString strDepends = Field("Depends");
    QVERIFY2(DependencyGroups(strDepends).contains(strPackage), qPrintable(strDepends));
}

void PackageTest::installedFilesAreInPlace_data()
{
    QTest::addColumn<QString>("strPath");
    QTest::addColumn<int>("nIconSize");   // a PNG of this size, 0 for other files
    QTest::newRow("program") << "/usr/bin/korvant" << 0;
    QTest::newRow("script host") << "/usr/libexec/korvant/korvant-luahost" << 0;
    QTest::newRow("Chinese demo profile") << "/usr/share/korvant/cfg_demo.kel" << 0;
    QTest::newRow("English demo profile") << "/usr/share/korvant/cfg_demo_en.kel" << 0;
    QTest::newRow("flow editor styles") << "/usr/share/korvant/ctrl_style" << 0;
    QTest::newRow("alarm sound") << "/usr/share/korvant/sound/alam_major.wav" << 0;
    QTest::newRow("desktop entry") << QString("/usr/share/applications/%1.desktop").arg(APP_ID) << 0;
    QTest::newRow("profile file type") << QString("/usr/share/mime/packages/%1.xml").arg(APP_ID) << 0;
    QTest::newRow("AppStream file") << QString("/usr/share/metainfo/%1.metainfo.xml").arg(APP_ID) << 0;
    QTest::newRow("manual page") << "/usr/share/man/man1/korvant.1.gz" << 0;
    QTest::newRow("copyright") << "/usr/share/doc/korvant/copyright" << 0;
    QTest::newRow("changelog") << "/usr/share/doc/korvant/changelog.gz" << 0;
    QTest::newRow("README") << "/usr/share/doc/korvant/README.md.gz" << 0;
    QTest::newRow("simulator service") << "/usr/lib/systemd/user/korvant-simulator@.service" << 0;
    const QString strIcons = QString("/usr/share/icons/hicolor/%1/%2/%3.%4");
    for (const auto &[szContext, szName] : {std::pair{"apps", APP_ID}, std::pair{"mimetypes", PROFILE_TYPE_ICON}}) {
        QTest::addRow("%s scalable icon", szName) << strIcons.arg("scalable", szContext, szName, "svg") << 0;
        for (int nSize : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%s %d px icon", szName, nSize)
                << strIcons.arg(QString("%1x%1").arg(nSize), szContext, szName, "png") << nSize;
    }
}

void PackageTest::installedFilesAreInPlace()
{
    QFETCH(QString, strPath);
    QFETCH(int, nIconSize);
    const QFileInfo objInfo(Root(strPath));
    QVERIFY2(objInfo.isFile() && objInfo.size() > 0, qPrintable(strPath));
    if (nIconSize > 0)
        QCOMPARE(QImage(objInfo.filePath()).size(), QSize(nIconSize, nIconSize));
}

void PackageTest::desktopFilesPassTheirValidators_data()
{
    QTest::addColumn<QString>("strTool");
    QTest::addColumn<QStringList>("lstArgs");   // <root> for the unpacked root
    QTest::newRow("desktop entry") << "desktop-file-validate"
                                   << QStringList{QString("<root>/usr/share/applications/%1.desktop").arg(APP_ID)};
    QTest::newRow("AppStream file") << "appstreamcli"
                                    << QStringList{"validate", "--pedantic", "--no-net", "--explain",
                                                   QString("<root>/usr/share/metainfo/%1.metainfo.xml").arg(APP_ID)};
}

void PackageTest::desktopFilesPassTheirValidators()
{
    QFETCH(QString, strTool);
    QFETCH(QStringList, lstArgs);
    for (QString &strArg : lstArgs)
        strArg.replace("<root>", Root());
    const RUN_S stRun = Run(strTool, lstArgs);
    QVERIFY2(stRun.nExitCode == 0, qPrintable(stRun.strOutput));
    // Warnings, hints and pedantic notes would pass the exit code; none is expected either.
    const QRegularExpression objComplaint("^(W|E|I|P|warning|error)[:\\s]|pedantic:",
                                          QRegularExpression::MultilineOption
                                              | QRegularExpression::CaseInsensitiveOption);
    QVERIFY2(!stRun.strOutput.contains(objComplaint), qPrintable(stRun.strOutput));
}

void PackageTest::desktopEntryStartsThePackagedProgram()
{
    // Keys and values as the desktop reads them (";" is no comment there).
    QFile objFile(Root(QString("/usr/share/applications/%1.desktop").arg(APP_ID)));
    QVERIFY(objFile.open(QIODevice::ReadOnly | QIODevice::Text));
    QHash<QString, QString> mapEntry;
    for (const QString &strLine : QString::fromUtf8(objFile.readAll()).split('\n')) {
        const int nAt = strLine.indexOf('=');
        if (nAt > 0)
            mapEntry.insert(strLine.left(nAt), strLine.mid(nAt + 1));
    }
    QCOMPARE(mapEntry.value("Exec"), QString("korvant %f"));
    QVERIFY(QFileInfo(Root("/usr/bin/korvant")).isExecutable());
    QCOMPARE(mapEntry.value("Icon"), QString(APP_ID));
    QCOMPARE(mapEntry.value("MimeType"), QString("application/x-korvant-profile;"));
    QCOMPARE(mapEntry.value("Categories"), QString("Development;Engineering;"));
    // Both languages name and describe it.
    for (const char *szKey : {"Name", "Comment", "Name[zh_CN]", "Comment[zh_CN]"})
        QVERIFY2(!mapEntry.value(szKey).isEmpty(), szKey);
}

void PackageTest::profilesAreKnownByTheirFileType()
{
    // The MIME database built from the package's type, as the system's
    // trigger builds it, in a folder of this test.
    const QString strShare = m_objUser.path() + "/mime-share";
    QVERIFY(QDir().mkpath(strShare + "/mime/packages"));
    QVERIFY(QFile::copy(Root(QString("/usr/share/mime/packages/%1.xml").arg(APP_ID)),
                        strShare + QString("/mime/packages/%1.xml").arg(APP_ID)));
    const RUN_S stUpdate = Run("update-mime-database", {strShare + "/mime"});
    QVERIFY2(stUpdate.nExitCode == 0, qPrintable(stUpdate.strOutput));
    qputenv("XDG_DATA_DIRS", (strShare + ":/usr/share").toLocal8Bit());
    const QMimeDatabase objDb;
    const QMimeType objType = objDb.mimeTypeForFile(Root("/usr/share/korvant/cfg_demo_en.kel"));
    QCOMPARE(objType.name(), QString("application/x-korvant-profile"));
    QVERIFY(objType.inherits("application/xml"));
    QCOMPARE(objDb.mimeTypeForFile("/elsewhere/line 1.kel", QMimeDatabase::MatchExtension).name(),
             QString("application/x-korvant-profile"));
    // A file manager draws the type with the package's icon.
    QCOMPARE(objType.iconName(), QString(PROFILE_TYPE_ICON));
}

void PackageTest::binariesAreHardened_data()
{
    QTest::addColumn<QString>("strPath");
    QTest::newRow("korvant") << "/usr/bin/korvant";
    QTest::newRow("korvant-luahost") << "/usr/libexec/korvant/korvant-luahost";
}

void PackageTest::binariesAreHardened()
{
    QFETCH(QString, strPath);
    if (QStandardPaths::findExecutable("hardening-check").isEmpty())
        QSKIP("hardening-check is not installed (devscripts, see scripts/packages.txt)");
    // PIE, the stack protector, _FORTIFY_SOURCE, RELRO and BIND_NOW. Control
    // flow protection is left out: Debian 12's C start files carry no
    // IBT/SHSTK mark, so no program linked there can have it.
    const RUN_S stRun = Run("hardening-check", {"--nocfprotection", Root(strPath)});
    QVERIFY2(stRun.nExitCode == 0, qPrintable(stRun.strOutput));
    for (const char *szFeature : {"Position Independent Executable: yes", "Stack protected: yes",
                                  "Fortify Source functions: yes", "Read-only relocations: yes",
                                  "Immediate binding: yes"})
        QVERIFY2(stRun.strOutput.contains(szFeature), qPrintable(stRun.strOutput));
}

bool PackageTest::StartProgram(PeerProcess &objProgram, const QStringList &lstArgs)
{
    objProgram.process().setWorkingDirectory(m_strHome + "/work");
    const QProcessEnvironment objEnv =
        UserEnvironment(m_strHome + "/home", {"XDG_CONFIG_HOME=" + m_strHome + "/config",
                                              "XDG_DATA_HOME=" + m_strHome + "/data",
                                              "XDG_STATE_HOME=" + m_strHome + "/state",
                                              "XDG_CACHE_HOME=" + m_strHome + "/cache"});
    // Headless by the option alone: no display, no platform from outside.
    return StartUntilUp(objProgram, QStringList{Root("/usr/bin/korvant"), "--headless"} + lstArgs, objEnv,
                        m_strHome + "/state/korvant");
}

bool PackageTest::StartUntilUp(PeerProcess &objProgram, const QStringList &lstCommand,
                               const QProcessEnvironment &objEnv, const QString &strLogDir)
{
    objProgram.process().setProcessEnvironment(objEnv);
    const int nBefore = ProgramLogText(strLogDir).size();
    if (!objProgram.start(lstCommand.first(), lstCommand.mid(1),
                          [&] { return ProgramLogText(strLogDir).mid(nBefore).contains("::Startup Finished\n"); },
                          WAIT_MS)) {
        qWarning("%s\n%s", qPrintable(objProgram.lastError()), objProgram.output().constData());
        return false;
    }
    return true;
}

bool PackageTest::StopProgram(PeerProcess &objProgram)
{
    ::kill(pid_t(objProgram.process().processId()), SIGTERM);
    if (!objProgram.waitForEnd(WAIT_MS))
        return false;
    return objProgram.process().exitStatus() == QProcess::NormalExit && objProgram.process().exitCode() == 0;
}

bool PackageTest::WriteDemoCopy(const QString &strPath, quint16 nPort, bool bWithFlow)
{
    QFile objDemo(Root("/usr/share/korvant/cfg_demo_en.kel"));
    if (!objDemo.open(QIODevice::ReadOnly))
        return false;
    QByteArray objXml = objDemo.readAll();
    if (!MoveDemoSlaveTo(objXml, nPort))
        return false;
    QDir().mkpath(QFileInfo(strPath).path());
    const int nPath = objXml.indexOf("fwpath=\"");
    if (nPath < 0)
        return false;
    if (bWithFlow) {
        // The demo names its flow by its file name: beside the copy, it is found.
        const QString strFlow = QFileInfo(strPath).dir().filePath("cfg_demo_en.klcc");
        if (!objXml.contains("fwpath=\"cfg_demo_en.klcc\"")
            || !(QFile::exists(strFlow) || QFile::copy(Root("/usr/share/korvant/cfg_demo_en.klcc"), strFlow)))
            return false;
    } else {
        objXml.replace(nPath, objXml.indexOf('"', nPath + 8) - nPath + 1, "fwpath=\"\"");
    }
    QFile objCopy(strPath);
    return objCopy.open(QIODevice::WriteOnly) && objCopy.write(objXml) == objXml.size();
}

QString PackageTest::UnitText()
{
    QFile objUnit(Root("/usr/lib/systemd/user/korvant-simulator@.service"));
    return objUnit.open(QIODevice::ReadOnly) ? QString::fromUtf8(objUnit.readAll()) : QString();
}

QStringList PackageTest::UnitCommand(const QString &strUnit, const QString &strHome)
{
    const QRegularExpressionMatch objExec =
        QRegularExpression("^ExecStart=(.*)$", QRegularExpression::MultilineOption).match(UnitText());
    if (!objExec.hasMatch())
        return {};
    // The line is split first, then each word's specifiers are filled in:
    // %h the home folder, %i the instance as the unit's name has it (the
    // escapes of a name systemctl had to escape stay as they are), %I the
    // instance unescaped.
    const QString strInstance = strUnit.section('@', 1).section('.', 0, -2);
    const QString strUnescaped = Run("systemd-escape", {"--unescape", strInstance}).strOutput.trimmed();
    QStringList lstCommand = QProcess::splitCommand(objExec.captured(1));
    for (QString &strWord : lstCommand)
        strWord.replace("%h", strHome).replace("%i", strInstance).replace("%I", strUnescaped);
    return lstCommand;
}

QStringList PackageTest::ReadTag(quint16 nPort)
{
    const RUN_S stRead = Run("mbpoll", {"-m", "tcp", "-a", "1", "-t", "4:hex", "-r", "15", "-c", "4", "-1", "-o", "2",
                                        "-p", QString::number(nPort), "127.0.0.1"});
    QStringList lstWords;
    const QRegularExpression objLine("^\\[\\d+\\]:\\s+(0x[0-9A-F]{4})", QRegularExpression::MultilineOption);
    for (auto it = objLine.globalMatch(stRead.strOutput); it.hasNext();)
        lstWords << it.next().captured(1);
    if (lstWords != DEMO_TAG_WORDS)
        qWarning("mbpoll: %s", qPrintable(stRead.strOutput));
    return lstWords;
}

void PackageTest::packagedProgramRunsAndWritesOnlyIntoTheUsersFolders()
{
    for (const char *szDir : {"/home", "/work"})
        QVERIFY(QDir().mkpath(m_strHome + szDir));
    const QStringList lstRootBefore = Snapshot(Root());
    const QString strShare = Root("/usr/share/korvant");
    const QString strIni = m_strHome + "/config/korvant/app_para.ini";

    // First start: no parameters yet, so the demo profile of the shipped files.
    {
        PeerProcess objProgram;
        QVERIFY(StartProgram(objProgram, {}));
        QVERIFY2(LogText().contains("::Import Profile: " + strShare + "/cfg_demo.kel\n"), qPrintable(LogText()));
        QVERIFY(StopProgram(objProgram));
    }
    QVERIFY(QFileInfo(m_strHome + "/data/korvant/db_file").isDir());
    QCOMPARE(QSettings(strIni, QSettings::IniFormat).value("syspara/ConfigFile").toString(),
             strShare + "/cfg_demo.kel");

    // Second start, as the desktop entry starts it: the user's own copy of
    // the English demo, in English for this run only. Its slave serves one
    // client at a time: on a free port of its own, with the demo's master
    // sent elsewhere, it is mbpoll's.
    const quint16 nPort = peers::FreeTcpPort();
    const QString strProfile = m_strHome + "/home/plant.kel";
    QVERIFY(WriteDemoCopy(strProfile, nPort));
    {
        PeerProcess objProgram;
        QVERIFY(StartProgram(objProgram, {"--lang", "en", strProfile}));
        QVERIFY(peers::WaitForTcpPort(nPort, WAIT_MS));
        QCOMPARE(ReadTag(nPort), DEMO_TAG_WORDS);
        QVERIFY(StopProgram(objProgram));
    }
    {
        QSettings objIni(strIni, QSettings::IniFormat);
        QCOMPARE(objIni.value("syspara/ConfigFile").toString(), strProfile);
        QCOMPARE(objIni.value("syspara/Language").toString(), QString("0"));
    }

    // Third start, nothing given: the parameters of the last run bring the
    // user's profile back.
    {
        PeerProcess objProgram;
        const int nLogBefore = LogText().size();
        QVERIFY(StartProgram(objProgram, {}));
        QVERIFY(LogText().mid(nLogBefore).contains("::Import Profile: " + strProfile + "\n"));
        QVERIFY(peers::WaitForTcpPort(nPort, WAIT_MS));
        QCOMPARE(ReadTag(nPort), DEMO_TAG_WORDS);
        QVERIFY(StopProgram(objProgram));
    }

    // Nothing written under the prefix, in the working folder or in HOME
    // itself (the XDG folders stand elsewhere).
    QCOMPARE(Snapshot(Root()), lstRootBefore);
    const QDir::Filters enAll = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    QCOMPARE(QDir(m_strHome + "/work").entryList(enAll), QStringList{});
    QCOMPARE(QDir(m_strHome + "/home").entryList(enAll), QStringList{"plant.kel"});
    QVERIFY(LogText().contains("::Startup Finished\n"));
}

// The instance name is the profile's file name as typed. One that needs
// systemd's escapes (a letter outside ASCII) reaches the program escaped:
// no such profile, exit code 2, which the unit does not restart on.
void PackageTest::simulatorServiceRunsTheProfileItsInstanceNames_data()
{
    QTest::addColumn<QString>("strName");   // as the user types it after "@"
    QTest::addColumn<bool>("bRuns");
    QTest::newRow("line1") << "line1" << true;
    QTest::newRow("with a dash") << "line-1" << true;
    QTest::newRow("with an underscore") << "plant_2" << true;
    QTest::newRow("outside ASCII") << QString::fromUtf8("Pr\u00fcfstand") << false;
}

void PackageTest::simulatorServiceRunsTheProfileItsInstanceNames()
{
    QFETCH(QString, strName);
    QFETCH(bool, bRuns);
    for (const char *szTool : {"systemd-analyze", "systemd-escape"}) {
        if (QStandardPaths::findExecutable(szTool).isEmpty())
            QSKIP(qPrintable(QString("%1 is not installed (systemd, see scripts/packages.txt)").arg(szTool)));
    }
    // The unit as systemctl names it from what the user typed.
    const QString strUnit =
        Run("systemd-escape", {"--mangle", "korvant-simulator@" + strName + ".service"}).strOutput.trimmed();
    QVERIFY2(strUnit.startsWith("korvant-simulator@"), qPrintable(strUnit));

    // systemd's check of that instance: the unit as installed, its program
    // the unpacked one (the check wants it executable), its manual page
    // found in the unpacked root. An unknown key or a bad value is only a
    // warning: none is expected.
    QString strUnitText = UnitText();
    QVERIFY(strUnitText.contains("ExecStart=/usr/bin/korvant "));
    strUnitText.replace("ExecStart=/usr/bin/korvant ", "ExecStart=" + Root("/usr/bin/korvant "));
    QTemporaryDir objUnitDir;
    QVERIFY(objUnitDir.isValid());
    QVERIFY(QDir().mkdir(objUnitDir.filePath("run")));
    QFile objCopy(objUnitDir.filePath("korvant-simulator@.service"));
    QVERIFY(objCopy.open(QIODevice::WriteOnly) && objCopy.write(strUnitText.toUtf8()) > 0);
    objCopy.close();
    QProcessEnvironment objCheckEnv = UserEnvironment(m_strHome + "/home", {});
    objCheckEnv.insert("XDG_RUNTIME_DIR", objUnitDir.filePath("run"));
    objCheckEnv.insert("MANPATH", Root("/usr/share/man"));
    objCheckEnv.insert("SYSTEMD_UNIT_PATH", objUnitDir.path() + ':');
    const RUN_S stCheck = Run("systemd-analyze", {"verify", "--user", strUnit}, objCheckEnv);
    QVERIFY2(stCheck.nExitCode == 0 && stCheck.strOutput.trimmed().isEmpty(), qPrintable(stCheck.strOutput));

    // As a user's service manager runs it: HOME and nothing else of a
    // session; the profile copied as the README says, with its flow, into
    // the user's data folder, beside what the desktop program keeps there.
    const QString strHome = m_strHome + "/service-" + QTest::currentDataTag();
    const QString strShared = strHome + "/.local/share/korvant";
    const quint16 nPort = peers::FreeTcpPort();
    QVERIFY(WriteDemoCopy(strShared + '/' + strName + ".kel", nPort, true));
    QStringList lstCommand = UnitCommand(strUnit, strHome);
    QVERIFY2(lstCommand.value(0) == "/usr/bin/korvant", qPrintable(lstCommand.join(' ')));
    lstCommand[0] = Root(lstCommand.first());
    const QString strInstance = strUnit.section('@', 1).section('.', 0, -2);
    const QString strOwn = strHome + "/.local/share/korvant-simulator/" + strInstance;
    QCOMPARE(lstCommand.mid(1), QStringList({"--headless", "--data-dir", strOwn,
                                              strShared + '/' + strInstance + ".kel"}));
    if (!bRuns) {
        const RUN_S stRun = Run(lstCommand.first(), lstCommand.mid(1), UserEnvironment(strHome, {}));
        QCOMPARE(stRun.nExitCode, 2);
        QVERIFY2(stRun.strOutput.contains(strShared + '/' + strInstance + ".kel"), qPrintable(stRun.strOutput));
        QVERIFY(!QFileInfo::exists(strOwn));
        return;
    }
    {
        PeerProcess objProgram;
        QVERIFY(StartUntilUp(objProgram, lstCommand, UserEnvironment(strHome, {}), strOwn));
        QVERIFY(peers::WaitForTcpPort(nPort, WAIT_MS));
        QCOMPARE(ReadTag(nPort), DEMO_TAG_WORDS);
        // What the unit's stop sends; status 0 is no failure to restart on.
        QVERIFY(StopProgram(objProgram));
    }
    // The profile the name names, with its flow, and every file it wrote in
    // its folder: none in the desktop program's configuration, data or log
    // folders (the libraries' caches aside).
    QCOMPARE(QSettings(strOwn + "/app_para.ini", QSettings::IniFormat).value("syspara/ConfigFile").toString(),
             strShared + '/' + strName + ".kel");
    QVERIFY(ProgramLogText(strOwn).contains("::Flow Loaded: 7 nodes"));
    QVERIFY(QFileInfo(strOwn + "/db_file").isDir());
    QStringList lstElsewhere;
    QDirIterator it(strHome, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString strPath = it.next();
        if (!strPath.startsWith(strOwn + '/') && !strPath.startsWith(strHome + "/.cache/"))
            lstElsewhere << strPath.mid(strHome.size());
    }
    lstElsewhere.sort();
    QCOMPARE(lstElsewhere, QStringList({"/.local/share/korvant/cfg_demo_en.klcc",
                                        "/.local/share/korvant/" + strName + ".kel"}));
}

// debian/tests, as autopkgtest runs them on the installed package
// (`autopkgtest korvant_*.changes -- null`, which needs root and installs
// the package): each test of its control file, with the unpacked root's
// programs first on PATH, in a folder of its own.
void PackageTest::packageTestsPassOnTheUnpackedRoot_data()
{
    QTest::addColumn<QString>("strTest");
    QTest::addColumn<QStringList>("lstDepends");
    QFile objControl(buildtree::SourceFile("debian/tests/control"));
    QVERIFY(objControl.open(QIODevice::ReadOnly | QIODevice::Text));
    // Paragraphs of "Field: value" lines, a value going on in indented lines.
    for (const QString &strParagraph : QString::fromUtf8(objControl.readAll()).split(QRegularExpression("\n\\s*\n"))) {
        QHash<QString, QString> mapFields;
        QString strField;
        for (const QString &strLine : strParagraph.split('\n')) {
            if (strLine.startsWith('#') || strLine.trimmed().isEmpty())
                continue;
            if (strLine.front().isSpace())
                mapFields[strField] += ' ' + strLine.trimmed();
            else
                mapFields[strField = strLine.section(':', 0, 0)] = strLine.section(':', 1).trimmed();
        }
        QStringList lstDepends;
        for (const QString &strDepend : mapFields.value("Depends").split(',', Qt::SkipEmptyParts))
            lstDepends << strDepend.trimmed();
        for (const QString &strTest : mapFields.value("Tests").split(QRegularExpression("[,\\s]+"), Qt::SkipEmptyParts))
            QTest::newRow(qPrintable(strTest)) << strTest << lstDepends;
    }
}

void PackageTest::packageTestsPassOnTheUnpackedRoot()
{
    QFETCH(QString, strTest);
    QFETCH(QStringList, lstDepends);
    // What the test depends on beside the package: installed here, as
    // autopkgtest would install it.
    for (const QString &strDepend : qAsConst(lstDepends)) {
        if (strDepend == "korvant" || strDepend == "@")
            continue;
        const RUN_S stStatus = Run("dpkg-query", {"-W", "-f", "${db:Status-Status}", strDepend});
        QVERIFY2(stStatus.strOutput == "installed", qPrintable(strDepend + " is not installed"));
    }
    QTemporaryDir objTmp;
    QVERIFY(objTmp.isValid());
    QProcessEnvironment objEnv = UserEnvironment(m_strHome + "/home", {});
    objEnv.insert("PATH", Root("/usr/bin") + ':' + objEnv.value("PATH"));
    objEnv.insert("AUTOPKGTEST_TMP", objTmp.path());
    // It waits for the program to answer on a loaded machine: up to minutes.
    const RUN_S stRun = Run(buildtree::SourceFile("debian/tests/" + strTest), {}, objEnv, 4 * WAIT_MS);
    QVERIFY2(stRun.nExitCode == 0, qPrintable(stRun.strOutput));
    qInfo("%s", qPrintable(stRun.strOutput.trimmed()));
}

QTEST_GUILESS_MAIN(PackageTest)
#include "tst_package.moc"
