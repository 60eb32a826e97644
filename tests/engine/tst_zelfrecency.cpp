// Frecency order: scores that fade with a half-life, picks learned per typed
// text, and the state saved to a real configuration file and read back by a
// new object. Time comes from a clock the test sets.

#include <zelcompletion.h>
#include <zelconfiggroup.h>
#include <zelsharedconfig.h>

#include "zelfrecency_p.h"
#include "zelservices_p.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// Kept in qint64 seconds because the products below grow large: 1000 half-lives of 30 days come to
// 2,592,000,000 seconds, more than a 32-bit int holds.
constexpr qint64 day = 24 * 60 * 60;
// A fixed UTC moment, so results depend on neither the real clock nor the local time zone.
// restoreSkipsMalformedRecords() also writes it, in milliseconds, as the time of its hand-made
// records.
const QDateTime epoch = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

// Decodes UTF-8, so byte escapes such as \xF0\x9F\x98\x80 become one surrogate pair. Lone
// surrogates have no UTF-8 form, which is why those strings are put together from QChar values.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// A completion object in Frecency order whose time the test moves.
struct Fixture {
    // The clock captures this and reads the member now at each call, so moving the time needs no
    // second setClock(). It also ties the completion object to this address: a Fixture must stay
    // where it was built.
    explicit Fixture(const QStringList &items)
    {
        c.setOrder(ZelCompletion::Frecency);
        c.setClock([this]() {
            return now;
        });
        c.setItems(items);
    }
    // Sets an absolute offset from the epoch, not a step from the current time. A smaller value
    // than before moves the clock back, which the decay rows rely on.
    void at(qint64 seconds)
    {
        now = epoch.addSecs(seconds);
    }
    // Each pick is "typed>picked"; a bare text is a use with nothing typed.
    void pick(const QStringList &picks)
    {
        for (const QString &p : picks) {
            // Splits at the first '>', so the typed text can't contain one while the picked text
            // could. "ap>apricot" has it at index 2: left(2) gives "ap" and mid(3) gives
            // "apricot".
            const qsizetype sep = p.indexOf(QLatin1Char('>'));
            if (sep < 0) {
                // A null typed text raises the score of the item but leaves the learned picks and
                // their runs alone, so tests can build up a score without teaching a pick.
                c.recordUse(QString(), p);
            } else {
                c.recordUse(p.left(sep), p.mid(sep + 1));
            }
        }
    }
    // Declared before c, so it is built first and destroyed last: the clock handed to c reads it
    // and must never find it gone.
    QDateTime now = epoch;
    ZelCompletion c;
};

// An empty list gives a null string, so a search that finds nothing shows up as a failed
// comparison instead of an invalid access in constFirst().
QString firstOf(const QStringList &l)
{
    return l.isEmpty() ? QString() : l.constFirst();
}
} // namespace

// Qt Test calls each private slot as a test, and a slot named with _data fills the table for its
// partner, which then runs once per row. The slots share no members; each builds the objects it
// needs, so they can run alone or in another order.
class TestZelFrecency : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void decay_data();
    void decay();
    void decayReorders_data();
    void decayReorders();
    void threshold_data();
    void threshold();
    void exactMatchFirst_data();
    void exactMatchFirst();
    void learnedPrefixLongerText_data();
    void learnedPrefixLongerText();
    void everyListAgrees();
    void completionModes_data();
    void completionModes();
    void rankedTiersBeforeScore();
    void limitsEvict();
    void forgetting();
    void itemsReadPlain();
    void escapeRoundTrip_data();
    void escapeRoundTrip();
    void unescapeRefusesMalformed_data();
    void unescapeRefusesMalformed();
    void restoreAfterRestart();
    void manyHostileEntriesRoundTrip();
    void restoreRefuses_data();
    void restoreRefuses();
    void restoreSkipsMalformedRecords();
};

void TestZelFrecency::defaults()
{
    // Built without Fixture, which would already have changed the order and the clock, so the
    // values checked here are those of an untouched object.
    ZelCompletion c;
    QCOMPARE(c.frecencyHalfLife(), 30 * day);
    QCOMPARE(c.frecencyPickThreshold(), 3);
    QCOMPARE(c.frecencyPrefixLimit(), 500);
    QCOMPARE(c.frecencyItemLimit(), 10000);
    // Uses recorded in another order are kept but change nothing there.
    c.setItems({S("apple"), S("apricot")});
    // Five picks exceed the threshold of 3, so "apricot" ends up ahead both as the learned pick
    // for "ap" and by score, as soon as the order is changed below.
    for (int i = 0; i < 5; ++i) {
        c.recordUse(S("ap"), S("apricot"));
    }
    QCOMPARE(c.allMatches(S("ap")), (QStringList{S("apple"), S("apricot")}));
    // Switching the order is enough to bring the recorded uses into play; neither the items nor
    // the uses are given again.
    c.setOrder(ZelCompletion::Frecency);
    QCOMPARE(c.allMatches(S("ap")), (QStringList{S("apricot"), S("apple")}));
}

