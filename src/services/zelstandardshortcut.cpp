/*
 * Answers which key sequences trigger a standard action by laying a process-wide table of
 * overrides over defaults compiled into a switch. The table is filled from the configuration the
 * first time shortcut() or setShortcut() needs it, and a mutex guards it from then on. The named
 * getters all go through shortcut(), so they see the same overrides. Changing or resetting the
 * table raises a revision number, by which callers that cache key lists notice that theirs are
 * outdated.
 */
#include "zelstandardshortcut.h"

#include "zelconfiggroup.h"
#include "zelservices_p.h"
#include "zelsharedconfig.h"

#include <QAtomicInt>
#include <QHash>
#include <QMetaEnum>
#include <QMutex>
#include <QMutexLocker>

namespace
{
// The mutex guards both other members. An action missing from the table uses its default, while
// one stored with an empty list has no keys, so the two must not be confused.
struct Bindings {
    QMutex mutex;
    bool loaded = false;
    QHash<int, QList<QKeySequence>> keys; ///< Only actions that differ from their default.
};
Q_GLOBAL_STATIC(Bindings, bindings)
// Raised on every change of the bindings.
QAtomicInt revision;

QMetaEnum metaEnum()
{
    return QMetaEnum::fromType<ZelStandardShortcut::StandardShortcut>();
}

// Key sequences from the configuration's text; names that do not denote a
// key are dropped.
QList<QKeySequence> parseKeys(const QString &text)
{
    QList<QKeySequence> result;
    const QList<QKeySequence> parsed = QKeySequence::listFromString(text, QKeySequence::PortableText);
    for (const QKeySequence &seq : parsed) {
        // A sequence of several key presses is kept or dropped as a whole: one unknown key in it
        // rejects the sequence, but not the others in the list.
        bool known = !seq.isEmpty();
        for (int i = 0; known && i < seq.count(); ++i)
            known = seq[i].key() != Qt::Key_unknown;
        if (known)
            result.append(seq);
    }
    return result;
}

// The caller must hold the mutex. It is not recursive, so calling shortcut() or setShortcut() from
// here would deadlock.
void load(Bindings &b)
{
    // The user's file wins over those of the system folders.
    const ZelSharedConfig::Ptr config =
        ZelSharedConfig::openConfig(QStringLiteral("zelglobals"), ZelSharedConfig::CascadeConfig);
    const ZelConfigGroup group(config, QStringLiteral("Shortcuts"));
    const QMetaEnum e = metaEnum();
    for (int i = 0; i < e.keyCount(); ++i) {
        const auto id = ZelStandardShortcut::StandardShortcut(e.value(i));
        if (id == ZelStandardShortcut::AccelNone || b.keys.contains(id))
            continue;
        const QString name = QString::fromLatin1(e.key(i));
        // Tells a missing entry, which keeps the default, from one with an empty value, which
        // passes the check below and is stored as an empty list.
        if (!group.hasKey(name))
            continue;
        const QString text = group.readEntry(name, QString());
        const QList<QKeySequence> keys = parseKeys(text);
        // A value that names no valid key at all is a mistake, not a wish
        // for no key: keep the default then.
        if (!text.trimmed().isEmpty() && keys.isEmpty())
            continue;
        b.keys.insert(id, keys);
    }
    b.loaded = true;
}

QList<QKeySequence> seq(std::initializer_list<QKeyCombination> combos)
{
    QList<QKeySequence> result;
    for (const QKeyCombination c : combos)
        result.append(QKeySequence(c));
    return result;
}
} // namespace

// Bindings made with setShortcut() are lost too, as they live only in this table. The files are
// read again at the next shortcut() or setShortcut(), not here.
void zelResetStandardShortcuts()
{
    Bindings &b = *bindings();
    QMutexLocker lock(&b.mutex);
    b.keys.clear();
    b.loaded = false;
    revision.ref();
}

// A cache should fetch this number before the keys: a change in between then makes the cache look
// outdated rather than current. The first lazy read of the configuration does not raise it.
int zelStandardShortcutRevision()
{
    return revision.loadAcquire();
}

// Needs no lock, since it never looks at the table. Values without a case, and AccelNone, give an
// empty list.
QList<QKeySequence> ZelStandardShortcut::defaultShortcut(StandardShortcut id)
{
    switch (id) {
    case Copy:
        return seq({Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_Insert});
    case Paste:
        return seq({Qt::CTRL | Qt::Key_V, Qt::SHIFT | Qt::Key_Insert});
    case PasteSelection:
        return seq({Qt::CTRL | Qt::SHIFT | Qt::Key_Insert});
    case Cut:
        return seq({Qt::CTRL | Qt::Key_X, Qt::SHIFT | Qt::Key_Delete});
    case Undo:
        return seq({Qt::CTRL | Qt::Key_Z});
    case Redo:
        return seq({Qt::CTRL | Qt::SHIFT | Qt::Key_Z});
    case DeleteWordBack:
        return seq({Qt::CTRL | Qt::Key_Backspace});
    case DeleteWordForward:
        return seq({Qt::CTRL | Qt::Key_Delete});
    case BackwardWord:
        return seq({Qt::CTRL | Qt::Key_Left});
    case ForwardWord:
        return seq({Qt::CTRL | Qt::Key_Right});
    case BeginningOfLine:
        return seq({QKeyCombination(Qt::Key_Home)});
    case EndOfLine:
        return seq({QKeyCombination(Qt::Key_End)});
    case RotateUp:
        return seq({QKeyCombination(Qt::Key_Up)});
    case RotateDown:
        return seq({QKeyCombination(Qt::Key_Down)});
    case TextCompletion:
        return seq({Qt::CTRL | Qt::Key_E});
    case PrevCompletion:
        return seq({Qt::CTRL | Qt::Key_Up});
    case NextCompletion:
        return seq({Qt::CTRL | Qt::Key_Down});
    case SubstringCompletion:
        return seq({Qt::CTRL | Qt::Key_T});
    case ShowCompletions:
        return seq({Qt::ALT | Qt::Key_Down});
    case DeleteCompletionEntry:
        return seq({Qt::SHIFT | Qt::Key_Delete});
    case AccelNone:
        break;
    }
    return {};
}

