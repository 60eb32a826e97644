#include "zelsharedconfig.h"

#include "zelconfiggroup.h"
#include "zelsharedconfig_p.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSet>
#include <QThread>
#include <QWeakPointer>

#include <algorithm>

namespace
{
const QString globalsName()
{
    return QStringLiteral("zelglobals");
}

// How long sync() waits for another writer of the same file. A sync holds
// the file for milliseconds; beyond this something is stuck.
constexpr int lockTimeoutMs = 5000;

// The file that QSaveFile replaces for @p path: the end of its symlinks.
QString replacedFile(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

// QLockFile::tryLock(timeout) sleeps ever longer between tries and never
// finds the file free while another process syncs in a loop; short, even
// tries do.
bool lockWithin(QLockFile &lock, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false; // no room for the lock file, no permission, or held too long
        QThread::msleep(5);
    }
    return true;
}

// Configuration objects are not thread-safe, so each thread shares its own.
QHash<QString, QWeakPointer<ZelSharedConfig>> &registry()
{
    thread_local QHash<QString, QWeakPointer<ZelSharedConfig>> configs;
    return configs;
}
} // namespace

QStringList ZelSharedConfigPrivate::systemDirs(QStandardPaths::StandardLocation type)
{
    QStringList dirs = QStandardPaths::standardLocations(type);
    const QString user = QStandardPaths::writableLocation(type);
    dirs.removeAll(user);
    return dirs;
}

void ZelSharedConfigPrivate::computeFiles()
{
    files.clear();
    const bool cascade = flags & ZelSharedConfig::CascadeConfig;
    auto addCascade = [&](const QString &name, QStandardPaths::StandardLocation location) {
        if (cascade) {
            QStringList system = systemDirs(location);
            std::reverse(system.begin(), system.end()); // lowest priority first
            for (const QString &dir : std::as_const(system))
                files.append(dir + QLatin1Char('/') + name);
        }
        const QString userDir = QStandardPaths::writableLocation(location);
        if (!userDir.isEmpty())
            files.append(userDir + QLatin1Char('/') + name);
    };

    // The shared file is the one in the generic folders, whatever folders
    // the application's own file lies in: the same file that the standard
    // shortcuts and the action restrictions read.
    const QStandardPaths::StandardLocation globalsType = QStandardPaths::GenericConfigLocation;
    const bool absolute = QDir::isAbsolutePath(fileName);
    const bool isGlobals = !absolute && type == globalsType && fileName == globalsName();
    if ((flags & ZelSharedConfig::IncludeGlobals) && !isGlobals)
        addCascade(globalsName(), globalsType);
    if (absolute) {
        userFile = QDir::cleanPath(fileName);
        files.append(userFile);
    } else {
        const QString userDir = QStandardPaths::writableLocation(type);
        userFile = userDir.isEmpty() ? QString() : userDir + QLatin1Char('/') + fileName;
        addCascade(fileName, type);
    }
}

void ZelSharedConfigPrivate::load()
{
    layers.clear();
    for (const QString &file : std::as_const(files))
        layers.append(ZelIniFile::read(file).groups);
}

std::optional<QString> ZelSharedConfigPrivate::lookup(const QString &group, const QString &key) const
{
    qsizetype top = layers.size() - 1;
    const auto g = pending.constFind(group);
    if (g != pending.cend()) {
        const auto e = g->constFind(key);
        if (e != g->cend()) {
            if (e->has_value())
                return e.value();
            // Deleted from the user's file: what lies beneath shows again.
            if (!userFile.isEmpty() && !files.isEmpty() && files.constLast() == userFile)
                --top;
        }
    }
    for (qsizetype i = top; i >= 0; --i) {
        const auto lg = layers.at(i).constFind(group);
        if (lg == layers.at(i).cend())
            continue;
        const auto le = lg->constFind(key);
        if (le != lg->cend())
            return le.value();
    }
    return std::nullopt;
}

QStringList ZelSharedConfigPrivate::keys(const QString &group) const
{
    QSet<QString> candidates;
    for (const ZelIniGroups &layer : layers) {
        const auto g = layer.constFind(group);
        if (g != layer.cend()) {
            for (auto e = g->cbegin(); e != g->cend(); ++e)
                candidates.insert(e.key());
        }
    }
    const auto p = pending.constFind(group);
    if (p != pending.cend()) {
        for (auto e = p->cbegin(); e != p->cend(); ++e)
            candidates.insert(e.key());
    }
    QStringList result;
    for (const QString &key : std::as_const(candidates)) {
        if (lookup(group, key))
            result.append(key);
    }
    std::sort(result.begin(), result.end());
    return result;
}

