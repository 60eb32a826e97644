// Fuzz harness for the configuration reader: arbitrary bytes as the contents
// of an INI file, read by the in-memory parser, by the file reader and
// through ZelSharedConfig / ZelConfigGroup; then entries are written back
// (ZelIniFile::apply and ZelConfigGroup::writeEntry + sync) and the rewritten
// file must read back exactly as expected.
//
// Input layout: one flag byte, one byte n, n bytes that describe the changes,
// then the file's contents.
#include "fuzzinput.h"

#include <zelconfiggroup.h>
#include <zelinifile_p.h>
#include <zelsharedconfig.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <optional>

namespace
{
// Shared by all inputs of the process. Destroying the object at exit removes the directory.
std::unique_ptr<QTemporaryDir> tempDir;

// The two halves of a surrogate pair make a character only next to each
// other and in this order; alone they cannot be written.
const char16_t keyAlphabet[] = {u'k',  u'e', u'y',   u' ',   u'=', u'[',   u']',  u'#', u';',   u'\n', u'\r',
                                u'\t', u'a', 0x00E9, 0xFEFF, u'1', 0x0000, u'\\', u'"', 0xD83D, 0xDE00};
// Counts elements rather than bytes, as a char16_t is wider than one byte; makeText() uses it as
// its modulus.
constexpr int keyAlphabetSize = int(sizeof keyAlphabet / sizeof keyAlphabet[0]);

// Yields 0 to 5 UTF-16 units. The text may be empty, hold line breaks or contain half a surrogate
// pair, so callers must filter it through the isWritable functions before expecting it to survive
// a round trip.
QString makeText(ZelFuzzReader &in)
{
    const int len = in.byte() % 6;
    QString s;
    for (int i = 0; i < len; ++i)
        s.append(QChar(keyAlphabet[in.byte() % keyAlphabetSize]));
    return s;
}

using Changes = QHash<QString, QHash<QString, std::optional<QString>>>;

// Sorting makes an input byte pick the same group in every run, which keeps a failure
// reproducible, and lets lists of names be compared directly.
QStringList sortedKeys(const ZelIniGroups &groups)
{
    QStringList l = groups.keys();
    std::sort(l.begin(), l.end());
    return l;
}

QStringList sortedKeys(const ZelIniGroup &group)
{
    QStringList l = group.keys();
    std::sort(l.begin(), l.end());
    return l;
}

// Every group, key and value is what the format can have produced.
void checkShape(const ZelIniGroups &groups)
{
    for (auto g = groups.cbegin(); g != groups.cend(); ++g) {
        // The model in LLVMFuzzerTestOneInput() drops a group with its last entry to match this
        // rule.
        ZEL_FUZZ_CHECK(!g.value().isEmpty(), "group %s without entries", zelFuzzShow(g.key()).constData());
        // An empty group name passes; only surrounding whitespace and line breaks are ruled out.
        ZEL_FUZZ_CHECK(g.key() == g.key().trimmed() && !g.key().contains(QLatin1Char('\n')), "group name %s",
                       zelFuzzShow(g.key()).constData());
        for (auto e = g.value().cbegin(); e != g.value().cend(); ++e) {
            const QString &key = e.key();
            // A key cannot hold '=', because that character ends it. Values are not checked for
            // '=' and may contain it.
            ZEL_FUZZ_CHECK(!key.isEmpty() && key == key.trimmed() && !key.contains(QLatin1Char('=')), "key %s",
                           zelFuzzShow(key).constData());
            // Written back at the start of a line, such a key would read as a comment or a group
            // header instead of an entry.
            ZEL_FUZZ_CHECK(!key.startsWith(QLatin1Char('#')) && !key.startsWith(QLatin1Char(';'))
                               && !key.startsWith(QLatin1Char('[')),
                           "key %s", zelFuzzShow(key).constData());
            ZEL_FUZZ_CHECK(e.value() == e.value().trimmed() && !e.value().contains(QLatin1Char('\n')), "value %s",
                           zelFuzzShow(e.value()).constData());
            ZEL_FUZZ_CHECK(!key.contains(QChar(0)) && !e.value().contains(QChar(0)), "NUL in an entry");
        }
    }
}

void checkSame(const ZelIniGroups &got, const ZelIniGroups &expected, const char *what)
{
    // The comparison decides here. What follows only looks for the first differing entry in sorted
    // order, so that the message names it.
    if (got == expected)
        return;
    for (const QString &g : sortedKeys(expected)) {
        // The group may be absent from got, in which case value() gives an empty one and its first
        // expected entry is reported as missing.
        const ZelIniGroup a = got.value(g);
        const ZelIniGroup &b = expected[g];
        for (const QString &k : sortedKeys(b)) {
            ZEL_FUZZ_CHECK(a.contains(k) && a.value(k) == b.value(k), "%s: [%s] %s = %s, expected %s", what,
                           zelFuzzShow(g).constData(), zelFuzzShow(k).constData(),
                           zelFuzzShow(a.value(k, QStringLiteral("<missing>"))).constData(),
                           zelFuzzShow(b.value(k)).constData());
        }
    }
    // The opposite direction: entries that were read although nothing expects them.
    for (const QString &g : sortedKeys(got)) {
        for (const QString &k : sortedKeys(got.value(g)))
            ZEL_FUZZ_CHECK(expected.value(g).contains(k), "%s: unexpected [%s] %s = %s", what,
                           zelFuzzShow(g).constData(), zelFuzzShow(k).constData(),
                           zelFuzzShow(got.value(g).value(k)).constData());
    }
    // Reached when the maps differ but no entry does, for example when a group without entries
    // exists on one side only.
    ZEL_FUZZ_CHECK(false, "%s: groups differ", what);
}

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened gives an empty array, so a missing file compares equal to empty
    // contents.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    // A short write counts as failure. The file is closed on return, before any reader opens the
    // path.
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // In memory where possible: every input writes a file.
    if (QDir(QStringLiteral("/dev/shm")).exists())
        tempDir = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/zelfuzz-XXXXXX"));
    // Covers both a system without /dev/shm and one where no directory could be created there.
    if (!tempDir || !tempDir->isValid())
        tempDir = std::make_unique<QTemporaryDir>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Serves a driver that calls this function without having run the initializer.
    if (!tempDir)
        LLVMFuzzerInitialize(nullptr, nullptr);
    ZelFuzzReader in(data, size);
    const uint8_t flags = in.byte();
    const uint8_t changeLength = in.byte();
    const QByteArray changeBytes = in.bytes(changeLength);
    QByteArray file = in.rest();