void TestZelFrecency::decay_data()
{
    QTest::addColumn<qint64>("halfLife");
    QTest::addColumn<QList<qint64>>("uses"); // seconds after the epoch
    QTest::addColumn<qint64>("when");
    QTest::addColumn<double>("score");

    const qint64 h = 30 * day;
    // A use counts 1 and halves with each half-life, so the expected score is the sum of 2^(-age /
    // half-life) over the uses.
    QTest::newRow("fresh use") << h << QList<qint64>{0} << qint64(0) << 1.0;
    QTest::newRow("one half-life") << h << QList<qint64>{0} << h << 0.5;
    QTest::newRow("two half-lives") << h << QList<qint64>{0} << 2 * h << 0.25;
    // At h the first use has faded to 0.5 and the second raises the score to 1.5; one more
    // half-life leaves 0.75. Summing the two uses separately gives the same, 0.25 + 0.5, so one
    // running score and one time are enough to describe an item.
    QTest::newRow("a second use adds to what is left") << h << QList<qint64>{0, h} << 2 * h << 0.75;
    QTest::newRow("three at once") << h << QList<qint64>{0, 0, 0} << h << 1.5;
    QTest::newRow("short half-life") << day << QList<qint64>{0} << 3 * day << 0.125;
    // A half-life of 0 switches fading off, and must not end up as a divisor. Three uses still
    // count 3.0 long after the last one.
    QTest::newRow("no decay") << qint64(0) << QList<qint64>{0, 10 * h, 20 * h} << 1000 * h << 3.0;
    // The score is read 30 days before the use. Taking the negative age literally would give 2^1 =
    // 2.0; it has to count as no age at all.
    QTest::newRow("clock set back: no growth") << h << QList<qint64>{h} << qint64(0) << 1.0;
    // The second use comes while the clock is a half-life behind the first. The sum of 2 must keep
    // the later time: dated back to 0, it would have faded to 1.0 when read at h.
    QTest::newRow("use before the clock went back") << h << QList<qint64>{h, 0} << h << 2.0;
    QTest::newRow("never used") << h << QList<qint64>{} << qint64(0) << 0.0;
}

void TestZelFrecency::decay()
{
    QFETCH(qint64, halfLife);
    QFETCH(QList<qint64>, uses);
    QFETCH(qint64, when);
    QFETCH(double, score);

    Fixture f({S("apple")});
    f.c.setFrecencyHalfLife(halfLife);
    // The uses are recorded in row order, not sorted by time, so a row can make the clock run
    // backwards between two uses.
    for (qint64 t : uses) {
        f.at(t);
        f.c.recordUse(QString(), S("apple"));
    }
    f.at(when);
    // QCOMPARE allows doubles a tiny relative error, which the powers of two need. Against an
    // expected 0.0 that margin vanishes, so the never used item must score exactly zero.
    QCOMPARE(f.c.frecencyScore(S("apple")), score);
}

void TestZelFrecency::decayReorders_data()
{
    QTest::addColumn<qint64>("apricotUsed");
    QTest::addColumn<QStringList>("expected");

    // apple: 4 uses on day 0; apricot: 1 use later, which counts more.
    QTest::newRow("day 30: 2 against 1") << 30 * day << QStringList{S("apple"), S("apricot"), S("avocado")};
    // Two half-lives cut 4 uses to 4/4 = 1, equal to the fresh use of "apricot". The tie is
    // settled by the position in the item list, where "apple" stands first.
    QTest::newRow("day 60: 1 against 1, Insertion order")
        << 60 * day << QStringList{S("apple"), S("apricot"), S("avocado")};
    // Three half-lives leave 4/8 = 0.5 for "apple", so a single fresh use now outweighs four old
    // ones. "avocado" was never used and stays last with 0.
    QTest::newRow("day 90: 1/2 against 1") << 90 * day << QStringList{S("apricot"), S("apple"), S("avocado")};
}

void TestZelFrecency::decayReorders()
{
    QFETCH(qint64, apricotUsed);
    QFETCH(QStringList, expected);

    Fixture f({S("apple"), S("apricot"), S("avocado")});
    f.pick({S("apple"), S("apple"), S("apple"), S("apple")});
    f.at(apricotUsed);
    f.pick({S("apricot")});
    QCOMPARE(f.c.allMatches(S("a")), expected);
    // Later on both fade alike: the order stays.
    f.at(apricotUsed + 365 * day);
    // Another 365 days multiply both scores by the same factor, so their ratio, and a tie as well,
    // survives. An order once reached changes through new uses, not through waiting.
    QCOMPARE(f.c.allMatches(S("a")), expected);
}

void TestZelFrecency::threshold_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QStringList>("picks");
    QTest::addColumn<QString>("first");

    // apple has 10 uses, so apricot comes first for "ap" only once learned.
    const QString p = S("ap>apricot");
    QTest::newRow("below") << 3 << QStringList{p, p} << S("apple");
    QTest::newRow("at") << 3 << QStringList{p, p, p} << S("apricot");
    QTest::newRow("above") << 3 << QStringList{p, p, p, p} << S("apricot");
    QTest::newRow("threshold 1") << 1 << QStringList{p} << S("apricot");
    // A threshold of 0 must not mean that something is learned with no pick at all; one pick is
    // still needed, as with 1.
    QTest::newRow("threshold 0 counts as 1") << 0 << QStringList{p} << S("apricot");
    // The run for "ap" goes 1, 2, is taken over by "apple" with 1, and then restarts for "apricot"
    // at 1, 2. Four picks of "apricot" in total don't help, because no three of them follow each
    // other.
    QTest::newRow("another pick starts again") << 3 << QStringList{p, p, S("ap>apple"), p, p} << S("apple");
    QTest::newRow("a use without typed text keeps the run") << 3 << QStringList{p, S("apricot"), p, p} << S("apricot");
    // Runs are counted per typed text: the pick made for "apr" neither adds to the run for "ap"
    // nor breaks it, so the three "ap" picks still reach the threshold.
    QTest::newRow("another typed text keeps the run") << 3 << QStringList{p, S("apr>apricot"), p, p} << S("apricot");
    // "apricot" is learned first and then replaced once "apex" has its own run of 3. By score both
    // have just 3 uses against 10 for "apple", so the first place can come from learning alone.
    QTest::newRow("last learned wins") << 3 << QStringList{p, p, p, S("ap>apex"), S("ap>apex"), S("ap>apex")}
                                       << S("apex");
}

