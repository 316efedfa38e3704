// korvant [options] [profile]: the command line read as a table of cases,
// the arguments a restart passes on, and the real program answering help,
// version and faults on its own, without a window and without writing a file.

#include "app/appversion.h"
#include "app/msgtable.h"
#include "program/commandline.h"
#include "support/buildtree.h"
#include "support/languagescope.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The longest the started program may take; past it waitForFinished returns false and that row
// fails instead of hanging the run.
constexpr int WAIT_MS = 20000;

// What a case expects of the parsed line, in one comparable text:
// "run headless=1 lang=1 profile=p.kel" or "error 1321 -x lang=-1".
QString Describe(const COMMAND_LINE_S &stLine)
{
    // Shared by help, version and error, so a row can check that a language given before or after
    // the deciding argument is still picked up. It is 1 for en, 0 for zh and -1 where no valid
    // language was read.
    const QString strLang = QString(" lang=%1").arg(stLine.nLanguage);
    switch (stLine.enAction) {
    case COMMAND_HELP:
        return "help" + strLang;
    case COMMAND_VERSION:
        return "version" + strLang;
    case COMMAND_ERROR:
        // The language is appended after the arg calls, so a "%1" inside the faulty argument
        // cannot swallow it. An empty argument leaves two blanks in a row, as in "error 1323
        // lang=-1".
        return QString("error %1 %2").arg(stLine.nErrorMsg).arg(stLine.strErrorArg) + strLang;
    // Leaves the switch for the longer text below. With no default label, an action without a case
    // of its own would be described as a run too.
    case COMMAND_RUN:
        break;
    }
    // The profile is filled in last, so a percent sign in its name is not taken for a place
    // marker.
    QString strRun = QString("run headless=%1 lang=%2 profile=%3").arg(int(stLine.bHeadless)).arg(stLine.nLanguage)
        .arg(stLine.strProfile);
    // Added only when set, which keeps the rows without a data folder short.
    if (!stLine.strOwnDir.isEmpty())
        strRun += " data=" + stLine.strOwnDir;
    return strRun;
}

} // namespace

// Qt Test calls a slot ending in _data first to fill the table, then the slot of the same name
// once per row. The first two pairs call the parsing functions in this process; the third starts
// the built program.
class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void argumentsAreReadInOrder_data();
    void argumentsAreReadInOrder();
    void restartDropsTheLanguageOfOneRun_data();
    void restartDropsTheLanguageOfOneRun();
    void programAnswersWithoutAWindow_data();
    void programAnswersWithoutAWindow();
};

