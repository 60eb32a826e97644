/*
 * Answers from a process-wide set of denied action names, filled on the first question and kept
 * until a reset. One mutex guards both the set and its loaded flag, and load() relies on its
 * caller holding it.
 */
#include "zelauthorized.h"

#include "zelinifile_p.h"
#include "zelservices_p.h"
#include "zelsharedconfig_p.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace
{
struct Restrictions {
    QMutex mutex;
    bool loaded = false;
    QSet<QString> denied;
};
Q_GLOBAL_STATIC(Restrictions, restrictions)

void load(Restrictions &r)
{
    // Each copy of the file is asked on its own rather than merged, so that
    // no file can lift another's restriction.
    QStringList dirs = ZelSharedConfigPrivate::systemDirs(QStandardPaths::GenericConfigLocation);
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // An empty location would otherwise turn into the path "/zelglobals" in the root folder.
    if (!user.isEmpty())
        dirs.prepend(user);
    for (const QString &dir : std::as_const(dirs)) {
        const ZelIniFile file = ZelIniFile::read(dir + QLatin1String("/zelglobals"));
        const ZelIniGroup group = file.groups.value(QStringLiteral("Action Restrictions"));
        for (auto it = group.cbegin(); it != group.cend(); ++it) {
            // Compares an optional: text that is no boolean yields no value, which differs from
            // false and denies nothing.
            if (zelParseBool(it.value()) == false)
                r.denied.insert(it.key());
        }
    }
    // Set even when nothing was denied, so an empty set is not mistaken for unread files.
    r.loaded = true;
}
} // namespace

// Reads nothing itself; the next authorize() loads the files again.
void zelResetAuthorizations()
{
    Restrictions &r = *restrictions();
    QMutexLocker lock(&r.mutex);
    r.denied.clear();
    r.loaded = false;
}

void ZelServicesTesting::resetCaches()
{
    zelResetStandardShortcuts();
    zelResetAuthorizations();
}

bool ZelAuthorized::authorize(const QString &action)
{
    Restrictions &r = *restrictions();
    QMutexLocker lock(&r.mutex);
    if (!r.loaded)
        load(r);
    return !r.denied.contains(action);
}