ZelSharedConfig::ZelSharedConfig(const QString &fileName, OpenFlags flags, QStandardPaths::StandardLocation type)
    : d(new ZelSharedConfigPrivate)
{
    d->fileName = fileName;
    d->flags = flags;
    d->type = type;
    d->computeFiles();
    d->load();
}

ZelSharedConfig::~ZelSharedConfig()
{
    if (isDirty())
        sync();
}

ZelSharedConfig::Ptr ZelSharedConfig::openConfig(const QString &fileName, OpenFlags flags,
                                                 QStandardPaths::StandardLocation type)
{
    const QString name = fileName.isEmpty() ? QCoreApplication::applicationName() + QLatin1String("rc") : fileName;
    const QString id =
        QString::number(int(flags)) + QLatin1Char(':') + QString::number(int(type)) + QLatin1Char(':') + name;
    auto &configs = registry();
    Ptr config = configs.value(id).toStrongRef();
    if (!config) {
        config = Ptr(new ZelSharedConfig(name, flags, type));
        configs.insert(id, config);
    }
    // Forget handles that have gone, so the table does not grow.
    configs.removeIf([](const QHash<QString, QWeakPointer<ZelSharedConfig>>::iterator &it) {
        return it.value().isNull();
    });
    return config;
}

QString ZelSharedConfig::name() const
{
    return d->fileName;
}

ZelSharedConfig::OpenFlags ZelSharedConfig::openFlags() const
{
    return d->flags;
}

QStandardPaths::StandardLocation ZelSharedConfig::locationType() const
{
    return d->type;
}

QString ZelSharedConfig::userFilePath() const
{
    return d->userFile;
}

QStringList ZelSharedConfig::sourceFiles() const
{
    return d->files;
}

void ZelSharedConfig::reparseConfiguration()
{
    d->computeFiles();
    d->load();
}

bool ZelSharedConfig::sync()
{
    if (d->pending.isEmpty())
        return true;
    if (d->userFile.isEmpty())
        return false;
    const QFileInfo info(d->userFile);
    // Not even a lock file goes beside a device or a pipe.
    if (info.exists() && !info.isFile())
        return false;
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // Other writers of the file (other processes) wait from the moment the
    // file is read until the new one is in place, or their entries are lost.
    QLockFile lock(replacedFile(d->userFile) + QLatin1String(".lock"));
    if (!lockWithin(lock, lockTimeoutMs))
        return false;
    // Merge into what is on disk now, keeping comments and foreign lines.
    ZelIniFile file = ZelIniFile::read(d->userFile, true);
    // Only a regular file that was read whole may be replaced: nothing else
    // is a configuration file, and an unread one would lose its contents.
    if (file.status != ZelIniFile::Read && file.status != ZelIniFile::Missing)
        return false;
    file.apply(d->pending);
    QSaveFile out(d->userFile);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (!ZelIniFile::writeTo(out, file.serialize())) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit())
        return false;
    d->pending.clear();
    if (!d->files.isEmpty() && d->files.constLast() == d->userFile)
        d->layers.last() = file.groups;
    return true;
}

bool ZelSharedConfig::isDirty() const
{
    return !d->pending.isEmpty();
}

QStringList ZelSharedConfig::groupList() const
{
    QSet<QString> names;
    for (const ZelIniGroups &layer : std::as_const(d->layers)) {
        for (auto g = layer.cbegin(); g != layer.cend(); ++g)
            names.insert(g.key());
    }
    for (auto g = d->pending.cbegin(); g != d->pending.cend(); ++g)
        names.insert(g.key());
    QStringList result;
    for (const QString &name : std::as_const(names)) {
        if (hasGroup(name))
            result.append(name);
    }
    std::sort(result.begin(), result.end());
    return result;
}

bool ZelSharedConfig::hasGroup(const QString &name) const
{
    return !d->keys(name).isEmpty();
}

ZelConfigGroup ZelSharedConfig::group(const QString &name)
{
    return ZelConfigGroup(sharedFromThis(), name);
}