void CommandLineTest::argumentsAreReadInOrder_data()
{
    // Columns come before the rows, and their names and types must match the QFETCH lines of the
    // test. String literals streamed into a row are stored as QString, so they fit the second
    // column.
    QTest::addColumn<QStringList>("lstArgs");
    QTest::addColumn<QString>("strExpected");
    QTest::newRow("nothing") << QStringList{} << "run headless=0 lang=-1 profile=";
    QTest::newRow("profile") << QStringList{"p.kel"} << "run headless=0 lang=-1 profile=p.kel";
    // Parsing looks at neither the extension nor the disk: a path with a blank that need not exist
    // is still a run.
    QTest::newRow("profile of any name") << QStringList{"/plant/line 1.xml"}
                                         << "run headless=0 lang=-1 profile=/plant/line 1.xml";
    QTest::newRow("every option") << QStringList{"--headless", "--lang", "en", "p.kel"}
                                  << "run headless=1 lang=1 profile=p.kel";
    QTest::newRow("options after the profile") << QStringList{"p.kel", "--lang=zh", "--headless"}
                                                << "run headless=1 lang=0 profile=p.kel";
    QTest::newRow("language in capitals") << QStringList{"--lang", "EN"} << "run headless=0 lang=1 profile=";
    // Each --lang replaces the one before it: en sets 1, then zh sets 0.
    QTest::newRow("last language wins") << QStringList{"--lang", "en", "--lang=zh"} << "run headless=0 lang=0 profile=";
    // After "--" an argument with leading dashes is a profile name, so headless stays 0 here.
    QTest::newRow("dash-dash ends the options") << QStringList{"--", "--headless"}
                                                << "run headless=0 lang=-1 profile=--headless";
    QTest::newRow("a lone dash is a name") << QStringList{"-"} << "run headless=0 lang=-1 profile=-";
    QTest::newRow("help") << QStringList{"--help"} << "help lang=-1";
    QTest::newRow("short help, after a profile") << QStringList{"p.kel", "-h"} << "help lang=-1";
    QTest::newRow("help, language before") << QStringList{"--lang=zh", "--help"} << "help lang=0";
    QTest::newRow("help, language after") << QStringList{"--help", "--lang", "en"} << "help lang=1";
    // Once help is decided, a bad language is passed over instead of becoming error 1323, and the
    // language stays -1.
    QTest::newRow("help, bad language after") << QStringList{"--help", "--lang", "fr"} << "help lang=-1";
    QTest::newRow("version") << QStringList{"--version"} << "version lang=-1";
    // Of help and version, the one given first decides.
    QTest::newRow("short version before help") << QStringList{"-v", "--help"} << "version lang=-1";
    QTest::newRow("unknown option") << QStringList{"-x"} << "error 1321 -x lang=-1";
    QTest::newRow("unknown long option") << QStringList{"--full-screen", "p.kel"} << "error 1321 --full-screen lang=-1";
    // Only the first fault is kept: the report names -platform, not the xcb behind it.
    QTest::newRow("Qt's own option") << QStringList{"-platform", "xcb"} << "error 1321 -platform lang=-1";
    // Reading goes on after a fault so that the message can be given in the language asked for.
    QTest::newRow("fault, language after") << QStringList{"-x", "--lang=en"} << "error 1321 -x lang=1";
    QTest::newRow("fault before help") << QStringList{"--bogus", "--help"} << "error 1321 --bogus lang=-1";
    QTest::newRow("help before faults") << QStringList{"--help", "--bogus", "a.kel", "b.kel"} << "help lang=-1";
    QTest::newRow("language without value") << QStringList{"--lang"} << "error 1322 --lang lang=-1";
    QTest::newRow("language unknown") << QStringList{"--lang", "fr"} << "error 1323 fr lang=-1";
    // An equals sign with nothing behind it counts as an empty value, error 1323, and not as a
    // missing one, error 1322.
    QTest::newRow("language empty") << QStringList{"--lang="} << "error 1323  lang=-1";
    // The argument after --lang is taken as its value whatever it looks like, so --headless is
    // refused as a language and does not count as an option.
    QTest::newRow("language option as value") << QStringList{"--lang", "--headless"} << "error 1323 --headless lang=-1";
    QTest::newRow("two profiles") << QStringList{"a.kel", "b.kel"} << "error 1324 b.kel lang=-1";
    // An empty argument is a fault, unlike no profile at all, which the first row accepts.
    QTest::newRow("empty profile") << QStringList{""} << "error 1325  lang=-1";
    QTest::newRow("data folder") << QStringList{"--headless", "--data-dir", "/sim/line 1", "p.kel"}
                                 << "run headless=1 lang=-1 profile=p.kel data=/sim/line 1";
    QTest::newRow("data folder with =") << QStringList{"--data-dir=sim", "--lang=en"} << "run headless=0 lang=1 profile= data=sim";
    // The folder takes the next argument as it stands, so --headless becomes a folder name and
    // headless stays 0.
    QTest::newRow("data folder named like an option") << QStringList{"--data-dir", "--headless"}
                                                      << "run headless=0 lang=-1 profile= data=--headless";
    QTest::newRow("data folder without value") << QStringList{"--data-dir"} << "error 1322 --data-dir lang=-1";
    QTest::newRow("data folder empty") << QStringList{"--data-dir="} << "error 1862  lang=-1";
    QTest::newRow("help before a data folder") << QStringList{"--help", "--data-dir="} << "help lang=-1";
}

void CommandLineTest::argumentsAreReadInOrder()
{
    QFETCH(QStringList, lstArgs);
    QFETCH(QString, strExpected);
    // The whole line is compared as one text, so a failure shows all the parsed fields together.
    QCOMPARE(Describe(ParseCommandLine(lstArgs)), strExpected);
}

