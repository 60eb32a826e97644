#include "zelinifile_p.h"

#include <QSet>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace
{
constexpr qsizetype chunkSize = 64 * 1024;

bool isCommentStart(QChar c)
{
    return c == QLatin1Char('#') || c == QLatin1Char(';');
}

bool hasLineBreakOrNul(QStringView text)
{
    for (QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c.unicode() == 0)
            return true;
    }
    return false;
}

// Unpaired surrogates have no UTF-8 form: they would be written as
// something else.
bool isUnstorable(QStringView text)
{
    return hasLineBreakOrNul(text) || !text.isValidUtf16();
}

bool hasOuterSpace(QStringView text)
{
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}
} // namespace

std::optional<bool> zelParseBool(QStringView text)
{
    const QStringView t = text.trimmed();
    static const char *const truths[] = {"true", "1", "yes", "on"};
    static const char *const lies[] = {"false", "0", "no", "off"};
    for (const char *word : truths) {
        if (t.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const char *word : lies) {
        if (t.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

ZelIniFile ZelIniFile::read(const QString &path, bool keepLines)
{
    ZelIniFile result;
    // Only regular files: a device or a pipe could feed the reader forever.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        result.status = Missing;
        return result;
    }
    if (!info.isFile()) {
        result.status = NotRegular;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = QFileInfo::exists(path) ? Unreadable : Missing;
        return result;
    }
    return read(file, keepLines);
}

ZelIniFile ZelIniFile::read(QIODevice &device, bool keepLines)
{
    ZelIniFile result;
    if (!device.isReadable()) {
        result.status = Unreadable;
        return result;
    }
    QString group;
    QByteArray line;
    bool tooLong = false;
    bool first = true;
    QByteArray chunk;
    for (;;) {
        chunk.resize(chunkSize);
        const qint64 got = device.read(chunk.data(), chunkSize);
        if (got < 0) {
            // What was read so far is not the file: a rewrite would lose the rest.
            ZelIniFile failed;
            failed.status = Unreadable;
            return failed;
        }
        if (got == 0)
            break;
        chunk.truncate(got);
        qsizetype start = 0;
        while (start < chunk.size()) {
            const qsizetype nl = chunk.indexOf('\n', start);
            const qsizetype end = nl < 0 ? chunk.size() : nl;
            const qsizetype room = maxLineLength + 1 - line.size();
            // Kept lines are stored whole so that a rewrite preserves them.
            if (keepLines || end - start <= room) {
                line.append(chunk.constData() + start, end - start);
            } else {
                if (room > 0)
                    line.append(chunk.constData() + start, room);
                tooLong = true;
            }
            if (nl < 0)
                break;
            result.feed(line, tooLong || line.size() > maxLineLength, group, keepLines, first);
            first = false;
            line.clear();
            tooLong = false;
            start = nl + 1;
        }
    }
    if (!line.isEmpty() || tooLong)
        result.feed(line, tooLong || line.size() > maxLineLength, group, keepLines, first);
    return result;
}

ZelIniFile ZelIniFile::parse(const QByteArray &data, bool keepLines)
{
    ZelIniFile result;
    QString group;
    qsizetype start = 0;
    bool first = true;
    while (start < data.size()) {
        qsizetype nl = data.indexOf('\n', start);
        const qsizetype end = nl < 0 ? data.size() : nl;
        const QByteArray line = data.mid(start, end - start);
        result.feed(line, line.size() > maxLineLength, group, keepLines, first);
        first = false;
        if (nl < 0)
            break;
        start = nl + 1;
    }
    return result;
}

void ZelIniFile::feed(const QByteArray &raw, bool tooLong, QString &group, bool keepLines, bool first)
{
    Line line;
    line.group = group;
    if (keepLines)
        line.raw = raw;
    // Anything that is not a line of text is malformed and skipped.
    if (!tooLong && !raw.contains('\0')) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(raw);
        if (!decoder.hasError()) {
            // U+FEFF opening a line is a byte order mark, not content, on
            // every line (the decoder drops one, this the rest): a line must
            // read the same when a rewrite moves it to the top of the file.
            Q_UNUSED(first)
            while (text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
            const QStringView t = QStringView(text).trimmed();
            if (t.isEmpty() || isCommentStart(t.front())) {
                // blank or comment
            } else if (t.front() == QLatin1Char('[')) {
                if (t.size() >= 2 && t.back() == QLatin1Char(']')) {
                    group = t.mid(1, t.size() - 2).trimmed().toString();
                    line.kind = Line::Group;
                    line.group = group;
                }
            } else {
                const qsizetype eq = t.indexOf(QLatin1Char('='));
                if (eq > 0) {
                    const QStringView key = t.left(eq).trimmed();
                    if (!key.isEmpty()) {
                        line.kind = Line::Entry;
                        line.key = key.toString();
                        groups[group].insert(line.key, t.mid(eq + 1).trimmed().toString());
                    }
                }
            }
        }
    }
    if (keepLines)
        lines.append(std::move(line));
}

void ZelIniFile::apply(const QHash<QString, QHash<QString, std::optional<QString>>> &changes)
{
    // A fixed order (removals first, then by group and key) makes the
    // written file the same whatever order the changes were made in.
    struct Change {
        QString group;
        QString key;
        std::optional<QString> value;
    };
    QList<Change> ordered;
    for (auto g = changes.cbegin(); g != changes.cend(); ++g) {
        for (auto e = g.value().cbegin(); e != g.value().cend(); ++e)
            ordered.append(Change{g.key(), e.key(), e.value()});
    }
    std::sort(ordered.begin(), ordered.end(), [](const Change &a, const Change &b) {
        if (a.value.has_value() != b.value.has_value())
            return !a.value.has_value();
        if (a.group != b.group)
            return a.group < b.group;
        return a.key < b.key;
    });

    // Removals in one pass over the lines.
    QSet<std::pair<QString, QString>> removed;
    for (const Change &change : std::as_const(ordered)) {
        if (change.value)
            continue;
        removed.insert({change.group, change.key});
        const auto g = groups.find(change.group);
        if (g != groups.end()) {
            g->remove(change.key);
            if (g->isEmpty())
                groups.erase(g);
        }
    }
    if (!removed.isEmpty()) {
        lines.removeIf([&](const Line &l) {
            return l.kind == Line::Entry && removed.contains({l.group, l.key});
        });
    }

    // Where each key last occurs (the occurrence that wins on reading) and
    // where each group's last section ends, found once: scanning the lines
    // for every change made a big sync quadratic.
    QHash<std::pair<QString, QString>, qsizetype> lastEntry;
    QHash<QString, qsizetype> groupEnd;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line &l = lines.at(i);
        if (l.kind == Line::Entry)
            lastEntry.insert({l.group, l.key}, i);
        if (l.kind == Line::Group || l.kind == Line::Entry)
            groupEnd.insert(l.group, i + 1);
    }

    // Entries are replaced in place, added after the last one of their
    // group's last section (in change order), or added in a new section at
    // the end; the lines are rebuilt once.
    QHash<qsizetype, QList<Line>> insertBefore;
    QList<Line> newSections;
    QString openSection;
    bool sectionOpen = false;
    bool lastIsBlank = lines.isEmpty() || lines.constLast().raw.trimmed().isEmpty();
    for (const Change &change : std::as_const(ordered)) {
        if (!change.value)
            continue;
        const QString &groupName = change.group;
        const QString &key = change.key;
        groups[groupName].insert(key, *change.value);
        Line entry;
        entry.kind = Line::Entry;
        entry.group = groupName;
        entry.key = key;
        entry.raw = QString(key + QLatin1Char('=') + *change.value).toUtf8();

        const auto last = lastEntry.constFind({groupName, key});
        if (last != lastEntry.cend()) {
            lines[*last] = entry;
            continue;
        }
        const auto end = groupEnd.constFind(groupName);
        if (end != groupEnd.cend() || groupName.isEmpty()) {
            const qsizetype at = end != groupEnd.cend() ? *end : 0;
            // An entry added at the very end before any new section is
            // the line that a new section follows.
            if (at == lines.size() && newSections.isEmpty())
                lastIsBlank = false;
            insertBefore[at].append(entry);
            continue;
        }
        if (!sectionOpen || openSection != groupName) {
            // A new section at the end, set off by a blank line.
            if (!lastIsBlank)
                newSections.append(Line{Line::Other, QByteArray(), groupName, QString()});
            Line header;
            header.kind = Line::Group;
            header.group = groupName;
            header.raw = QString(QLatin1Char('[') + groupName + QLatin1Char(']')).toUtf8();
            newSections.append(header);
            openSection = groupName;
            sectionOpen = true;
        }
        newSections.append(entry);
        lastIsBlank = false;
    }
    if (insertBefore.isEmpty() && newSections.isEmpty())
        return;

    QList<Line> rebuilt;
    rebuilt.reserve(lines.size() + newSections.size() + insertBefore.size());
    for (qsizetype i = 0; i <= lines.size(); ++i) {
        const auto inserts = insertBefore.find(i);
        if (inserts != insertBefore.end()) {
            for (Line &l : *inserts)
                rebuilt.append(std::move(l));
        }
        if (i < lines.size())
            rebuilt.append(std::move(lines[i]));
    }
    for (Line &l : newSections)
        rebuilt.append(std::move(l));
    lines = std::move(rebuilt);
}

QByteArray ZelIniFile::serialize() const
{
    QByteArray out;
    for (const Line &l : lines) {
        out += l.raw;
        out += '\n';
    }
    return out;
}

bool ZelIniFile::writeTo(QFileDevice &device, const QByteArray &data)
{
    return device.write(data) == data.size() && device.flush() && device.error() == QFileDevice::NoError;
}

bool ZelIniFile::isWritableKey(QStringView key)
{
    if (key.isEmpty() || hasOuterSpace(key) || isUnstorable(key))
        return false;
    if (key.contains(QLatin1Char('=')))
        return false;
    const QChar c = key.front();
    return !isCommentStart(c) && c != QLatin1Char('[') && c != QChar(0xFEFF);
}

bool ZelIniFile::isWritableGroup(QStringView group)
{
    if (group.isEmpty())
        return true;
    return !hasOuterSpace(group) && !isUnstorable(group);
}

bool ZelIniFile::isWritableValue(QStringView value)
{
    return !hasOuterSpace(value) && !isUnstorable(value);
}
