// Random item sets and operation sequences, checked against a plain model:
// a map from item to weight, filtered by brute force.
#include <zelcompletion.h>

#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <map>

namespace
{
// Two letters in both cases, and nothing else, so that short random texts collide often: there are
// just 64 texts of three letters. Shared prefixes, duplicates and items that differ in case alone
// then turn up within a few steps. The literal 4 in randomText has to agree with the number of
// letters here.
const char s_alphabet[] = "aAbB";

// The typed character comes first and the item's second. Both case forms of a are tried against b
// as it stands, so 'a' meets 'A' and 'A' meets 'a'. A character that is not a letter has to be
// equal.
bool sameIgnoringCase(QChar a, QChar b)
{
    return a == b || (a.isLetter() && (a.toLower() == b || a.toUpper() == b));
}

// An empty text is a prefix of any item, which commonPrefix() and countStartingWith() rely on for
// empty input. matches() has to turn empty text away before it gets here.
bool startsWith(const QString &item, const QString &text, bool ignoreCase)
{
    // Keeps item.at(i) in range in the loop below, which runs over the length of the text.
    if (item.size() < text.size()) {
        return false;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (ignoreCase ? !sameIgnoringCase(text.at(i), item.at(i)) : text.at(i) != item.at(i)) {
            return false;
        }
    }
    return true;
}

// The reference that the engine is held against. The map keeps its keys in QString order, the same
// order that sorted() gives, so the lists built from it can be compared with a sorted engine list
// without sorting them again.
struct Model {
    std::map<QString, quint32> items;
    ZelCompletion::CompOrder order = ZelCompletion::Insertion;

    // The weight counts only while the order is Weighted, and 0 or 1 both count as one. Adding "a"
    // with 0 and then with 5 gives 6 in Weighted order, but 2 in another order.
    void add(const QString &item, unsigned int weight)
    {
        if (item.isEmpty()) {
            return;
        }
        // A new key starts at 0, so the first add and the repeated ones take the same path. Adds
        // are counted in the other orders too, because a later change to Weighted makes the sums
        // visible in stored().
        items[item] += (order == ZelCompletion::Weighted && weight > 1) ? weight : 1;
    }

    QStringList matches(const QString &text, bool ignoreCase) const
    {
        QStringList l;
        // Empty text lists nothing here, though it is a prefix of every item. The prefix
        // completions treat it differently, see commonPrefix().
        if (text.isEmpty()) {
            return l;
        }
        for (const auto &item : items) {
            if (startsWith(item.first, text, ignoreCase)) {
                l.append(item.first);
            }
        }
        return l;
    }

    // The form that items() is expected to return: bare items, or "item:weight" in Weighted order.
    QStringList stored() const
    {
        QStringList l;
        for (const auto &item : items) {
            // The suffix keeps the list sorted because ':' comes before the letters of the
            // alphabet: "a:2" still stands ahead of "aA:1", just as "a" stands ahead of "aA" in
            // the map.
            l.append(order == ZelCompletion::Weighted ? item.first + QLatin1Char(':') + QString::number(item.second)
                                                      : item.first);
        }
        return l;
    }

    // The longest common prefix of all items beginning with text (exact
    // case), or null when there are none.
    QString commonPrefix(const QString &text) const
    {
        QString prefix;
        bool first = true;
        // The first match is taken whole and each later one cuts it down to what they share. With
        // "aB", "aaB" and "aab", the text "a" starts from "aB" and is cut to "a", while "aa"
        // starts from "aaB" and is cut to "aa". The result is never shorter than the text, since
        // each item compared begins with it.
        for (const auto &item : items) {
            if (!startsWith(item.first, text, false)) {
                continue;
            }
            if (first) {
                prefix = item.first;
                first = false;
                continue;
            }
            qsizetype n = 0;
            while (n < prefix.size() && n < item.first.size() && prefix.at(n) == item.first.at(n)) {
                ++n;
            }
            prefix.truncate(n);
        }
        return prefix;
    }