    // Lines around the longest parsed length, and a byte order mark, are
    // too rare to be found by mutation alone.
    const bool pad = (flags & 0x3f) == 0x3f; // rare: long lines are slow
    // The top two flag bits add 0 to 3, so the padding runs from maxLineLength - 2 to
    // maxLineLength + 1. Flags 0xBF give exactly maxLineLength, to which the original first line
    // is then added.
    if (pad) {
        // The first line grows to about the longest parsed length.
        file.prepend(QByteArray(ZelIniFile::maxLineLength - 2 + (flags >> 6), 'x'));
    }
    // One flag value in four has bit 4 set and bit 0 clear.
    if (!pad && (flags & 0x11) == 0x10)
        file.prepend("\xEF\xBB\xBF");

    const ZelIniFile plain = ZelIniFile::parse(file);
    // This copy also keeps its lines for serialize() and is the one changed later. The other,
    // plain, stays as parsed and serves as the reference throughout.
    ZelIniFile kept = ZelIniFile::parse(file, true);
    // Checking plain is enough, as the next call requires kept to hold the same groups.
    checkShape(plain.groups);
    checkSame(kept.groups, plain.groups, "parse with lines");
    checkSame(ZelIniFile::parse(kept.serialize()).groups, plain.groups, "parse(serialize())");

