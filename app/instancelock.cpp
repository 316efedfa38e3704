#include "app/instancelock.h"

#include <QDir>

bool CInstanceLock::TryLock(const QStringList &lstFolders)
{
    Unlock();
    for (const QString &strFolder : lstFolders) {
        const QString strPath = QDir(strFolder).absolutePath();
        QDir().mkpath(strPath);
        auto pLock = std::make_unique<QLockFile>(strPath + QLatin1Char('/') + QLatin1String(LOCK_FILE_NAME));
        // Held for as long as the run lasts, however long: only a lock whose
        // process has gone is stale.
        pLock->setStaleLockTime(0);
        if (pLock->tryLock(0)) {
            m_vecLocks.push_back(std::move(pLock));
            continue;
        }
        if (pLock->error() != QLockFile::LockFailedError) {
            // A folder that cannot hold the file (read only, say): the run
            // finds out there as it did before; no other instance is known.
            continue;
        }
        QString strHost;
        QString strApp;
        pLock->getLockInfo(&m_nHolderPid, &strHost, &strApp);
        m_strHeldFolder = strPath;
        Unlock();
        return false;
    }
    return true;
}

void CInstanceLock::Unlock()
{
    for (const std::unique_ptr<QLockFile> &pLock : m_vecLocks)
        pLock->unlock();
    m_vecLocks.clear();
}