    // Exact case, like commonPrefix(), so that the two describe the same set of items.
    int countStartingWith(const QString &text) const
    {
        int n = 0;
        for (const auto &item : items) {
            n += startsWith(item.first, text, false) ? 1 : 0;
        }
        return n;
    }
};

// Works on its own copy, so the caller's list keeps the order in which the engine returned it and
// can still be checked for that order.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Lists long enough for the bulk insertion to regroup them, in orders that
// a real list may come in.
QStringList bulkList(const QString &kind, quint32 seed)
{
    // A fixed seed makes the list a pure function of its arguments, so a failing row gives the
    // same list when it is run again.
    QRandomGenerator rng(seed);
    auto pick = [&rng](const char *alphabet) {
        return QChar(QLatin1Char(alphabet[rng.bounded(int(qstrlen(alphabet)))]));
    };
    QStringList l;
    // "long": more items than the bulk insertion reads in one stretch, so
    // that the stretches' results are joined.
    const int n = kind == QLatin1String("long") ? 40000 : 6000;
    // "long", "shuffled", "sorted tail" and "runs" have no branch of their own in this loop and
    // take the last one. They differ in the number of items or in the reordering after the loop.
    for (int i = 0; i < n; ++i) {
        QString s;
        if (kind == QLatin1String("wide")) {
            // A root and second level with thousands of children.
            s.append(QChar(char16_t(0x4E00 + rng.bounded(3000))));
            s.append(QChar(char16_t(0x4E00 + rng.bounded(60))));
            // None to two letters more, so some items end at the second level while others go on
            // below it.
            for (int k = int(rng.bounded(3)); k > 0; --k) {
                s.append(pick("abc"));
            }
        } else if (kind == QLatin1String("deep")) {
            // Few and long shared starts: big groups, split again further
            // down.
            s = QString(pick("xy")) + QStringLiteral("ab");
            // Three to ten letters after "xab" or "yab", so all items share one of two
            // three-letter starts.
            for (int k = 3 + int(rng.bounded(8)); k > 0; --k) {
                s.append(pick("abc"));
            }
        } else if (kind == QLatin1String("surrogates")) {
            for (int k = 1 + int(rng.bounded(4)); k > 0; --k) {
                // The four code points have the same high surrogate, 0xD83D, and low surrogates
                // from 0xDE00 to 0xDE03. In code units, the branching therefore falls in the
                // middle of a pair.
                const char32_t cp = 0x1F600 + rng.bounded(4);
                s.append(QString::fromUcs4(&cp, 1));
                if (rng.bounded(3) == 0) {
                    s.append(pick("ab"));
                }
            }
        } else if (kind == QLatin1String("weighted forms")) {
            // The first character is a letter, and colons may follow among the next three. An item
            // can thus hold several colons before any weight is added, and the place where the
            // weight is split off matters.
            s = QString(pick("abAB"));
            for (int k = int(rng.bounded(4)); k > 0; --k) {
                s.append(pick("ab:"));
            }
            // The values 4 and 5 reach the default branch, so a third of the items get no
            // addition.
            switch (rng.bounded(6)) {
            case 0:
                s += QLatin1Char(':') + QString::number(rng.bounded(50));
                break;
            case 1:
                // The number is 2 to the power of 32, one more than a 32-bit unsigned weight can
                // hold.
                s += QStringLiteral(":4294967296"); // does not fit
                break;
            case 2:
                // A colon at the very start. If no other colon follows, there is no item text in
                // front of it to carry a weight.
                s.prepend(QLatin1Char(':'));
                break;
            case 3:
                s += QStringLiteral(":x");
                break;
            default:
                break;
            }
        } else {
            // None to eight letters. With none, an empty string goes into the list, which the
            // insertion has to cope with as well.
            for (int k = int(rng.bounded(9)); k > 0; --k) {
                s.append(pick("abcdeAB"));
            }
            if (rng.bounded(50) == 0) {
                // The upper bound is size + 1, so the character may also land behind the last
                // letter, or be the whole of an empty item.
                s.insert(int(rng.bounded(int(s.size()) + 1)), QChar(0)); // refused
            }
        }
        l.append(s);
        // The copy comes right behind its original, and about a fifth of the items get one. The
        // list is therefore longer than n, by about 1200 for 6000 items.
        if (rng.bounded(5) == 0) {
            l.append(s); // duplicates add up
        }
    }
    if (kind == QLatin1String("sorted tail")) {
        // Sorts the first half and leaves the second as it was drawn, so a sorted stretch runs
        // into an unsorted one.
        std::sort(l.begin(), l.begin() + l.size() / 2);
    } else if (kind == QLatin1String("runs")) {
        // Each first character's items together, but not in code unit order.
        std::stable_sort(l.begin(), l.end(), [](const QString &a, const QString &b) {
            // Descending by the first three code units. The sort is stable, so items that agree in
            // those three, such as "abcd" and "abca", stay in the order in which they were drawn.
            return a.left(3) > b.left(3);
        });
    }
    return l;
}

// Everything the object tells about its items and their matches.
QStringList observe(ZelCompletion &c, const QStringList &prefixes)
{
    QStringList seen = c.items();
    // The spies are set up before the first completion, so they record what the loops below cause.
    // The signals are part of what is compared between objects.
    QSignalSpy matchSpy(&c, &ZelCompletion::match);
    QSignalSpy matchesSpy(&c, &ZelCompletion::matches);
    QSignalSpy multipleSpy(&c, &ZelCompletion::multipleMatches);
    // The object is changed on the way: ignoreCase is set for each pass and the mode for each
    // completion. Callers have to pass the same prefixes for each object, because the entries are
    // compared by position.
    for (const bool ignoreCase : {false, true}) {
        c.setIgnoreCase(ignoreCase);
        for (const QString &prefix : prefixes) {
            seen += c.allMatches(prefix);
            for (const auto mode : {ZelCompletion::CompletionAuto, ZelCompletion::CompletionShortAuto,
                                    ZelCompletion::CompletionDropdown}) {
                c.setCompletionMode(mode);
                seen += c.makeCompletion(prefix);
                // Two steps forward and one back, starting from the completion just made, so that
                // the rotation is observed in both directions. The order of these calls belongs to
                // the recorded sequence.
                seen += c.nextMatch();
                seen += c.nextMatch();
                seen += c.previousMatch();
            }
        }
    }
    c.setIgnoreCase(false);
    // Of match and multipleMatches only the number of emissions is kept; for matches the emitted
    // lists are kept as well.
    seen += QString::number(matchSpy.count());
    for (const QList<QVariant> &args : matchesSpy) {
        seen += args.at(0).toStringList();
    }
    seen += QString::number(multipleSpy.count());
    return seen;
}
}