QList<QKeySequence> ZelStandardShortcut::shortcut(StandardShortcut id)
{
    Bindings &b = *bindings();
    {
        QMutexLocker lock(&b.mutex);
        if (!b.loaded)
            load(b);
        // An entry with an empty list is returned as it is and does not fall back to the default.
        // The result is copied before the lock is released.
        const auto it = b.keys.constFind(id);
        if (it != b.keys.cend())
            return it.value();
    }
    return defaultShortcut(id);
}

void ZelStandardShortcut::setShortcut(StandardShortcut id, const QList<QKeySequence> &keys)
{
    // Also rejects integers cast to the enumeration: 20, for example, lies in the gap between 14
    // and 44, has no name and is ignored.
    if (id == AccelNone || name(id).isEmpty())
        return;
    Bindings &b = *bindings();
    QMutexLocker lock(&b.mutex);
    // Read the user's bindings first, so that a later first read cannot
    // undo this one.
    if (!b.loaded)
        load(b);
    b.keys.insert(id, keys);
    revision.ref();
}

QString ZelStandardShortcut::name(StandardShortcut id)
{
    // AccelNone is an enumerator with a name of its own, so it has to be singled out. For a value
    // without a name valueToKey() returns null, which becomes an empty string.
    if (id == AccelNone)
        return QString();
    return QString::fromLatin1(metaEnum().valueToKey(id));
}

ZelStandardShortcut::StandardShortcut ZelStandardShortcut::find(const QString &name)
{
    bool ok = false;
    const int value = metaEnum().keyToValue(name.toLatin1().constData(), &ok);
    // The flag is needed because keyToValue() reports failure as -1, which is no enumerator. The
    // match is case-sensitive, so "copy" gives AccelNone.
    return ok ? StandardShortcut(value) : AccelNone;
}

QList<QKeySequence> ZelStandardShortcut::copy()
{
    return shortcut(Copy);
}
QList<QKeySequence> ZelStandardShortcut::paste()
{
    return shortcut(Paste);
}
QList<QKeySequence> ZelStandardShortcut::pasteSelection()
{
    return shortcut(PasteSelection);
}
QList<QKeySequence> ZelStandardShortcut::cut()
{
    return shortcut(Cut);
}
QList<QKeySequence> ZelStandardShortcut::undo()
{
    return shortcut(Undo);
}
QList<QKeySequence> ZelStandardShortcut::redo()
{
    return shortcut(Redo);
}
QList<QKeySequence> ZelStandardShortcut::deleteWordBack()
{
    return shortcut(DeleteWordBack);
}
QList<QKeySequence> ZelStandardShortcut::deleteWordForward()
{
    return shortcut(DeleteWordForward);
}
QList<QKeySequence> ZelStandardShortcut::backwardWord()
{
    return shortcut(BackwardWord);
}
QList<QKeySequence> ZelStandardShortcut::forwardWord()
{
    return shortcut(ForwardWord);
}
QList<QKeySequence> ZelStandardShortcut::beginningOfLine()
{
    return shortcut(BeginningOfLine);
}
QList<QKeySequence> ZelStandardShortcut::endOfLine()
{
    return shortcut(EndOfLine);
}
QList<QKeySequence> ZelStandardShortcut::rotateUp()
{
    return shortcut(RotateUp);
}
QList<QKeySequence> ZelStandardShortcut::rotateDown()
{
    return shortcut(RotateDown);
}
// The getter's name differs from its enumerator here; the configuration key is still
// "TextCompletion".
QList<QKeySequence> ZelStandardShortcut::completeText()
{
    return shortcut(TextCompletion);
}
QList<QKeySequence> ZelStandardShortcut::prevCompletion()
{
    return shortcut(PrevCompletion);
}
QList<QKeySequence> ZelStandardShortcut::nextCompletion()
{
    return shortcut(NextCompletion);
}
QList<QKeySequence> ZelStandardShortcut::substringCompletion()
{
    return shortcut(SubstringCompletion);
}
QList<QKeySequence> ZelStandardShortcut::showCompletions()
{
    return shortcut(ShowCompletions);
}
QList<QKeySequence> ZelStandardShortcut::deleteCompletionEntry()
{
    return shortcut(DeleteCompletionEntry);
}