void TestZelFrecency::threshold()
{
    QFETCH(int, threshold);
    QFETCH(QStringList, picks);
    QFETCH(QString, first);

    Fixture f({S("apple"), S("apricot"), S("apex")});
    f.c.setFrecencyPickThreshold(threshold);
    // These uses carry no typed text, so they give "apple" a score without a run. No row gives
    // "apricot" or "apex" more than 4 uses, so neither can pass "apple" by score.
    for (int i = 0; i < 10; ++i) {
        f.c.recordUse(QString(), S("apple"));
    }
    f.pick(picks);
    QCOMPARE(firstOf(f.c.allMatches(S("ap"))), first);
}

void TestZelFrecency::exactMatchFirst_data()
{
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");

    // The scores are 5 for "apple", 3 for "apricot" and 0 for the rest. "ap" leads with no use at
    // all because it equals the typed text, and "apricot" passes the better scored "apple" because
    // it was learned.
    QTest::newRow("exact, then the pick, then by score")
        << false << S("ap") << QStringList{S("ap"), S("apricot"), S("apple"), S("ape")};
    QTest::newRow("no exact item: the pick first") << false << S("apr") << QStringList{S("apricot")};
    // The exact-case branch comes first; the pick was learned for "ap", not "AP".
    QTest::newRow("exact ignoring case") << true << S("AP")
                                         << QStringList{S("AP"), S("ap"), S("apple"), S("apricot"), S("ape")};
}

void TestZelFrecency::exactMatchFirst()
{
    QFETCH(bool, ignoreCase);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);

    Fixture f({S("ape"), S("ap"), S("apple"), S("apricot"), S("AP")});
    f.c.setIgnoreCase(ignoreCase);
    f.pick({S("apple"), S("apple"), S("apple"), S("apple"), S("apple")});
    // Three picks in a row just meet the default threshold of 3, which this fixture leaves
    // unchanged.
    f.pick({S("ap>apricot"), S("ap>apricot"), S("ap>apricot")});
    QCOMPARE(f.c.allMatches(typed), expected);
}

void TestZelFrecency::learnedPrefixLongerText_data()
{
    QTest::addColumn<QStringList>("picks");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("first");

    // abx and abcxy have more uses than everything else.
    const QStringList ab{S("ab>abcde"), S("ab>abcde"), S("ab>abcde")};
    QTest::newRow("the learned text") << ab << S("ab") << S("abcde");
    // What was learned for "ab" carries over to "abc", since "abc" starts with "ab" and "abcde"
    // still starts with "abc". The user needn't teach each further letter.
    QTest::newRow("longer, still a match") << ab << S("abc") << S("abcde");
    QTest::newRow("longer, an exact item still first") << ab << S("abcd") << S("abcd");
    // "abcde" doesn't start with "abcx", so the learned pick is passed over and the score decides:
    // "abcxy" has 10 uses, "abcxz" none.
    QTest::newRow("longer, no longer a match: by score") << ab << S("abcx") << S("abcxy");
    // A pick learned for "ab" says nothing about the shorter "a". "abx" and "abcxy" tie at 10
    // uses, and "abx" is earlier in the item list.
    QTest::newRow("shorter: not learned") << ab << S("a") << S("abx");
    const QStringList both = ab + QStringList{S("abc>abcxz"), S("abc>abcxz"), S("abc>abcxz")};
    QTest::newRow("the longest learned prefix wins") << both << S("abc") << S("abcxz");
    QTest::newRow("the shorter one for its own text") << both << S("ab") << S("abcde");
    const QStringList fallBack{S("a>abcxz"), S("a>abcxz"), S("a>abcxz"), S("ab>abx"), S("ab>abx"), S("ab>abx")};
    // For "abc" the longest learned prefix is "ab", but its pick "abx" no longer matches, so the
    // search goes on to the shorter "a" and finds "abcxz". Stopping at the longest prefix would
    // leave the first place to "abcxy" with its 10 uses.
    QTest::newRow("the longest whose pick still matches") << fallBack << S("abc") << S("abcxz");
}

void TestZelFrecency::learnedPrefixLongerText()
{
    QFETCH(QStringList, picks);
    QFETCH(QString, typed);
    QFETCH(QString, first);

    Fixture f({S("abx"), S("abcd"), S("abcde"), S("abcxy"), S("abcxz")});
    // Gives "abx" and "abcxy" 10 uses each, while "abcde" and "abcxz" get at most 3 from the
    // picks. Those two can therefore come first through a learned pick but not by score.
    for (int i = 0; i < 10; ++i) {
        f.pick({S("abx"), S("abcxy")});
    }
    f.pick(picks);
    QCOMPARE(firstOf(f.c.allMatches(typed)), first);
}