void CommandLineTest::restartDropsTheLanguageOfOneRun_data()
{
    QTest::addColumn<QStringList>("lstArgs");
    QTest::addColumn<QStringList>("lstRestart");
    QTest::newRow("nothing") << QStringList{} << QStringList{};
    QTest::newRow("no language") << QStringList{"--headless", "p.kel"} << QStringList{"--headless", "p.kel"};
    // Both words of the option go; if "en" stayed behind, the restart would read it as a profile
    // name.
    QTest::newRow("language with a blank") << QStringList{"--lang", "en", "--headless", "p.kel"}
                                           << QStringList{"--headless", "p.kel"};
    QTest::newRow("language with =") << QStringList{"p.kel", "--lang=zh"} << QStringList{"p.kel"};
    QTest::newRow("twice") << QStringList{"--lang", "zh", "--lang=en"} << QStringList{};
    // The "--" has to survive: without it the remaining "--lang" would be an option lacking its
    // value, error 1322.
    QTest::newRow("after dash-dash it is a profile") << QStringList{"--lang", "en", "--", "--lang"}
                                                     << QStringList{"--", "--lang"};
    // The folder a service gave is kept, also one named like the option.
    QTest::newRow("data folder named --lang") << QStringList{"--data-dir", "--lang", "--lang=en", "p.kel"}
                                                         << QStringList{"--data-dir", "--lang", "p.kel"};
}

// Checks the exact list, then parses both lists and compares their actions only, since the
// language is meant to differ.
void CommandLineTest::restartDropsTheLanguageOfOneRun()
{
    QFETCH(QStringList, lstArgs);
    QFETCH(QStringList, lstRestart);
    QCOMPARE(RestartArguments(lstArgs), lstRestart);
    // What a restart passes on must start the program as well.
    QCOMPARE(ParseCommandLine(lstRestart).enAction, ParseCommandLine(lstArgs).enAction);
}

void CommandLineTest::programAnswersWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("lstArgs");
    QTest::addColumn<QString>("strLocale");   // LANG
    QTest::addColumn<int>("nStored");         // the language app_para.ini holds; -1 none (a first start)
    QTest::addColumn<int>("nExitCode");
    QTest::addColumn<QString>("strStdout");   // the whole output; "<help en>", "<help zh>"
    QTest::addColumn<QString>("strStderr");   // the whole output; <dir> the program's folder
    // Ends the English faults about options; the rows about a profile file that cannot be used
    // expect no such hint.
    const QString strHint = " (korvant --help lists the options)\n";
    // A first start speaks the system's language.
    QTest::newRow("help, Chinese system") << QStringList{"--help"} << "zh_CN.UTF-8" << -1 << 0 << "<help zh>" << "";
    QTest::newRow("help, English system") << QStringList{"--help"} << "en_US.UTF-8" << -1 << 0 << "<help en>" << "";
    QTest::newRow("help, C system") << QStringList{"--help"} << "C.UTF-8" << -1 << 0 << "<help en>" << "";
    // Any Chinese locale in the table gets the one Chinese text, while the plain C locale above
    // gets English.
    QTest::newRow("help, Taiwanese system") << QStringList{"--help"} << "zh_TW.UTF-8" << -1 << 0 << "<help zh>" << "";
    // Afterwards the stored choice wins.
    QTest::newRow("help, Chinese stored, English system") << QStringList{"--help"} << "en_US.UTF-8" << 0 << 0
                                                          << "<help zh>" << "";
    QTest::newRow("help, English stored, Chinese system") << QStringList{"--help"} << "zh_CN.UTF-8" << 1 << 0
                                                          << "<help en>" << "";
    // The option outranks the system's language.
    QTest::newRow("help in English") << QStringList{"-h", "--lang", "en"} << "zh_CN.UTF-8" << -1 << 0 << "<help en>" << "";
    // As GNU programs print it.
    QTest::newRow("version") << QStringList{"--version"} << "C.UTF-8" << -1 << 0
                             << "korvant " KORVANT_VERSION "\n"
                                "Copyright (C) " KORVANT_RELEASE_YEAR " the Korvant maintainers\n"
                                "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                                "This is free software: you are free to change and redistribute it.\n"
                                "There is NO WARRANTY, to the extent permitted by law.\n"
                             << "";
    // Faults leave standard output empty, write one line to standard error and end with code 2.
    QTest::newRow("unknown option") << QStringList{"-x", "--lang=en"} << "zh_CN.UTF-8" << -1 << 2 << ""
                                    << "korvant: Unknown option: -x" + strHint;
    // Parsing accepts this line as a run; the fault is found when the program looks for the file,
    // relative to its working folder.
    QTest::newRow("missing profile") << QStringList{"--lang=en", "--headless", "gone.kel"} << "zh_CN.UTF-8" << -1 << 2 << ""
                                     << "korvant: No such profile file: gone.kel\n";
    QTest::newRow("profile is a folder") << QStringList{"--lang=en", "<dir>"} << "zh_CN.UTF-8" << -1 << 2 << ""
                                         << "korvant: No such profile file: <dir>\n";
    // A refused language cannot choose the language of its own message, so the system's is used:
    // Chinese here, English in the next row.
    QTest::newRow("bad language") << QStringList{"--lang", "de"} << "zh_CN.UTF-8" << -1 << 2 << ""
                                  << "korvant: --lang \u53ea\u63a5\u53d7 en \u6216 zh\uff0c\u800c\u4e0d\u662f\uff1a"
                                     "de \uff08korvant --help \u5217\u51fa\u5168\u90e8\u9009\u9879\uff09\n";
    QTest::newRow("bad language, English system") << QStringList{"--lang", "de"} << "en_US.UTF-8" << -1 << 2 << ""
                                                  << "korvant: --lang takes en or zh, not: de" + strHint;
}