    // The files are slow (several milliseconds); most inputs stop at the
    // parser.
    const bool onDisk = (flags & 0xe0) == 0xe0 && (changeLength & 3) == 3;
    const QString path = tempDir->filePath(QStringLiteral("fuzzrc"));
    // True for 1 in 32 combinations of the two leading bytes: three flag bits (1 in 8) and two
    // length bits (1 in 4) must all be set.
    if (onDisk) {
        ZEL_FUZZ_CHECK(writeFile(path, file), "cannot write the temporary file");
        checkSame(ZelIniFile::read(path).groups, plain.groups, "read()");
        checkSame(ZelIniFile::read(path, true).groups, plain.groups, "read() with lines");
    }

    // Changes: existing or new groups and keys, new values or removals.
    ZelFuzzReader ch(reinterpret_cast<const uint8_t *>(changeBytes.constData()), size_t(changeBytes.size()));
    // An optional without a value stands for a removal.
    Changes changes;
    ZelIniGroups tooLong;
    // The model of the final contents: it starts as what was parsed and receives each change
    // below, without using apply() or the public classes.
    ZelIniGroups expected = plain.groups;
    const QStringList groupNames = sortedKeys(plain.groups);
    // Every round takes at least the byte for how, so the loop ends with the input.
    while (!ch.atEnd()) {
        // Bit 0 asks for an existing group, bit 1 for an existing key and bit 2 for a removal. A
        // value of 3 overwrites an existing entry and 7 removes one; where nothing exists to
        // choose from, a made-up name is used.
        const uint8_t how = ch.byte();
        QString group =
            (how & 1) && !groupNames.isEmpty() ? groupNames.at(ch.byte() % groupNames.size()) : makeText(ch);
        // Taken from the parsed file, not from changes collected so far. A new group has no keys
        // here, so its key is made up.
        const QStringList keys = sortedKeys(plain.groups.value(group));
        QString key = (how & 2) && !keys.isEmpty() ? keys.at(ch.byte() % keys.size()) : makeText(ch);
        std::optional<QString> value;
        if (!(how & 4))
            value = makeText(ch);
        // Names and values the format cannot express are skipped, since the model would otherwise
        // expect entries that no file can hold.
        if (!ZelIniFile::isWritableGroup(group) || !ZelIniFile::isWritableKey(key)
            || (value && !ZelIniFile::isWritableValue(*value)))
            continue;
        // A line longer than the reader takes would be lost: ZelIniFile's
        // callers must not write one, and writeEntry must refuse it.
        if (value && (key.toUtf8().size() + 1 + value->toUtf8().size() > ZelIniFile::maxLineLength)) {
            // The length is counted in UTF-8 bytes plus one for '=', so é counts twice. As
            // makeText() gives at most five units, only a long key taken from the file gets here.
            tooLong[group][key] = *value;
            continue;
        }
        // A later change to the same key replaces the earlier one, so the order in which the map
        // is walked does not matter.
        changes[group][key] = value;
    }
    for (auto g = changes.cbegin(); g != changes.cend(); ++g) {
        for (auto e = g.value().cbegin(); e != g.value().cend(); ++e) {
            if (e.value()) {
                expected[g.key()].insert(e.key(), *e.value());
            } else {
                // The subscript creates the group if it is absent. Removing the group once it is
                // empty undoes that, so deleting a key that never existed leaves the model as it
                // was.
                expected[g.key()].remove(e.key());
                if (expected[g.key()].isEmpty())
                    expected.remove(g.key());
            }
        }
    }
    kept.apply(changes);
    // Checked twice: first the groups in memory, then those parsed from the serialized text, so
    // that a change made in only one of the two places is noticed.
    checkSame(kept.groups, expected, "apply() groups");
    checkSame(ZelIniFile::parse(kept.serialize()).groups, expected, "parse(apply() + serialize())");