// The dropdown list, the rotation, the weighted and ranked lists and a
// repeated manual completion all give the same order.
void TestZelFrecency::everyListAgrees()
{
    Fixture f({S("apple"), S("apricot"), S("avocado"), S("banana")});
    for (int i = 0; i < 5; ++i) {
        f.pick({S("avocado")});
    }
    f.pick({S("apricot"), S("apricot"), S("apricot"), S("apricot")});
    // "apple" has the lowest score of the three, 3 against 5 and 4, so its first place in the
    // expected list shows that the learned pick is applied. A list sorted by score alone would end
    // with it.
    f.pick({S("a>apple"), S("a>apple"), S("a>apple")});
    const QStringList expected{S("apple"), S("avocado"), S("apricot")};

    QCOMPARE(f.c.allMatches(S("a")), expected);
    QCOMPARE(f.c.allWeightedMatches(S("a")).list(true), expected);
    QStringList ranked;
    for (const ZelMatch &m : f.c.rankedMatches(S("a"))) {
        ranked.append(m.text());
    }
    QCOMPARE(ranked, expected);
    // A limit of 1 must still return the learned pick, so the cut has to come after the ranking
    // and not before it.
    QCOMPARE(f.c.rankedMatches(S("a"), 1).size(), 1);
    QCOMPARE(f.c.rankedMatches(S("a"), 1).first().text(), expected.first());

    f.c.setCompletionMode(ZelCompletion::CompletionDropdown);
    QCOMPARE(f.c.makeCompletion(S("a")), expected.at(0));
    QCOMPARE(f.c.allMatches(), expected);
    // The rotation starts at the item makeCompletion() returned, index 0, and wraps at both ends:
    // forward over 1 and 2 back to 0, then one step backward from 0 to 2.
    QCOMPARE(f.c.nextMatch(), expected.at(1));
    QCOMPARE(f.c.nextMatch(), expected.at(2));
    QCOMPARE(f.c.nextMatch(), expected.at(0));
    QCOMPARE(f.c.previousMatch(), expected.at(2));

    f.c.setCompletionMode(ZelCompletion::CompletionManual);
    // This first call is made before the signal is connected, so the list caught below can only
    // come from the repeated call with the same text.
    f.c.makeCompletion(S("a"));
    QStringList emitted;
    connect(&f.c, &ZelCompletion::matches, this, [&emitted](const QStringList &l) {
        emitted = l;
    });
    f.c.makeCompletion(S("a"));
    QCOMPARE(emitted, expected);

    // By score alone: no typed prefix to learn from.
    QCOMPARE(f.c.substringCompletion(S("a")), (QStringList{S("avocado"), S("apricot"), S("apple"), S("banana")}));
    // A null text matches all four items. "banana" was never used and comes last here and in the
    // search before.
    QCOMPARE(f.c.substringCompletion(QString()), (QStringList{S("avocado"), S("apricot"), S("apple"), S("banana")}));

    // A use since the latest search counts in the next list.
    f.c.setCompletionMode(ZelCompletion::CompletionDropdown);
    f.c.makeCompletion(S("a"));
    for (int i = 0; i < 5; ++i) {
        f.c.recordUse(QString(), S("apricot"));
    }
    // "apricot" now has 4 + 5 = 9 uses and passes "avocado" with 5, although no new search was
    // made: allMatches() without a text has to sort again by the current scores. "apple" keeps its
    // place as the learned pick.
    QCOMPARE(f.c.allMatches(), (QStringList{S("apple"), S("apricot"), S("avocado")}));
}

void TestZelFrecency::completionModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");

    QTest::newRow("auto: the learned pick") << int(ZelCompletion::CompletionAuto) << S("ap") << S("apricot");
    // Nothing was learned for "a", since the picks were made for "ap". The score decides, 5 for
    // "avocado" against 3 for "apricot".
    QTest::newRow("auto: the best score") << int(ZelCompletion::CompletionAuto) << S("a") << S("avocado");
    // "apple" has no uses, yet what was typed in full is left as it is, and not extended to
    // "applesauce" either.
    QTest::newRow("auto: the exact item") << int(ZelCompletion::CompletionAuto) << S("apple") << S("apple");
    // This mode completes just the part shared by the matches. "apple", "applesauce" and "apricot"
    // have no more than "ap" in common, and the learned pick must not override that.
    QTest::newRow("short auto: unambiguous text only") << int(ZelCompletion::CompletionShortAuto) << S("ap") << S("ap");
    QTest::newRow("dropdown") << int(ZelCompletion::CompletionDropdown) << S("ap") << S("apricot");
    QTest::newRow("dropdown auto") << int(ZelCompletion::CompletionDropdownAuto) << S("a") << S("avocado");
}

void TestZelFrecency::completionModes()
{
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(QString, result);

    Fixture f({S("apple"), S("applesauce"), S("apricot"), S("avocado")});
    f.pick({S("avocado"), S("avocado"), S("avocado"), S("avocado"), S("avocado")});
    f.pick({S("ap>apricot"), S("ap>apricot"), S("ap>apricot")});
    f.c.setCompletionMode(ZelCompletion::CompletionMode(mode));
    QCOMPARE(f.c.makeCompletion(typed), result);
}

void TestZelFrecency::rankedTiersBeforeScore()
{
    Fixture f({S("new york"), S("yorkshire"), S("york"), S("old york"), S("yorktown")});
    // With both kinds enabled a match belongs to a tier, and the tier goes before the score. That
    // is why "new york" with 3 uses stands behind "yorkshire" with none.
    f.c.setMatchKinds(ZelCompletion::Prefix | ZelCompletion::Substring);
    f.pick({S("new york"), S("new york"), S("new york"), S("old york"), S("yorktown")});
    // Exact, then prefix (the used one first), then substring by score.
    QCOMPARE(f.c.allMatches(S("york")),
             (QStringList{S("york"), S("yorktown"), S("yorkshire"), S("new york"), S("old york")}));
    // A learned pick goes right after the exact matches.
    f.pick({S("york>old york"), S("york>old york"), S("york>old york")});
    // "old york" is just a substring match, but the learned pick lifts it out of its tier and
    // above the prefix matches. The exact match stays ahead of it.
    QCOMPARE(f.c.allMatches(S("york")),
             (QStringList{S("york"), S("old york"), S("yorktown"), S("yorkshire"), S("new york")}));
    QCOMPARE(f.c.rankedMatches(S("york")).at(1).text(), S("old york"));
    QCOMPARE(f.c.rankedMatches(S("york"), 2).at(1).text(), S("old york"));
    // The limit applies after the ranking.
    f.c.setMatchLimit(2);
    QCOMPARE(f.c.allMatches(S("york")), (QStringList{S("york"), S("old york")}));
    f.c.setCompletionMode(ZelCompletion::CompletionDropdown);
    QCOMPARE(f.c.makeCompletion(S("york")), S("york"));
    // The rotation follows the same cut and ranked list as allMatches(), so the learned pick is
    // the next item after the exact one.
    QCOMPARE(f.c.nextMatch(), S("old york"));
}

