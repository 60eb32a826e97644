#ifndef ZELSHAREDCONFIG_H
#define ZELSHAREDCONFIG_H

#include "zelcompletion_export.h"

#include <QFlags>
#include <QSharedPointer>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <memory>

class ZelSharedConfigPrivate;
class ZelConfigGroup;

/**
 * @brief A configuration in INI text files, shared within a thread.
 *
 * The files are plain INI text as a person writes them: "[Group]" headers,
 * "key=value" lines with the whitespace around "=" trimmed, keys taken
 * literally (spaces allowed, no escaping), and comment lines starting with
 * "#" or ";". Lines before the first header belong to the group with the
 * empty name. A malformed line is skipped; a missing or unreadable file
 * reads as empty.
 *
 * Several files can make up one configuration (see OpenFlag); later files
 * override earlier ones entry by entry. Only the user's own file (the
 * first one in QStandardPaths::writableLocation() of the location type) is
 * ever written, by sync(), and only with the entries written through this
 * object.
 *
 * Objects are reached through openConfig(), which hands out the same object
 * for the same arguments within one thread. A configuration object belongs
 * to the thread that opened it.
 */
class ZELCOMPLETION_EXPORT ZelSharedConfig : public QEnableSharedFromThis<ZelSharedConfig>
{
public:
    /// The shared handle through which a configuration is used.
    using Ptr = QSharedPointer<ZelSharedConfig>;

    /// Which files make up the configuration.
    enum OpenFlag {
        SimpleConfig = 0x00, ///< Only the named file (the user's copy).
        IncludeGlobals =
            0x01, ///< Also read the shared file "zelglobals" (of the generic folders) beneath the named file.
        CascadeConfig = 0x02, ///< Also read the same names from the system folders beneath the user's.
        FullConfig = IncludeGlobals | CascadeConfig, ///< Both of the above.
    };
    /// A combination of OpenFlag values.
    Q_DECLARE_FLAGS(OpenFlags, OpenFlag)

    /**
     * Opens a configuration.
     *
     * @param fileName the file's name, relative to the folders of @p type;
     *        an absolute path names exactly one file (no cascade). An empty
     *        name means the application's own file,
     *        "<QCoreApplication::applicationName()>rc".
     * @param flags which files are read besides the user's copy.
     * @param type the standard location whose folders hold the files.
     * @return a shared handle; the same object while one is alive for the
     *         same arguments in this thread.
     */
    static Ptr openConfig(const QString &fileName = QString(), OpenFlags flags = FullConfig,
                          QStandardPaths::StandardLocation type = QStandardPaths::GenericConfigLocation);

    /// Writes pending changes (see sync()) and releases the object.
    ~ZelSharedConfig();

    /// Not copyable: share it through Ptr.
    ZelSharedConfig(const ZelSharedConfig &) = delete;
    /// Not copyable: share it through Ptr.
    ZelSharedConfig &operator=(const ZelSharedConfig &) = delete;

    /// The file name as given to openConfig(), or the derived application file name.
    QString name() const;
    /// The flags given to openConfig().
    OpenFlags openFlags() const;
    /// The location type given to openConfig().
    QStandardPaths::StandardLocation locationType() const;
    /// The path of the user's own file, the one that sync() writes (it may not exist yet).
    QString userFilePath() const;
    /// The files that make up this configuration, lowest priority first (existing or not).
    QStringList sourceFiles() const;

    /// Reads all files again. Changes not yet synced stay on top of what was read.
    void reparseConfiguration();
    /**
     * Writes the entries changed through this object into the user's file.
     * The file is re-read first, so that changes of other writers and all
     * comments and unrelated lines survive; it is then replaced atomically
     * (a new file is written and renamed over the old one). A lock file
     * beside it ("<file>.lock") keeps other writers out meanwhile; sync()
     * waits for it a few seconds at most.
     *
     * Nothing is written, and the changes stay pending, when the lock
     * cannot be had, the file exists but cannot be read or is not a regular
     * file (after following symlinks; a symlink to a regular file stays and
     * its target is updated), or the new file cannot be written whole (a
     * full disk): the old file is left as it was.
     * @return true on success or when there was nothing to write.
     */
    bool sync();
    /// Whether there are changes that sync() has not written yet.
    bool isDirty() const;

    /// Names of all groups that hold at least one entry.
    QStringList groupList() const;
    /// Whether group @p name holds at least one entry.
    bool hasGroup(const QString &name) const;
    /// The group @p name of this configuration.
    ZelConfigGroup group(const QString &name);

private:
    ZelSharedConfig(const QString &fileName, OpenFlags flags, QStandardPaths::StandardLocation type);
    friend class ZelConfigGroup;
    friend class ZelSharedConfigPrivate;
    std::unique_ptr<ZelSharedConfigPrivate> const d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZelSharedConfig::OpenFlags)

#endif // ZELSHAREDCONFIG_H
