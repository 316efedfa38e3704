/*
 * Turns the arguments into one COMMAND_LINE_S, and that into a run or into a text and an exit
 * code. ParseCommandLine works on the words alone, CheckProfileArgument then looks at the disk,
 * and CommandLineOutput and CommandLineExitCode serve a line that does not run. A fault is kept as
 * a message id and an argument; its text is looked up only when printed, so the language can be
 * set in between. RestartArguments works on the raw arguments, not on the parsed result.
 */
#include "program/commandline.h"

#include "app/appversion.h"
#include "app/msgtable.h"

#include <QFileInfo>

namespace {

constexpr int MSG_USAGE = 1320;
constexpr int MSG_UNKNOWN_OPTION = 1321;
constexpr int MSG_NO_VALUE = 1322;
constexpr int MSG_BAD_LANGUAGE = 1323;
constexpr int MSG_EXTRA_ARGUMENT = 1324;
constexpr int MSG_NO_PROFILE = 1325;
constexpr int MSG_SEE_HELP = 1326;
constexpr int MSG_LICENCE = 1861;
constexpr int MSG_EMPTY_DATA_DIR = 1862;

const QString LANG_OPTION = QStringLiteral("--lang");
const QString DATA_DIR_OPTION = QStringLiteral("--data-dir");

// Overwrites an earlier outcome without asking, so ParseCommandLine calls it only while nothing is
// decided and the first fault stays.
void SetFault(COMMAND_LINE_S &stLine, int nMsg, const QString &strArg)
{
    stLine.enAction = COMMAND_ERROR;
    stLine.nErrorMsg = nMsg;
    stLine.strErrorArg = strArg;
}

// The language index of a --lang value, -1 for none.
int LanguageOf(const QString &strValue)
{
    if (strValue.compare(QLatin1String("zh"), Qt::CaseInsensitive) == 0)
        return 0;
    if (strValue.compare(QLatin1String("en"), Qt::CaseInsensitive) == 0)
        return 1;
    return -1;
}

// "--name value" or "--name=value".
bool IsValueOption(const QString &strArg, const QString &strName)
{
    // The '=' in the test keeps a longer name apart: --language=en is not taken for --lang.
    return strArg == strName || strArg.startsWith(strName + '=');
}

// The value of the value option at i (advancing i past a separate value);
// false when the line ends before it.
bool TakeValue(const QStringList &lstArgs, int &i, const QString &strName, QString &strValue)
{
    const QString &strArg = lstArgs.at(i);
    if (strArg != strName) {
        // For --lang=en the name has 6 characters, so the value starts at index 7; --lang= gives
        // an empty value, not a missing one.
        strValue = strArg.mid(strName.size() + 1);
        return true;
    }
    if (i + 1 == lstArgs.size())
        return false;
    // The next argument is taken whatever it looks like, even one starting with a dash; advancing
    // the caller's i keeps it from being parsed again.
    strValue = lstArgs.at(++i);
    return true;
}

} // namespace

