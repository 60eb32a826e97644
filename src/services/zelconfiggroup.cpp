/*
 * Translates between typed values and the text entries of one named group in a shared
 * configuration. Reads look up the text and convert it to the type of the caller's default; writes
 * turn the value into text, check that the file format can hold it and queue it in the
 * configuration's pending entries, which sync() then passes on. A group without a configuration
 * returns defaults and refuses writes.
 */
#include "zelconfiggroup.h"

#include "zelsharedconfig_p.h"

#include <QStringList>

class ZelConfigGroupPrivate
{
public:
    // Null in a default-constructed group; methods that reach through it test isValid() first.
    ZelSharedConfig::Ptr config;
    QString name;
};

namespace
{
// The type of the default selects the conversion, and text that does not parse gives the default
// back: with a default of 5, "12" reads as 12 but "12x" as 5.
QVariant convert(const QString &text, const QVariant &defaultValue)
{
    bool ok = false;
    switch (defaultValue.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::QString:
        return text;
    case QMetaType::Bool:
        if (const std::optional<bool> b = zelParseBool(text))
            return *b;
        return defaultValue;
    case QMetaType::Int: {
        const int v = text.toInt(&ok);
        return ok ? QVariant(v) : defaultValue;
    }
    case QMetaType::UInt: {
        const uint v = text.toUInt(&ok);
        return ok ? QVariant(v) : defaultValue;
    }
    case QMetaType::LongLong: {
        const qlonglong v = text.toLongLong(&ok);
        return ok ? QVariant(v) : defaultValue;
    }
    case QMetaType::ULongLong: {
        const qulonglong v = text.toULongLong(&ok);
        return ok ? QVariant(v) : defaultValue;
    }
    case QMetaType::Double: {
        const double v = text.toDouble(&ok);
        return ok ? QVariant(v) : defaultValue;
    }
    case QMetaType::Float: {
        const float v = text.toFloat(&ok);
        return ok ? QVariant(v) : defaultValue;
    }
    case QMetaType::QStringList:
        // Splitting an empty text would give a list of one empty string, not an empty list.
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
    case QMetaType::QByteArray:
        return text.toUtf8();
    default: {
        QVariant v(text);
        // Converts v in place, so after a failure the default is returned and v is dropped.
        if (v.convert(defaultValue.metaType()))
            return v;
        return defaultValue;
    }
    }
}

// No value means the type cannot be stored; an invalid QVariant is different and becomes empty
// text.
std::optional<QString> toText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // The items "a" and "b" become "a,b"; a single item "a,b" is refused, since it would be read
    // back as two.
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        for (const QString &item : list) {
            if (item.contains(QLatin1Char(',')))
                return std::nullopt; // cannot be told apart when read back
        }
        return list.join(QLatin1Char(','));
    }
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        if (value.canConvert<QString>())
            return value.toString();
        return std::nullopt;
    }
}
} // namespace

ZelConfigGroup::ZelConfigGroup()
    : d(new ZelConfigGroupPrivate)
{
}

ZelConfigGroup::ZelConfigGroup(ZelSharedConfig::Ptr config, const QString &name)
    : d(new ZelConfigGroupPrivate{std::move(config), name})
{
}

// Each group has its own private object, so assigning to a copy later does not change this group's
// name.
ZelConfigGroup::ZelConfigGroup(const ZelConfigGroup &other)
    : d(new ZelConfigGroupPrivate(*other.d))
{
}

ZelConfigGroup &ZelConfigGroup::operator=(const ZelConfigGroup &other)
{
    if (this != &other)
        *d = *other.d;
    return *this;
}

ZelConfigGroup::~ZelConfigGroup() = default;

bool ZelConfigGroup::isValid() const
{
    return !d->config.isNull();
}

QString ZelConfigGroup::name() const
{
    return d->name;
}

ZelSharedConfig::Ptr ZelConfigGroup::config() const
{
    return d->config;
}

bool ZelConfigGroup::exists() const
{
    return isValid() && d->config->hasGroup(d->name);
}

QStringList ZelConfigGroup::keyList() const
{
    return isValid() ? d->config->d->keys(d->name) : QStringList();
}

bool ZelConfigGroup::hasKey(const QString &key) const
{
    // An entry with empty text still counts as present.
    return isValid() && d->config->d->lookup(d->name, key).has_value();
}

QVariant ZelConfigGroup::readEntry(const QString &key, const QVariant &defaultValue) const
{
    if (!isValid())
        return defaultValue;
    const std::optional<QString> text = d->config->d->lookup(d->name, key);
    if (!text)
        return defaultValue;
    return convert(*text, defaultValue);
}

QString ZelConfigGroup::readEntry(const QString &key, const QString &defaultValue) const
{
    if (!isValid())
        return defaultValue;
    return d->config->d->lookup(d->name, key).value_or(defaultValue);
}

QString ZelConfigGroup::readEntry(const QString &key, const char *defaultValue) const
{
    return readEntry(key, QString::fromUtf8(defaultValue));
}

QStringList ZelConfigGroup::readEntry(const QString &key, const QStringList &defaultValue) const
{
    // The explicit QVariant carries the list type that makes convert() split at commas; passing
    // the list itself would call this overload again without end.
    return readEntry(key, QVariant(defaultValue)).toStringList();
}

// All checks come before the pending entries are touched, so false means nothing was changed.
// Lengths count UTF-8 bytes: a key of 3 and a value of 4 make a line of 3 + 1 + 4 = 8.
bool ZelConfigGroup::writeEntry(const QString &key, const QVariant &value)
{
    if (!isValid() || !ZelIniFile::isWritableKey(key) || !ZelIniFile::isWritableGroup(d->name))
        return false;
    const std::optional<QString> text = toText(value);
    if (!text || !ZelIniFile::isWritableValue(*text))
        return false;
    // The reader skips longer lines: such an entry (or its group's header)
    // would be written and then lost.
    if (key.toUtf8().size() + 1 + text->toUtf8().size() > ZelIniFile::maxLineLength
        || d->name.toUtf8().size() + 2 > ZelIniFile::maxLineLength)
        return false;
    // A missing key has no value and so differs even from empty text; writing an empty entry for
    // the first time is a change.
    if (d->config->d->lookup(d->name, key) == text)
        return true; // unchanged; keeps the file untouched
    // Replaces an earlier pending write or deletion of the same key.
    d->config->d->pending[d->name].insert(key, *text);
    return true;
}

bool ZelConfigGroup::writeEntry(const QString &key, const QString &value)
{
    // Wrapping in QVariant selects the checking overload; a plain string would call this one
    // again.
    return writeEntry(key, QVariant(value));
}

bool ZelConfigGroup::writeEntry(const QString &key, const char *value)
{
    return writeEntry(key, QVariant(QString::fromUtf8(value)));
}

void ZelConfigGroup::deleteEntry(const QString &key)
{
    if (!isValid())
        return;
    // A deletion is queued as a key without a value. Taking the key out of the pending entries
    // would merely forget an unsaved write.
    d->config->d->pending[d->name].insert(key, std::nullopt);
}

// The call names no group: it concerns the whole configuration, not just this group's entries.
bool ZelConfigGroup::sync()
{
    return isValid() && d->config->sync();
}