void TestZelFrecency::limitsEvict()
{
    Fixture f({S("ab"), S("ac"), S("ba"), S("bc"), S("ca"), S("cb")});
    // Without fading, scores stay whole counts, and the clock steps below affect nothing but which
    // entry is the older one.
    f.c.setFrecencyHalfLife(0);
    f.c.setFrecencyPickThreshold(1);
    f.c.setFrecencyPrefixLimit(2);
    // "ab", "ba" and "ca" get 5 uses each, against 1 or 2 for the items picked later. Wherever a
    // learned pick has been dropped, the list visibly falls back to one of these.
    for (int i = 0; i < 5; ++i) {
        f.pick({S("ab"), S("ba"), S("ca")});
    }
    f.at(1);
    f.pick({S("a>ac")});
    f.at(2);
    f.pick({S("b>bc")});
    // Two learned texts just fit the limit of 2. With a threshold of 1, a single pick each was
    // enough to learn them.
    QCOMPARE(firstOf(f.c.allMatches(S("a"))), S("ac"));
    QCOMPARE(firstOf(f.c.allMatches(S("b"))), S("bc"));
    f.at(3);
    f.pick({S("a>ac")}); // picked again: now newer than "b"
    f.at(4);
    f.pick({S("c>cb")}); // a third typed text: "b", picked longest ago, goes
    QCOMPARE(firstOf(f.c.allMatches(S("a"))), S("ac"));
    // Dropping the learned text "b" leaves the scores alone: "ba" has 5 and "bc" has 1, so "ba"
    // comes first again.
    QCOMPARE(firstOf(f.c.allMatches(S("b"))), S("ba"));
    QCOMPARE(firstOf(f.c.allMatches(S("c"))), S("cb"));

    // Scores: the lowest goes first, of equal ones the one used longest ago.
    f.c.setFrecencyItemLimit(3);
    // Six items had scores: 5, 5, 5 and then 2 for "ac", 1 for "bc" and 1 for "cb". Lowering the
    // limit to 3 drops the three lowest at once, without waiting for the next use.
    QCOMPARE(f.c.frecencyScore(S("ac")), 0.0);
    QCOMPARE(f.c.frecencyScore(S("bc")), 0.0);
    QCOMPARE(f.c.frecencyScore(S("cb")), 0.0);
    QCOMPARE(f.c.frecencyScore(S("ab")), 5.0);
    // The item just used stays although it is the lowest; of the equal
    // others the first in code unit order goes.
    f.pick({S("cb")});
    // The score is 1.0 and not 2.0, because the earlier use of "cb" went with its evicted entry;
    // it starts anew.
    QCOMPARE(f.c.frecencyScore(S("cb")), 1.0);
    QCOMPARE(f.c.frecencyScore(S("ab")), 0.0);
    QCOMPARE(f.c.frecencyScore(S("ba")), 5.0);
    QCOMPARE(f.c.frecencyScore(S("ca")), 5.0);
}

void TestZelFrecency::forgetting()
{
    Fixture f({S("apple"), S("apricot")});
    f.pick({S("ap>apricot"), S("ap>apricot"), S("ap>apricot"), S("apple"), S("apple"), S("apple"), S("apple")});
    QCOMPARE(firstOf(f.c.allMatches(S("ap"))), S("apricot"));
    // Replacing the items keeps what was learned about texts that stay.
    f.c.setItems({S("apricot"), S("apple")});
    QCOMPARE(firstOf(f.c.allMatches(S("ap"))), S("apricot"));
    // Must remove both the score and the learned pick. With the pick left in place, "apricot"
    // would still come first for "ap"; instead "apple" leads with its 4 uses.
    f.c.forgetUses(S("apricot"));
    QCOMPARE(f.c.frecencyScore(S("apricot")), 0.0);
    QCOMPARE(firstOf(f.c.allMatches(S("ap"))), S("apple"));
    f.c.clearUses();
    QCOMPARE(f.c.frecencyScore(S("apple")), 0.0);
    // With no uses left the order is that of the latest setItems() call, "apricot" before "apple",
    // and not that of the list the fixture began with.
    QCOMPARE(f.c.allMatches(S("ap")), (QStringList{S("apricot"), S("apple")}));
}

void TestZelFrecency::itemsReadPlain()
{
    // A colon followed by a number stays part of the text in this order. Were it split off as a
    // weight, "localhost:8080" would be offered without its port.
    Fixture f({S("localhost:8080"), S("x:3")});
    QCOMPARE(f.c.items(), (QStringList{S("localhost:8080"), S("x:3")}));
    f.c.insertItems({S("y:5")});
    QCOMPARE(f.c.allMatches(S("y")), QStringList{S("y:5")});
}

