#ifndef ZELCONFIGGROUP_H
#define ZELCONFIGGROUP_H

#include "zelcompletion_export.h"
#include "zelsharedconfig.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class ZelConfigGroupPrivate;

/**
 * @brief One named group of a ZelSharedConfig.
 *
 * A light value: copies refer to the same group of the same configuration.
 * Reading converts the stored text to the type of the default value:
 * booleans accept true/false, 1/0, yes/no and on/off in any letter case;
 * numbers use the C locale; a string list is stored comma-separated. A
 * value that does not convert gives the default.
 */
class ZELCOMPLETION_EXPORT ZelConfigGroup
{
public:
    /// An invalid group that belongs to no configuration.
    ZelConfigGroup();
    /// The group @p name of @p config.
    ZelConfigGroup(ZelSharedConfig::Ptr config, const QString &name);
    /// Another handle to the same group.
    ZelConfigGroup(const ZelConfigGroup &other);
    /// Makes this a handle to the group of @p other.
    ZelConfigGroup &operator=(const ZelConfigGroup &other);
    /// Releases the handle (the configuration lives on while shared).
    ~ZelConfigGroup();

    /// Whether the group belongs to a configuration.
    bool isValid() const;
    /// The group's name.
    QString name() const;
    /// The configuration the group belongs to.
    ZelSharedConfig::Ptr config() const;
    /// Whether the group holds at least one entry.
    bool exists() const;
    /// The keys of the group's entries, sorted.
    QStringList keyList() const;
    /// Whether the group has an entry @p key.
    bool hasKey(const QString &key) const;

    /**
     * The entry @p key converted to the type of @p defaultValue, or
     * @p defaultValue when the entry is missing or does not convert. With an
     * invalid default the stored text is returned as a QString.
     */
    QVariant readEntry(const QString &key, const QVariant &defaultValue) const;
    /// The entry @p key as text, or @p defaultValue when it is missing.
    QString readEntry(const QString &key, const QString &defaultValue) const;
    /// The entry @p key as text, or @p defaultValue when it is missing.
    QString readEntry(const QString &key, const char *defaultValue = nullptr) const;
    /// The entry @p key as a list of strings, or @p defaultValue when it is missing.
    QStringList readEntry(const QString &key, const QStringList &defaultValue) const;
    /// Typed reading: the entry @p key converted to T, or @p defaultValue.
    template<typename T>
    T readEntry(const QString &key, const T &defaultValue) const
    {
        return qvariant_cast<T>(readEntry(key, QVariant::fromValue(defaultValue)));
    }

    /**
     * Sets entry @p key to @p value in memory; sync() writes it to the
     * user's file. Booleans are written as "true"/"false", string lists
     * comma-separated. Keys and values that the file format cannot hold (an
     * empty key, a key with "=" or a line break or surrounding whitespace,
     * or one starting with "[", "#" or ";"; a value with a line break; any
     * text with an unpaired surrogate, which UTF-8 cannot hold) are
     * refused and leave the entry unchanged, so a written file always reads
     * back the same.
     * @return whether the entry was written.
     */
    bool writeEntry(const QString &key, const QVariant &value);
    /// Writes a text entry; see the QVariant overload.
    bool writeEntry(const QString &key, const QString &value);
    /// Writes a text entry; see the QVariant overload.
    bool writeEntry(const QString &key, const char *value);
    /// Removes entry @p key (from the user's file on the next sync()).
    void deleteEntry(const QString &key);
    /// Writes pending changes of the whole configuration; see ZelSharedConfig::sync().
    bool sync();

private:
    std::unique_ptr<ZelConfigGroupPrivate> d;
};

#endif // ZELCONFIGGROUP_H