// Two kinds of check. randomOperations() applies each random step to the engine and to the model
// and compares them after it. bulkMatchesOneByOne() needs no model: it builds three engine objects
// from one list in different ways and compares what observe() tells about them. The random test
// draws from m_rng, so one draw more or less shifts the rest of its sequence.
class TestZelCompletionDifferential : public QObject
{
    Q_OBJECT

    QRandomGenerator m_rng;

    // Both limits are inclusive: randomText(0, 3) draws from bounded(4), which gives 0 to 3. A
    // length of 0 returns an empty string.
    QString randomText(int minLength, int maxLength)
    {
        const int length = minLength + int(m_rng.bounded(maxLength - minLength + 1));
        QString s;
        for (int i = 0; i < length; ++i) {
            s.append(QLatin1Char(s_alphabet[m_rng.bounded(4)]));
        }
        return s;
    }

    QString randomStored(const Model &model)
    {
        // The emptiness test has to come first, since there is no entry to pick from an empty map.
        // One time in three a random text is returned although items exist, so removing an item
        // that is not stored is exercised too.
        if (model.items.empty() || m_rng.bounded(3) == 0) {
            return randomText(1, 5);
        }
        auto it = model.items.begin();
        std::advance(it, m_rng.bounded(int(model.items.size())));
        return it->first;
    }

    // Up to 11 items, empty ones included. In the weighted form about half get a suffix from ":0"
    // to ":5", and an empty text then becomes an item such as ":3".
    QStringList randomList(const Model &model, bool weightedForm)
    {
        QStringList l;
        const int n = int(m_rng.bounded(12));
        for (int i = 0; i < n; ++i) {
            QString s = randomText(0, 5);
            if (weightedForm && m_rng.bounded(2)) {
                s += QLatin1Char(':') + QString::number(m_rng.bounded(6));
            }
            l.append(s);
        }
        Q_UNUSED(model)
        return l;
    }