void TestZelFrecency::escapeRoundTrip_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << S("https://example.org/a b");
    QTest::newRow("comma list") << S("a,b,,c");
    QTest::newRow("colon weight") << S("localhost:8080");
    QTest::newRow("equals") << S("key=value=x");
    QTest::newRow("line feed") << S("two\nlines");
    QTest::newRow("carriage return") << S("cr\r\n");
    QTest::newRow("tab") << S("a\tb");
    // The text already looks like an escape sequence. The percent sign itself has to be escaped,
    // or reading back could turn "%0041" into a different text.
    QTest::newRow("percent") << S("100%25 %0041");
    QTest::newRow("outer spaces") << S("  both  ");
    QTest::newRow("only a space") << S(" ");
    QTest::newRow("group header") << S("[General]");
    QTest::newRow("comment") << S("# not a comment");
    QTest::newRow("semicolon") << S(";x");
    // Added as a QChar because QString::fromUtf8() drops a byte order mark at the start of its
    // input.
    QTest::newRow("byte order mark") << QString(QChar(0xfeff)) + S("x");
    QTest::newRow("line separator") << S("a") + QChar(0x2028) + S("b");
    QTest::newRow("no-break space at the end") << S("x") + QChar(0xa0);
    QTest::newRow("pair") << S("\xF0\x9F\x98\x80 smile");
    QTest::newRow("lone high surrogate") << S("a") + QChar(0xd83d);
    QTest::newRow("lone low surrogate") << QChar(0xde00) + S("b");
    // Both halves of a pair in the wrong order don't form a character, so each one counts as a
    // lone surrogate.
    QTest::newRow("swapped pair") << QString(QChar(0xde00)) + QChar(0xd83d);
    QTest::newRow("backslash and quotes") << S("\\\"quoted\\\" 'x'");
    QTest::newRow("right to left") << S("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D, world");
}

void TestZelFrecency::escapeRoundTrip()
{
    QFETCH(QString, text);
    const QString escaped = ZelFrecency::escape(text);
    // Saved records separate their fields with tabs, so a tab left in the text would split it into
    // two fields.
    QVERIFY(!escaped.contains(QLatin1Char('\t')));
    // A lone surrogate can't be encoded as UTF-8 and would be replaced on the way to the file, so
    // the escaped form has to be valid UTF-16 even where the text isn't.
    QVERIFY(escaped.isValidUtf16());
    QString back;
    QVERIFY(ZelFrecency::unescape(escaped, &back));
    QCOMPARE(back, text);
}

void TestZelFrecency::unescapeRefusesMalformed_data()
{
    QTest::addColumn<QString>("escaped");
    QTest::newRow("percent at the end") << S("a%");
    QTest::newRow("short") << S("a%00");
    QTest::newRow("not hex") << S("%00G0");
    QTest::newRow("lower case") << S("%00ff");
    // A number parser that takes a sign would read "+0FF" as a valid hexadecimal value, so the
    // four characters have to be checked as digits.
    QTest::newRow("sign") << S("%+0FF");
}

void TestZelFrecency::unescapeRefusesMalformed()
{
    QFETCH(QString, escaped);
    QString text = S("unchanged");
    QVERIFY(!ZelFrecency::unescape(escaped, &text));
    // On failure the output string keeps its old value, so a caller never sees a half decoded
    // text.
    QCOMPARE(text, S("unchanged"));
}

namespace
{
// Each entry starts with "a", so a search for "a" returns all of them and compares their whole
// order after the restart.
const QStringList hostile{S("a,b"),
                          S("a:1"),
                          S("a=b"),
                          S("a\nb"),
                          S("a\r"),
                          S("a\tb"),
                          S("a%41"),
                          S("a "),
                          S("a") + QChar(0xd800),
                          S("a") + QChar(0xdc00) + S("z"),
                          S("a[b]"),
                          S("a;#"),
                          S("a\xF0\x9F\x98\x80")};
}

