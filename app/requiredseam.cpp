/*
 * Keeps a process-wide list of seam names with their test functions; the constructor appends to
 * it, and the queries walk it.
 */
#include "app/requiredseam.h"

#include <QList>
#include <QPair>

namespace {

// Filled while static objects are made, before main runs: no lock needed.
QList<QPair<const char *, CRequiredSeam::InstalledTest>> &Registry()
{
    // Built at the first registration, so seams in other source files can register whatever the
    // order of static initialisation.
    static QList<QPair<const char *, CRequiredSeam::InstalledTest>> s_lstSeams;
    return s_lstSeams;
}

} // namespace

CRequiredSeam::CRequiredSeam(const char *pName, InstalledTest fnInstalled)
{
    Registry().append({pName, fnInstalled});
}

QStringList RequiredSeamNames()
{
    QStringList lstNames;
    for (const auto &objSeam : qAsConst(Registry()))
        lstNames << QString::fromLatin1(objSeam.first);
    return lstNames;
}

QStringList MissingRequiredSeams()
{
    QStringList lstMissing;
    for (const auto &objSeam : qAsConst(Registry())) {
        if (!objSeam.second())
            lstMissing << QString::fromLatin1(objSeam.first);
    }
    return lstMissing;
}