COMMAND_LINE_S ParseCommandLine(const QStringList &lstArgs)
{
    COMMAND_LINE_S stLine;
    bool bOptionsEnded = false;
    for (int i = 0; i < lstArgs.size(); ++i) {
        const QString &strArg = lstArgs.at(i);
        // A lone dash counts as a profile name, and so does anything after --, even -x.
        const bool bOption = !bOptionsEnded && strArg.startsWith('-') && strArg != QLatin1String("-");
        // Taken before this argument is handled: a help, version or fault from an earlier one
        // blocks everything below but --lang.
        const bool bDecided = stLine.enAction != COMMAND_RUN;
        if (!bOption) {
            if (bDecided)
                continue;
            if (!stLine.strProfile.isEmpty())
                SetFault(stLine, MSG_EXTRA_ARGUMENT, strArg);
            // An empty argument names no file; it must not read as "none given".
            else if (strArg.isEmpty())
                SetFault(stLine, MSG_NO_PROFILE, strArg);
            stLine.strProfile = strArg;
        } else if (IsValueOption(strArg, LANG_OPTION)) {
            QString strValue;
            if (!TakeValue(lstArgs, i, LANG_OPTION, strValue)) {
                if (!bDecided)
                    SetFault(stLine, MSG_NO_VALUE, strArg);
                continue;
            }
            // Once the outcome is decided, a language still says what it is printed in.
            const int nLanguage = LanguageOf(strValue);
            if (nLanguage >= 0)
                stLine.nLanguage = nLanguage;
            else if (!bDecided)
                SetFault(stLine, MSG_BAD_LANGUAGE, strValue);
        } else if (bDecided) {
            // Must stay below the --lang branch: in --help --lang en the language still counts,
            // while in --help --bogus the unknown option is passed over.
            continue;
        } else if (strArg == QLatin1String("--")) {
            bOptionsEnded = true;
        } else if (strArg == QLatin1String("-h") || strArg == QLatin1String("--help")) {
            stLine.enAction = COMMAND_HELP;
        } else if (strArg == QLatin1String("-v") || strArg == QLatin1String("--version")) {
            stLine.enAction = COMMAND_VERSION;
        } else if (strArg == QLatin1String("--headless")) {
            stLine.bHeadless = true;
        } else if (IsValueOption(strArg, DATA_DIR_OPTION)) {
            QString strValue;
            // An empty folder must not read as "none given", the usual folders.
            if (!TakeValue(lstArgs, i, DATA_DIR_OPTION, strValue))
                SetFault(stLine, MSG_NO_VALUE, strArg);
            else if (strValue.isEmpty())
                SetFault(stLine, MSG_EMPTY_DATA_DIR, strValue);
            else
                stLine.strOwnDir = strValue;
        } else {
            SetFault(stLine, MSG_UNKNOWN_OPTION, strArg);
        }
    }
    return stLine;
}

COMMAND_LINE_S CheckProfileArgument(const COMMAND_LINE_S &stLine)
{
    COMMAND_LINE_S stChecked = stLine;
    // isFile is false for a folder as well as for a missing path.
    if (stLine.enAction == COMMAND_RUN && !stLine.strProfile.isEmpty() && !QFileInfo(stLine.strProfile).isFile())
        SetFault(stChecked, MSG_NO_PROFILE, stLine.strProfile);
    return stChecked;
}

QString CommandLineOutput(const COMMAND_LINE_S &stLine)
{
    switch (stLine.enAction) {
    case COMMAND_RUN:
        break;
    case COMMAND_HELP:
        return GetMsgText(MSG_USAGE) + '\n';
    case COMMAND_VERSION:
        // As GNU programs print it: the version, the copyright, the licence.
        return QStringLiteral("korvant " KORVANT_VERSION "\n"
                              "Copyright (C) " KORVANT_RELEASE_YEAR " the Korvant maintainers\n")
               + GetMsgText(MSG_LICENCE) + '\n';
    case COMMAND_ERROR: {
        QString strText = "korvant: " + GetMsgText(stLine.nErrorMsg) + stLine.strErrorArg;
        // Only the profile fault goes without the pointer to the help.
        if (stLine.nErrorMsg != MSG_NO_PROFILE)
            strText += ' ' + GetMsgText(MSG_SEE_HELP);
        return strText + '\n';
    }
    }
    return QString();
}

int CommandLineExitCode(const COMMAND_LINE_S &stLine)
{
    return stLine.enAction == COMMAND_ERROR ? COMMAND_EXIT_BAD_LINE : COMMAND_EXIT_OK;
}

QStringList RestartArguments(const QStringList &lstArgs)
{
    QStringList lstRestart;
    for (int i = 0; i < lstArgs.size(); ++i) {
        const QString &strArg = lstArgs.at(i);
        if (strArg == QLatin1String("--")) {
            // From -- on everything is a profile name, so it is copied whole, -- included: after
            // it --lang is no option and must survive.
            lstRestart += lstArgs.mid(i);
            break;
        }
        if (strArg == LANG_OPTION) {
            // Skips the language after a separate --lang too; left in, en would be read as the
            // profile by the new instance.
            ++i;
            continue;
        }
        // The folder after --data-dir is a value, whatever it looks like.
        if (strArg == DATA_DIR_OPTION && i + 1 < lstArgs.size()) {
            lstRestart << strArg << lstArgs.at(++i);
            continue;
        }
        if (!strArg.startsWith(LANG_OPTION + '='))
            lstRestart.append(strArg);
    }
    return lstRestart;
}
