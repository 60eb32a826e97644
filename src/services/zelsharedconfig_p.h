#ifndef ZELSHAREDCONFIG_P_H
#define ZELSHAREDCONFIG_P_H

#include "zelinifile_p.h"
#include "zelsharedconfig.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ZelSharedConfigPrivate
{
public:
    using Changes = QHash<QString, QHash<QString, std::optional<QString>>>;

    QString fileName;
    ZelSharedConfig::OpenFlags flags;
    QStandardPaths::StandardLocation type = QStandardPaths::GenericConfigLocation;

    QString userFile; ///< Written by sync(); also the top layer.
    QStringList files; ///< All layers' paths, lowest priority first; the last is userFile.
    QList<ZelIniGroups> layers; ///< Parsed contents of files, same order.
    Changes pending; ///< Written or deleted since the last sync (nullopt: deleted).

    void computeFiles();
    void load();
    std::optional<QString> lookup(const QString &group, const QString &key) const;
    QStringList keys(const QString &group) const;

    /// The system configuration folders of @p type, highest priority first.
    static QStringList systemDirs(QStandardPaths::StandardLocation type);
};

#endif // ZELSHAREDCONFIG_P_H