    // The same through the public classes, on the file.
    if (onDisk) {
        // The file still holds the original bytes, because apply() above worked on kept in memory
        // only.
        ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig(path, ZelSharedConfig::SimpleConfig);
        ZEL_FUZZ_CHECK(config, "openConfig failed");
        QStringList groupList = config->groupList();
        std::sort(groupList.begin(), groupList.end());
        ZEL_FUZZ_CHECK(groupList == groupNames, "groupList() = %s, expected %s", zelFuzzShow(groupList).constData(),
                       zelFuzzShow(groupNames).constData());
        for (const QString &g : groupNames) {
            const ZelConfigGroup group(config, g);
            const ZelIniGroup &entries = plain.groups[g];
            // Compared without sorting first, so keyList() itself must return sorted keys;
            // groupList() is sorted above and may use any order.
            ZEL_FUZZ_CHECK(group.keyList() == sortedKeys(entries), "keyList() of %s", zelFuzzShow(g).constData());
            for (auto e = entries.cbegin(); e != entries.cend(); ++e) {
                ZEL_FUZZ_CHECK(group.readEntry(e.key(), QString()) == e.value(), "readEntry(%s)",
                               zelFuzzShow(e.key()).constData());
                // Asking with both defaults tells a parsed value from a fallback: a value that is
                // no boolean must give false and then true, while a parsed one gives the same
                // answer twice.
                const std::optional<bool> b = zelParseBool(e.value());
                ZEL_FUZZ_CHECK(group.readEntry(e.key(), false) == b.value_or(false)
                                   && group.readEntry(e.key(), true) == b.value_or(true),
                               "bool readEntry(%s) of %s", zelFuzzShow(e.key()).constData(),
                               zelFuzzShow(e.value()).constData());
            }
        }
        for (auto g = changes.cbegin(); g != changes.cend(); ++g) {
            ZelConfigGroup group(config, g.key());
            for (auto e = g.value().cbegin(); e != g.value().cend(); ++e) {
                if (e.value())
                    ZEL_FUZZ_CHECK(group.writeEntry(e.key(), *e.value()), "writeEntry refused [%s] %s = %s",
                                   zelFuzzShow(g.key()).constData(), zelFuzzShow(e.key()).constData(),
                                   zelFuzzShow(*e.value()).constData());
                else
                    group.deleteEntry(e.key());
            }
        }
        // Runs after the accepted writes. A key may be in both maps, and then the refused write
        // must leave the earlier change standing, because expected contains only that one.
        for (auto g = tooLong.cbegin(); g != tooLong.cend(); ++g) {
            ZelConfigGroup group(config, g.key());
            for (auto e = g.value().cbegin(); e != g.value().cend(); ++e)
                ZEL_FUZZ_CHECK(!group.writeEntry(e.key(), e.value()),
                               "writeEntry took [%s] %s = %s, a line too long to read back",
                               zelFuzzShow(g.key()).constData(), zelFuzzShow(e.key()).constData(),
                               zelFuzzShow(e.value()).constData());
        }
        ZEL_FUZZ_CHECK(config->sync(), "sync() failed");
        // Makes the group list below a test of what was written rather than of the entries changed
        // in memory.
        config->reparseConfiguration();
        QStringList after = config->groupList();
        std::sort(after.begin(), after.end());
        ZEL_FUZZ_CHECK(after == sortedKeys(expected), "groupList() after sync = %s, expected %s",
                       zelFuzzShow(after).constData(), zelFuzzShow(sortedKeys(expected)).constData());
        // Gives up the harness's reference before the file is read independently and removed.
        config.reset();
        checkSame(ZelIniFile::read(path).groups, expected, "the file after sync()");
        // Compares bytes, not entries, so comments, blank lines, line ends and a byte order mark
        // must survive too. Refused overlong writes do not count as changes and must leave the
        // file alone as well.
        if (changes.isEmpty())
            ZEL_FUZZ_CHECK(readFile(path) == file, "sync() without changes rewrote the file");
        // Keeps the next input from starting with this one's file, as all of them use the same
        // path.
        QFile::remove(path);
    }
    return 0;
}
