#pragma once

// One running program per data folder: two instances on the same folders
// would append to one log and one database and write app_para.ini over each
// other. A lock file in each folder the run writes is held for the run; the
// lock of a process that has ended, however it ended, counts for nothing.

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CInstanceLock
{
public:
    // Takes the lock of every folder (they are made when missing); false,
    // with the holder, when another running instance holds one of them.
    bool TryLock(const QStringList &lstFolders);
    // The folder another instance holds, and that instance's process id.
    QString HeldFolder() const { return m_strHeldFolder; }
    qint64 HolderPid() const { return m_nHolderPid; }
    // Lets every lock go (a restart's new instance takes them next).
    void Unlock();

    static constexpr const char *LOCK_FILE_NAME = "korvant.lock";

private:
    std::vector<std::unique_ptr<QLockFile>> m_vecLocks;
    QString m_strHeldFolder;
    qint64 m_nHolderPid = 0;
};