// Saved by one object, read back from the file by a new one after the
// configuration was dropped: the same scores, the same picks, the same order.
void TestZelFrecency::restoreAfterRestart()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(S("frecencyrc"));
    QStringList items = hostile;
    items << S("abacus") << S("abbey") << S("abc");

    QHash<QString, double> scores;
    QHash<QString, QStringList> lists;
    const QStringList typed{S("a"), S("ab"), S("a,"), S("a\n"), S("a") + QChar(0xd800)};
    {
        // The block ends the life of the object and of its configuration pointer before the caches
        // are reset, so what is read afterwards has to come from the file.
        Fixture f(items);
        f.c.setFrecencyPickThreshold(2);
        for (int i = 0; i < hostile.size(); ++i) {
            // The extra i seconds keep the times from being whole days, and the inner loop gives
            // 1, 2 or 3 uses in turn. The scores therefore vary in both count and age.
            f.at(i * day + i);
            for (int k = 0; k <= i % 3; ++k) {
                f.c.recordUse(QString(), hostile.at(i));
            }
        }
        f.at(40 * day);
        f.pick({S("ab>abbey"), S("ab>abbey"), S("a,>a,b"), S("a,>a,b")});
        f.pick({S("a\n>a\nb"), S("a\n>a\nb")});
        // The item itself is picked once, then "abc" twice, which doesn't start with the typed
        // text. The saved state thus includes a run that changed its pick and a lone surrogate in
        // both a typed and a picked text.
        f.pick({S("a") + QChar(0xd800) + S(">a") + QChar(0xd800), S("a") + QChar(0xd800) + S(">abc"),
                S("a") + QChar(0xd800) + S(">abc")});
        f.at(50 * day);
        for (const QString &item : std::as_const(items)) {
            scores.insert(item, f.c.frecencyScore(item));
        }
        for (const QString &t : typed) {
            lists.insert(t, f.c.allMatches(t));
        }
        // Makes sure the learned picks really shape these lists. Otherwise the comparison after
        // the restart could succeed without any pick having been restored.
        QCOMPARE(firstOf(lists.value(S("ab"))), S("abbey"));
        QCOMPARE(firstOf(lists.value(S("a,"))), S("a,b"));
        QCOMPARE(firstOf(lists.value(S("a\n"))), S("a\nb"));

        ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig(path, ZelSharedConfig::SimpleConfig);
        QVERIFY(f.c.saveFrecency(config->group(S("Location Frecency"))));
        // saveFrecency() fills the group; sync() brings it to disk, where the next object looks
        // for it.
        QVERIFY(config->sync());
    }
    QVERIFY(QFile::exists(path));
    ZelServicesTesting::resetCaches();

    Fixture g(items);
    // The new object gets the same threshold and the same time as the old one, since both can
    // influence the lists and scores compared below.
    g.c.setFrecencyPickThreshold(2);
    g.at(50 * day);
    ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig(path, ZelSharedConfig::SimpleConfig);
    QVERIFY(g.c.restoreFrecency(config->group(S("Location Frecency"))));
    for (const QString &item : std::as_const(items)) {
        QCOMPARE(g.c.frecencyScore(item), scores.value(item));
    }
    for (const QString &t : typed) {
        QCOMPARE(g.c.allMatches(t), lists.value(t));
    }
    // What was learned goes on from where it was.
    g.pick({S("ab>abacus"), S("ab>abacus")});
    // Two more picks meet the threshold of 2 and replace the restored "abbey", so a restored text
    // can still be learned anew.
    QCOMPARE(firstOf(g.c.allMatches(S("ab"))), S("abacus"));

    // Saved again over the old records, with fewer of them: nothing stale stays.
    g.c.clearUses();
    g.pick({S("abc")});
    QVERIFY(g.c.saveFrecency(config->group(S("Location Frecency"))));
    QVERIFY(config->sync());
    ZelServicesTesting::resetCaches();
    Fixture h(items);
    h.at(50 * day);
    config = ZelSharedConfig::openConfig(path, ZelSharedConfig::SimpleConfig);
    QVERIFY(h.c.restoreFrecency(config->group(S("Location Frecency"))));
    QCOMPARE(h.c.frecencyScore(S("abc")), 1.0);
    QCOMPARE(h.c.frecencyScore(S("a,b")), 0.0);
    // "abc" leads with its one use, and the other two follow in item order. An old pick record
    // left in the group could have put "abbey" first again.
    QCOMPARE(h.c.allMatches(S("ab")), (QStringList{S("abc"), S("abacus"), S("abbey")}));
}

