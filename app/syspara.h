#pragma once

// System parameters of the installation, kept in app_para.ini in the
// configuration folder (app/appfiles.h): read once at start, written once
// at exit.

#include "app/guardedtext.h"
#include "app/lastfolder.h"

#include <QList>
#include <QString>

#include <atomic>

// One Y axis of a curve panel.
struct CURVE_AXIS_PARA_S
{
    quint32 AutoRange = 1;
    double Lower = 0.0;
    double Top = 1000.0;
    quint32 AlarmUpSwitch = 0;
    double AlarmUpValue = 0.0;
    quint32 AlarmDnSwitch = 0;
    double AlarmDnValue = 0.0;
};

// One panel of the real-time curve manager.
struct CURVE_WIN_PARA_S
{
    quint32 ToolBar = 1;
    quint32 UpdateMode = 0;
    quint32 UpdateTime = 100;
    quint32 MaxRecordTime = 24;
    quint32 WinViewTime = 300;
    CURVE_AXIS_PARA_S Y1;
    CURVE_AXIS_PARA_S Y2{1, 0.0, 100.0, 0, 0.0, 0, 0.0};
};

// The process-wide system parameters. Written only in the GUI thread; the
// fields other threads read on hot paths (Language by every message lookup,
// DataUpdateFlag by every decoded reply, swlog by every log line,
// HisDataSaveIntvl by the core services) are atomics so those reads are
// whole and race-free. The two texts other threads read (the data folder
// by the core services, the history title by the export thread) are guarded.
struct SYS_PARA_S
{
    // syspara
    QString ConfigFile;
    std::atomic<quint32> DataUpdateFlag{1};
    quint32 RunMode = 0;
    quint32 HideMainMenu = 0;
    quint32 Scaling = 0;
    std::atomic<quint32> swlog{1};
    QString fontfmly = "Microsoft Yahei";
    quint32 fontsize = 16;
    std::atomic<int> Language{0};
    quint32 SwitchRecvFrame = 2;
    QString HideColumn;
    QString ShowPages1 = "0-1-2-3-4";
    quint32 fnum = 0;

    // HShower: the two Y axes of the history curve viewer
    CURVE_AXIS_PARA_S HisY1;
    CURVE_AXIS_PARA_S HisY2{1, 0.0, 100.0, 0, 0.0, 0, 0.0};

    // CShower: the real-time curve manager
    quint32 SplitNum = 1;
    CURVE_WIN_PARA_S CurveWin[4];

    // HisData
    std::atomic<quint32> HisDataSaveIntvl{10};
    CGuardedText HisDataTitle;
    CGuardedText DataPath;

    // AlarmData
    quint32 AlarmDataPopUp = 0;

    // UserData: the administrator password and the master password in their
    // salted-hash form, each empty when unset
    QString AdminPwd;
    QString MasterPwd;

    // FileFolders: the folder each kind of file was last chosen in (app/lastfolder.h)
    QString LastFolders[FILE_KIND_COUNT];

    // Not stored: 0 not yet decided, 1 administrator, 2 normal user
    int UserType = 0;
};

extern SYS_PARA_S g_stSysPara;

constexpr int USER_TYPE_ADMIN = 1;
constexpr int USER_TYPE_NORMAL = 2;

// Fills g_stSysPara from app_para.ini in the configuration folder of
// GetAppFiles(); missing or unreadable keys keep their defaults. Called once,
// before the application object exists. A language given for this run only
// (0 Chinese, 1 English; -1 none) stands in for the stored one, which stays
// in the file unless the user picks another language during the run.
void LoadSysPara(int nRunLanguage = -1);
// The portable layout: every file in strAppDir (SetAppFiles), then LoadSysPara().
void LoadSysPara(const QString &strAppDir);
// The high-DPI attributes from Scaling; before the application object exists.
void ApplyHighDpiSetting();
// Writes every key back to app_para.ini; false when the file could not be written.
bool SaveSysPara();

// The language of the system's locale: 0 Chinese for zh*, 1 English
// otherwise. A first start (no language stored) speaks it.
int SystemLanguage();
// The language the user picked for the next start (0 or 1; -1 none): kept
// by SaveSysPara while this run goes on in its own language.
void SetChosenLanguage(int nLanguage);
int GetChosenLanguage();

// DataPath, or the data folder of GetAppFiles() when it is empty. Any thread.
QString GetDataPath();

// The packed lists "3-7-": numbers joined by "-".
QList<int> GetHideColumnList();
void SetHideColumnList(const QList<int> &objColumns);
QList<int> GetShowPageList();
void SetShowPageList(const QList<int> &objPages);

// The current user: decided at the first call (normal user when an
// administrator password is set, else administrator) unless set before.
int GetUserType();
void SetUserType(int nUserType);

// With no password set only the empty candidate verifies.
bool VerifyAdminPassword(const QString &strCandidate);
// Stores the salted hash; the empty password clears the setting.
void SetAdminPassword(const QString &strPassword);

// The master password opens the administrator role and authorises a new
// administrator password. There is none until an administrator sets one:
// with the setting empty nothing verifies.
bool HasMasterPassword();
bool VerifyMasterPassword(const QString &strCandidate);
// Stores the salted hash; the empty password clears the setting.
void SetMasterPassword(const QString &strPassword);