void CommandLineTest::programAnswersWithoutAWindow()
{
    QFETCH(QStringList, lstArgs);
    QFETCH(QString, strLocale);
    QFETCH(int, nStored);
    QFETCH(int, nExitCode);
    QFETCH(QString, strStdout);
    QFETCH(QString, strStderr);
    // A copy of the program in a folder of its own: whatever it wrote would
    // show there (the portable layout keeps every file beside it).
    QTemporaryDir objDir;
    QVERIFY(objDir.isValid());
    QVERIFY(QFile::copy(buildtree::Program(), objDir.filePath("korvant")));
    // The folder's name is known only now, so the table carries a marker that is replaced here and
    // again in the expected error text.
    for (QString &strArg : lstArgs)
        strArg.replace("<dir>", objDir.path());
    QStringList lstFiles{"korvant"};
    // With -1 no file is written, which makes this a first start. Otherwise the file object closes
    // at the end of the block, so its content is on disk before the program starts.
    if (nStored >= 0) {
        QFile objIni(objDir.filePath("app_para.ini"));
        QVERIFY(objIni.open(QIODevice::WriteOnly));
        objIni.write(QString("[syspara]\nLanguage=%1\n").arg(nStored).toLatin1());
        // Put in front because entryList sorts by name and the final comparison depends on the
        // order.
        lstFiles.prepend("app_para.ini");
    }
    QProcess objProc;
    objProc.setWorkingDirectory(objDir.path());
    // No display at all: a window, or even the application object on the
    // default platform, would end the program with another code.
    QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
    objEnv.remove("QT_QPA_PLATFORM");
    objEnv.remove("DISPLAY");
    objEnv.remove("WAYLAND_DISPLAY");
    // These outrank LANG; one left over from the tester's session would override the row's locale.
    for (const char *pName : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        objEnv.remove(pName);
    objEnv.insert("LANG", strLocale);
    objProc.setProcessEnvironment(objEnv);
    objProc.start(objDir.filePath("korvant"), lstArgs);
    // Also false when the program could not be started at all.
    QVERIFY(objProc.waitForFinished(WAIT_MS));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(objProc.exitStatus(), QProcess::NormalExit);
    QCOMPARE(objProc.exitCode(), nExitCode);

    // The help text is fetched from the message table in the expected language, so the table above
    // needs no copy of it. Other expected texts are compared as they stand.
    if (strStdout.startsWith("<help")) {
        LanguageScope objLang(strStdout == "<help en>" ? 1 : 0);
        strStdout = GetMsgText(1320) + "\n";
    }
    // Both streams are compared whole, so even one stray warning from a library fails the row.
    QCOMPARE(QString::fromUtf8(objProc.readAllStandardOutput()), strStdout);
    QCOMPARE(QString::fromUtf8(objProc.readAllStandardError()), strStderr.replace("<dir>", objDir.path()));
    // Folders and hidden entries count as well: anything beyond the program and the stored
    // parameters fails the row.
    QCOMPARE(QDir(objDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             lstFiles);
}

// Creates a core application without a GUI, so the test itself needs no display either. The moc
// output is included below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