// Ten thousand items built from the characters a file format trips over,
// each used at its own time, and as many learned texts: all read back exactly.
void TestZelFrecency::manyHostileEntriesRoundTrip()
{
    const QList<QChar> awkward{
        QLatin1Char(','), QLatin1Char(':'), QLatin1Char('='), QLatin1Char('\n'), QLatin1Char('\r'), QLatin1Char('\t'),
        QLatin1Char(' '), QLatin1Char('%'), QLatin1Char('['), QLatin1Char('#'),  QLatin1Char(';'),  QLatin1Char('"'),
        QChar(0xd800),    QChar(0xdc00),    QChar(0xfeff),    QChar(0x2028),     QLatin1Char('a'),  QLatin1Char('b')};
    constexpr int count = 10000;
    QStringList items;
    // A fixed seed and unsigned arithmetic, which wraps in a defined way, produce the same texts
    // on each run, so a failure can be repeated.
    quint32 state = 12345;
    for (int i = 0; i < count; ++i) {
        // The leading number keeps the texts distinct: none of the characters appended to it is a
        // digit, so no two items can turn out equal.
        QString text = QString::number(i);
        for (int k = 0; k < 6; ++k) {
            state = state * 1103515245u + 12345u;
            // Uses the upper bits because the lowest bits of such a generator repeat after a few
            // steps. Both surrogate halves are in the list, so they occur alone as well as joined
            // into a valid pair.
            text += awkward.at(int((state >> 16) % quint32(awkward.size())));
        }
        items.append(text);
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(S("frecencyrc"));
    QHash<QString, double> scores;
    {
        Fixture f(items);
        // The default limit of 500 would evict learned texts during the run. The item limit can
        // stay, as its default of 10000 just holds this many items.
        f.c.setFrecencyPrefixLimit(count);
        f.c.setFrecencyPickThreshold(1);
        for (int i = 0; i < count; ++i) {
            // Steps of 97 seconds give each item its own time. The whole run spans 970,000
            // seconds, about 11 days, so the saved scores differ through fading alone.
            f.at(qint64(i) * 97);
            // From item 100 on the typed text is three digits, which several items share: 123 and
            // 1230 to 1239 all give "123". With a threshold of 1, each later pick replaces the one
            // before.
            f.c.recordUse(items.at(i).left(3), items.at(i));
        }
        f.at(qint64(count) * 97);
        for (const QString &item : std::as_const(items)) {
            scores.insert(item, f.c.frecencyScore(item));
        }
        ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig(path, ZelSharedConfig::SimpleConfig);
        QVERIFY(f.c.saveFrecency(config->group(S("F"))));
        QVERIFY(config->sync());
    }
    ZelServicesTesting::resetCaches();
    Fixture g(items);
    g.c.setFrecencyPrefixLimit(count);
    g.c.setFrecencyPickThreshold(1);
    g.at(qint64(count) * 97);
    ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig(path, ZelSharedConfig::SimpleConfig);
    QVERIFY(g.c.restoreFrecency(config->group(S("F"))));
    for (const QString &item : std::as_const(items)) {
        QCOMPARE(g.c.frecencyScore(item), scores.value(item));
    }
    // The latest pick for each learned text is its first match.
    for (int i = count - 100; i < count; ++i) {
        const QString typed = items.at(i).left(3);
        QString latest;
        // Walks down from the end and stops at the first hit, which is the most recent pick for
        // this text. For item 9900 the typed text is "990" and the hit is item 9909.
        for (int k = count - 1; k >= 0 && latest.isNull(); --k) {
            if (items.at(k).left(3) == typed) {
                latest = items.at(k);
            }
        }
        // Each item is longer than its three typed characters, so no exact match can take the
        // first place from the learned pick.
        QCOMPARE(firstOf(g.c.allMatches(typed)), latest);
    }
}

void TestZelFrecency::restoreRefuses_data()
{
    QTest::addColumn<QString>("version"); // null: no version entry
    QTest::newRow("newer version") << S("2");
    QTest::newRow("version 0") << S("0");
    QTest::newRow("not a number") << S("one");
    QTest::newRow("empty") << S("");
    QTest::newRow("missing") << QString();
}

void TestZelFrecency::restoreRefuses()
{
    QFETCH(QString, version);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(S("frecencyrc"));
    {
        Fixture f({S("apple"), S("apricot")});
        f.pick({S("apricot"), S("apricot")});
        ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig(path, ZelSharedConfig::SimpleConfig);
        ZelConfigGroup group = config->group(S("F"));
        // A complete, valid state is saved first and then just the version entry is altered, so a
        // refusal can't be blamed on anything else in the group.
        QVERIFY(f.c.saveFrecency(group));
        // Tests for null and not for empty, so that a missing entry and an entry without a value
        // remain two separate cases.
        if (version.isNull()) {
            group.deleteEntry(S("Frecency version"));
        } else {
            QVERIFY(group.writeEntry(S("Frecency version"), version));
        }
        QVERIFY(config->sync());
    }
    ZelServicesTesting::resetCaches();

    Fixture g({S("apple"), S("apricot")});
    // Gives the object a use of its own, while the file holds two uses of "apricot". After the
    // refusal, 1.0 and 0.0 show that nothing was cleared and nothing was taken over.
    g.pick({S("apple")});
    ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig(path, ZelSharedConfig::SimpleConfig);
    QVERIFY(!g.c.restoreFrecency(config->group(S("F"))));
    // What the object knew stays.
    QCOMPARE(g.c.frecencyScore(S("apple")), 1.0);
    QCOMPARE(g.c.frecencyScore(S("apricot")), 0.0);
    // A group that isn't in the file and a default constructed one are refused in the same way,
    // again without touching the current state.
    QVERIFY(!g.c.restoreFrecency(config->group(S("No such group"))));
    QVERIFY(!g.c.restoreFrecency(ZelConfigGroup()));
    QCOMPARE(g.c.frecencyScore(S("apple")), 1.0);
}

void TestZelFrecency::restoreSkipsMalformedRecords()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(S("frecencyrc"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A use record holds score, time and text, a pick record holds count, time, typed and picked
    // text, separated by tabs. The count of 1000000000 is far above the eight use records present,
    // yet restoring must finish. The faults are a missing field, a negative and a non-numeric
    // score, a bad escape, a repeated item, a time that isn't a number, a pick count of 0 and a
    // surplus field.
    QByteArray contents("[F]\n"
                        "Frecency version=1\n"
                        "Uses=1000000000\n"
                        "Use 0=2\tT\tapple\n"
                        "Use 1=garbage\n"
                        "Use 2=-1\tT\tapricot\n"
                        "Use 3=nan\tT\tapricot\n"
                        "Use 4=1\tT\tbad%escape\n"
                        "Use 5=5\tT\tapple\n" // a second record of one item
                        "Use 6=3\tT\tavocado\n"
                        "Use 7=3\tsoon\tapricot\n"
                        "Picks=3\n"
                        "Pick 0=0\tT\tav\tavocado\n"
                        "Pick 1=3\tT\tap\tap\n"
                        "Pick 2=3\tT\tav\tavocado\textra\n");
    // Puts the real time in for each capital T, so no other part of the contents may contain that
    // letter.
    contents.replace("T", QByteArray::number(epoch.toMSecsSinceEpoch()));
    file.write(contents);
    // Closing flushes what QFile has buffered; the configuration opened below would otherwise find
    // an incomplete file.
    file.close();

    Fixture f({S("apple"), S("apricot"), S("avocado")});
    f.pick({S("ap>apricot"), S("ap>apricot"), S("ap>apricot")});
    ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig(path, ZelSharedConfig::SimpleConfig);
    QVERIFY(f.c.restoreFrecency(config->group(S("F"))));
    f.at(0);
    // The records carry the epoch as their time and the clock stands there too, so no fading
    // applies. The result is 2.0, neither 5.0 nor 7.0: the first record of an item counts and a
    // repeated one is ignored.
    QCOMPARE(f.c.frecencyScore(S("apple")), 2.0);
    // "apricot" had 3 uses before restoring, and each of its records in the file is malformed, so
    // it ends with nothing.
    QCOMPARE(f.c.frecencyScore(S("apricot")), 0.0);
    QCOMPARE(f.c.frecencyScore(S("avocado")), 3.0);
    // The state is replaced: the pick learned before is gone, none was read.
    QCOMPARE(f.c.allMatches(S("a")), (QStringList{S("avocado"), S("apple"), S("apricot")}));
    // "apple" leads with its restored score of 2.0. Had the earlier pick for "ap" survived,
    // "apricot" would be first.
    QCOMPARE(f.c.allMatches(S("ap")), (QStringList{S("apple"), S("apricot")}));
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestZelFrecency)
#include "tst_zelfrecency.moc"