    // Splits at the last colon in Weighted order: "ab:3" adds "ab" with 3. In ":3" the colon is at
    // position 0, so the whole string is the item and counts as one. A suffix that is not a number
    // reads as 0, which also counts as one.
    static void insertInto(Model &model, const QStringList &list)
    {
        for (const QString &s : list) {
            const qsizetype colon = s.lastIndexOf(QLatin1Char(':'));
            if (model.order == ZelCompletion::Weighted && colon > 0) {
                model.add(s.left(colon), s.mid(colon + 1).toUInt());
            } else {
                model.add(s, 0);
            }
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The collator in randomOperations() takes its rules from the default locale. Fixing the
        // locale keeps the check of the Sorted order independent of the machine's settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void randomOperations_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 60; ++seed) {
            QTest::addRow("seed %u", seed) << seed;
        }
    }
    void randomOperations()
    {
        QFETCH(quint32, seed);
        // Seeding for each row makes the row repeatable by itself, whichever rows ran before it.
        m_rng.seed(seed);
        ZelCompletion c;
        Model model;
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseSensitive);

        for (int step = 0; step < 400; ++step) {
            const QString where = QStringLiteral("seed %1 step %2").arg(seed).arg(step);
            // The values 7 to 11 change nothing, so five steps in twelve only query. Queries then
            // follow each other on an unchanged item set, where stale results or a repeated text
            // would show.
            switch (m_rng.bounded(12)) {
            case 0:
            case 1: {
                const QString item = randomText(0, 5);
                c.addItem(item);
                model.add(item, 0);
                break;
            }
            case 2: {
                const QString item = randomText(1, 5);
                // The weight is drawn and passed in each order, so the test also covers that it is
                // ignored outside Weighted.
                const unsigned int weight = m_rng.bounded(8);
                c.addItem(item, weight);
                model.add(item, weight);
                break;
            }
            case 3: {
                const QString item = randomStored(model);
                c.removeItem(item);
                // Removal drops the item with its whole weight, however often it was added.
                model.items.erase(item);
                break;
            }
            case 4:
                if (m_rng.bounded(8) == 0) {
                    c.clear();
                    model.items.clear();
                } else {
                    const QStringList list = randomList(model, model.order == ZelCompletion::Weighted);
                    c.insertItems(list);
                    insertInto(model, list);
                }
                break;
            case 5:
                if (m_rng.bounded(4) == 0) {
                    const QStringList list = randomList(model, model.order == ZelCompletion::Weighted);
                    c.setItems(list);
                    model.items.clear();
                    insertInto(model, list);
                } else {
                    const auto order = ZelCompletion::CompOrder(m_rng.bounded(3));
                    // The items stay in place when the order changes, and so do their weights in
                    // the model. bounded(3) covers Sorted, Insertion and Weighted.
                    c.setOrder(order);
                    model.order = order;
                }
                break;
            case 6:
                c.setIgnoreCase(m_rng.bounded(2));
                break;
            default:
                break;
            }

            QCOMPARE(c.isEmpty(), model.items.empty());
            QVERIFY2(sorted(c.items()) == model.stored(), qPrintable(where));
            QCOMPARE(c.items().size(), qsizetype(model.items.size()));

            const QString text = randomText(0, 3);
            const bool ignoreCase = c.ignoreCase();
            const QStringList expected = model.matches(text, ignoreCase);
            const QStringList all = c.allMatches(text);
            QVERIFY2(sorted(all) == expected, qPrintable(where));
            checkListOrder(c, model, collator, all, where);

            const QString substring = randomText(0, 2);
            QStringList expectedSubstring;
            // An empty substring is contained in every item, so the expected list is then the
            // whole set. The items are expected without their weights, also in Weighted order.
            for (const auto &item : model.items) {
                if (item.first.contains(substring, Qt::CaseInsensitive)) {
                    expectedSubstring.append(item.first);
                }
            }
            const QStringList substringMatches = c.substringCompletion(substring);
            QVERIFY2(sorted(substringMatches) == expectedSubstring, qPrintable(where));
            // Same order as all items in the object's order, filtered.
            QStringList filtered = c.substringCompletion(QString());
            filtered.erase(std::remove_if(filtered.begin(), filtered.end(),
                                          [&substring](const QString &item) {
                                              return !item.contains(substring, Qt::CaseInsensitive);
                                          }),
                           filtered.end());
            QVERIFY2(substringMatches == filtered, qPrintable(where));

            // Gives the modes 1 to 6. The mode is set anew in each step, so a completion often
            // follows one made in another mode.
            const auto mode = ZelCompletion::CompletionMode(1 + m_rng.bounded(6));
            c.setCompletionMode(mode);
            const QString result = c.makeCompletion(text);
            const QString prefix = model.commonPrefix(text);
            // Empty text completes over all items in the prefix modes, while allMatches() returns
            // nothing for it. This number and expected.size() therefore differ on purpose.
            const int prefixMatches = text.isEmpty() ? int(model.items.size()) : model.countStartingWith(text);
            switch (mode) {
            case ZelCompletion::CompletionNone:
                QVERIFY(result.isNull());
                // Leaves the step here, because the rotation checks after the switch do not apply
                // to this mode.
                continue;
            case ZelCompletion::CompletionShortAuto:
            case ZelCompletion::CompletionManual:
                // Typed texts have at most three letters, so the same text often comes twice in a
                // row. The model's prefix has to be non-null here, because a null result without a
                // match is the ordinary case and is compared below.
                if (mode == ZelCompletion::CompletionManual && result.isNull() && !prefix.isNull()) {
                    break; // the repeated-text case; checked below
                }
                QVERIFY2(result == prefix, qPrintable(where + QLatin1Char(' ') + result + QLatin1Char('/') + prefix));
                QCOMPARE(c.hasMultipleMatches(), prefixMatches > 1);
                break;
            case ZelCompletion::CompletionAuto: {
                const QStringList exact =
                    text.isEmpty() ? model.matches(QStringLiteral(""), false) : model.matches(text, false);
                if (prefixMatches == 0) {
                    QVERIFY(result.isNull());
                } else {
                    // Which of several items wins is left open: the result must extend the common
                    // prefix and be a stored item. For "aab" and "aaB" with the text "a", either
                    // one passes, but "aa" does not.
                    QVERIFY2(result.startsWith(prefix), qPrintable(where));
                    QVERIFY2(model.items.count(result) == 1, qPrintable(where));
                    if (model.order == ZelCompletion::Weighted && prefix == result) {
                        // The prefix itself is an item: it only wins when no
                        // branch below it is heavier.
                        QVERIFY(model.items.count(prefix) == 1);
                    }
                }
                Q_UNUSED(exact)
                QCOMPARE(c.hasMultipleMatches(), prefixMatches > 1);
                break;
            }
            case ZelCompletion::CompletionDropdown:
            case ZelCompletion::CompletionDropdownAuto:
                if (expected.isEmpty()) {
                    QVERIFY(result.isNull());
                } else {
                    // The list in all was taken with the same text and ignoreCase setting, so its
                    // first entry is the expected completion.
                    QCOMPARE(result, all.constFirst());
                }
                QCOMPARE(c.hasMultipleMatches(), expected.size() > 1);
                break;
            }

            if (mode == ZelCompletion::CompletionDropdown || mode == ZelCompletion::CompletionDropdownAuto) {
                // One full turn of the rotation visits every match once and
                // ends where it began.
                QStringList turn;
                // The completion already stands on the first match, so for x, y, z the calls give
                // y, z and x. One step back from x then wraps round to z.
                for (qsizetype i = 0; i < all.size(); ++i) {
                    turn.append(c.nextMatch());
                }
                QCOMPARE(sorted(turn), expected);
                if (!all.isEmpty()) {
                    QCOMPARE(turn.constLast(), all.constFirst());
                    QCOMPARE(c.previousMatch(), all.constLast());
                }
            } else if (m_rng.bounded(2)) {
                // From an empty accumulator the rotation starts a fresh
                // search of the text.
                const QString next = c.nextMatch();
                // The model is asked with the ignoreCase setting, although the completion before
                // it went by exact case. The rotation may thus find items where makeCompletion()
                // found none.
                const QStringList fresh = model.matches(text, ignoreCase);
                if (fresh.isEmpty()
                    || (mode == ZelCompletion::CompletionManual && result.isNull() && !prefix.isNull())) {
                    QVERIFY(fresh.isEmpty() || fresh.contains(next));
                } else {
                    QCOMPARE(next, all.constFirst());
                }
            }
        }
    }

    void bulkMatchesOneByOne_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("allKinds");
        const char *const kinds[] = {"shuffled", "wide", "deep", "surrogates", "weighted forms", "sorted tail", "runs"};
        const char *const orders[] = {"Sorted", "Insertion", "Weighted"}; // the enum's order
        for (const char *kind : kinds) {
            // The number serves as index into the names and, in the test, as the value cast to
            // CompOrder.
            for (int order = 0; order < 3; ++order) {
                QTest::addRow("%s, %s", kind, orders[order]) << QString::fromLatin1(kind) << order << false;
            }
        }
        QTest::addRow("long, Insertion") << QStringLiteral("long") << int(ZelCompletion::Insertion) << false;
        // The match index takes the items along with the tree.
        QTest::addRow("shuffled, Insertion, all match kinds")
            << QStringLiteral("shuffled") << int(ZelCompletion::Insertion) << true;
        QTest::addRow("weighted forms, Weighted, all match kinds")
            << QStringLiteral("weighted forms") << int(ZelCompletion::Weighted) << true;
    }
    // A long list handed over at once builds what the same items added one
    // at a time build, in each order: same items in the same order, weights,
    // matches, completions, rotation and signals.
    void bulkMatchesOneByOne()
    {
        QFETCH(QString, kind);
        QFETCH(int, order);
        QFETCH(bool, allKinds);
        const QStringList list = bulkList(kind, 14);
        ZelCompletion bulk;
        ZelCompletion single;
        ZelCompletion halves;
        // The order is set before any item goes in, because it decides whether ":5" at the end of
        // an item is read as a weight or belongs to the item.
        for (ZelCompletion *c : {&bulk, &single, &halves}) {
            c->setOrder(ZelCompletion::CompOrder(order));
            if (allKinds) {
                c->setMatchKinds(ZelCompletion::AllMatchKinds);
            }
        }
        bulk.setItems(list);
        for (const QString &item : list) {
            // A list of one item is used instead of addItem(), so that weight suffixes are read in
            // the same way as in the bulk lists.
            single.insertItems(QStringList{item});
        }
        // Onto a tree that has items already.
        halves.insertItems(list.mid(0, list.size() / 3));
        // The two parts meet at a third of the list and hold each entry once. The second, larger
        // part falls on a tree already filled by the first.
        halves.insertItems(list.mid(list.size() / 3));

        QSet<QString> prefixSet;
        // Every seventh item gives its first one to four code units as prefixes. Such a cut may
        // split a surrogate pair, which gives a lone high surrogate to search for.
        for (qsizetype i = 0; i < list.size(); i += 7) {
            for (qsizetype n = 1; n <= 4 && n <= list.at(i).size(); ++n) {
                prefixSet.insert(list.at(i).left(n));
            }
        }
        QStringList prefixes(prefixSet.cbegin(), prefixSet.cend());
        // A QSet has no dependable order. Sorting before the cut to 120 makes each run query the
        // same prefixes.
        prefixes.sort();
        if (prefixes.size() > 120) {
            prefixes = prefixes.mid(0, 120);
        }
        const QStringList expected = observe(single, prefixes);
        // Guards against three objects that agree because they hold next to nothing.
        QVERIFY(expected.size() > list.size() / 2);
        QCOMPARE(observe(bulk, prefixes), expected);
        QCOMPARE(observe(halves, prefixes), expected);
    }

private:
    void checkListOrder(const ZelCompletion &c, const Model &model, const QCollator &collator, const QStringList &all,
                        const QString &where)
    {
        // Compares neighbours only, which is enough for a list that should be sorted. The caller
        // has already compared the contents with the model, so model.items.at() finds each item.
        for (qsizetype i = 1; i < all.size(); ++i) {
            switch (c.order()) {
            case ZelCompletion::Weighted:
                // The comparison is signed, so a weight above 0x7FFFFFFF counts as negative in
                // this list.
                QVERIFY2(qint32(model.items.at(all.at(i - 1))) >= qint32(model.items.at(all.at(i))), qPrintable(where));
                break;
            case ZelCompletion::Sorted:
                // Equality is allowed, since the collator may rank two different strings as equal.
                QVERIFY2(collator.compare(all.at(i - 1), all.at(i)) <= 0, qPrintable(where));
                break;
            // These orders have no rule that a pair of neighbours could be checked against with
            // the model, which does not record when an item was added.
            case ZelCompletion::Insertion:
            case ZelCompletion::Frecency:
                break;
            }
        }
        Q_UNUSED(model)
    }
};

QTEST_GUILESS_MAIN(TestZelCompletionDifferential)
#include "tst_zelcompletiondifferential.moc"
