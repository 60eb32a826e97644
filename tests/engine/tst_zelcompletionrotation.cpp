/*
 * Tests how a completion object steps through its matches with nextMatch() and previousMatch(),
 * and how it lists them with allMatches() and substringCompletion(). The rotation tests set items,
 * call makeCompletion() to fix the text and then step; the completion mode decides whether that
 * call already counts as the first step or the first rotation searches anew. Listing can reuse the
 * last text but must not move the rotation or change the flag for multiple matches. A subclass
 * counts the calls of the list hook, and spies count the signals.
 */
#include <zelcompletion.h>

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class CountingCompletion : public ZelCompletion
{
public:
    // Mutable because the hook that counts is const.
    mutable int listHookCalls = 0;

protected:
    using ZelCompletion::postProcessMatches;
    // Overriding one overload would hide the others of the same name, which the using declaration
    // above prevents. Upper case marks the strings that went through this hook.
    void postProcessMatches(QStringList *matches) const override
    {
        ++listHookCalls;
        for (QString &m : *matches) {
            m = m.toUpper();
        }
    }
};
}

class TestZelCompletionRotation : public QObject
{
    Q_OBJECT

    const QStringList m_three{S("abc"), S("abd"), S("abe")};

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void dropdownRotation()
    {
        ZelCompletion c;
        c.setItems(m_three);
        QCOMPARE(c.makeCompletion(S("a")), S("abc"));
        QSignalSpy matchSpy(&c, &ZelCompletion::match);
        QSignalSpy multipleSpy(&c, &ZelCompletion::multipleMatches);
        // makeCompletion() has already handed out abc, so the first step gives abd. lastMatch()
        // names the match before the current one, whichever way the rotation went. After abe the
        // rotation wraps to abc, and backwards from abc to abe.
        QCOMPARE(c.nextMatch(), S("abd"));
        QCOMPARE(c.lastMatch(), S("abc"));
        QCOMPARE(c.nextMatch(), S("abe"));
        QCOMPARE(c.nextMatch(), S("abc"));
        QCOMPARE(c.lastMatch(), S("abe"));
        QCOMPARE(c.previousMatch(), S("abe"));
        QCOMPARE(c.lastMatch(), S("abc"));
        QCOMPARE(c.previousMatch(), S("abd"));
        // Three steps forward and two back emit match once each; the completion itself came before
        // the spy.
        QCOMPARE(matchSpy.count(), 5);
        QCOMPARE(matchSpy.at(4).at(0).toString(), S("abd"));
        QCOMPARE(multipleSpy.count(), 0);
    }

    void autoModeStartsFreshSearch()
    {
        ZelCompletion c;
        c.setItems(m_three);
        c.setCompletionMode(ZelCompletion::CompletionAuto);
        QCOMPARE(c.makeCompletion(S("a")), S("abc"));
        // In this mode makeCompletion() does not count as a step. The first nextMatch() searches
        // for the text again and gives its first match, abc, a second time.
        QCOMPARE(c.nextMatch(), S("abc"));
        QCOMPARE(c.nextMatch(), S("abd"));
        QCOMPARE(c.nextMatch(), S("abe"));
        QCOMPARE(c.nextMatch(), S("abc"));
    }

    void autoModePreviousFirst()
    {
        ZelCompletion c;
        c.setItems(m_three);
        c.setCompletionMode(ZelCompletion::CompletionAuto);
        QCOMPARE(c.makeCompletion(S("a")), S("abc"));
        // Going backwards, the fresh search begins at the end of its list, so abe comes first.
        // lastMatch() then names abc, the result of makeCompletion().
        QCOMPARE(c.previousMatch(), S("abe"));
        QCOMPARE(c.lastMatch(), S("abc"));
        QCOMPARE(c.previousMatch(), S("abd"));
        QCOMPARE(c.previousMatch(), S("abc"));
        QCOMPARE(c.previousMatch(), S("abe"));
    }

    void rotationWithoutText_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::newRow("next") << true;
        QTest::newRow("previous") << false;
    }
    void rotationWithoutText()
    {
        QFETCH(bool, forward);
        ZelCompletion c;
        c.setItems(m_three);
        QSignalSpy matchSpy(&c, &ZelCompletion::match);
        for (int i = 0; i < 2; ++i) {
            // No text was completed before, so there is nothing to search for. The result is null
            // in both directions, yet match is emitted on each call with an empty string.
            const QString m = forward ? c.nextMatch() : c.previousMatch();
            QVERIFY(m.isNull());
        }
        QCOMPARE(matchSpy.count(), 2);
        QVERIFY(matchSpy.at(0).at(0).toString().isEmpty());
        // Nothing matched, so the following completion rotates normally.
        c.makeCompletion(S("ab"));
        QCOMPARE(c.nextMatch(), S("abd"));
    }

    void rotationAfterAddItem()
    {
        ZelCompletion c;
        c.setItems(m_three);
        c.makeCompletion(S("a"));
        c.addItem(S("abf"));
        QSignalSpy matchSpy(&c, &ZelCompletion::match);
        // addItem() without a weight ends the running rotation, although the old matches still
        // exist. In rotationMultipleMatchesFlag, addItem() with a weight leaves the text usable.
        QVERIFY(c.nextMatch().isNull());
        QCOMPARE(matchSpy.count(), 1);
        QCOMPARE(matchSpy.at(0).at(0).toString(), QString());
    }

    void rotationSingleMatch()
    {
        ZelCompletion c;
        c.setItems(m_three);
        c.makeCompletion(S("abd"));
        QCOMPARE(c.nextMatch(), S("abd"));
        QCOMPARE(c.previousMatch(), S("abd"));
    }

    void rotationDoesNotTouchPreviousText()
    {
        ZelCompletion c;
        c.setItems(m_three);
        c.setCompletionMode(ZelCompletion::CompletionManual);
        // Manual mode completes only as far as the matches agree, here ab.
        QCOMPARE(c.makeCompletion(S("a")), S("ab"));
        c.nextMatch();
        c.previousMatch();
        // Still the same text: the repeated case applies.
        QSignalSpy matchesSpy(&c, &ZelCompletion::matches);
        // Had the two steps changed the remembered text, this would be a first completion and
        // return ab again instead of null.
        QVERIFY(c.makeCompletion(S("a")).isNull());
        QCOMPARE(matchesSpy.count(), 1);
    }

    void rotationMultipleMatchesFlag()
    {
        ZelCompletion c;
        c.setItems(m_three);
        c.setCompletionMode(ZelCompletion::CompletionAuto);
        c.makeCompletion(S("abd"));
        QVERIFY(!c.hasMultipleMatches());
        // With a weight argument, even 0, the remembered text abd survives. The first rotation in
        // this mode searches again, now finds abd and abdx, and raises the flag that the
        // completion left false.
        c.addItem(S("abdx"), 0);
        // The fresh search of the rotation updates the flag.
        QCOMPARE(c.nextMatch(), S("abd"));
        QVERIFY(c.hasMultipleMatches());
    }

    void rotationIgnoreCase()
    {
        ZelCompletion c;
        c.setIgnoreCase(true);
        c.setItems({S("abc"), S("Abd"), S("ABe")});
        c.setCompletionMode(ZelCompletion::CompletionShortAuto);
        // At each letter the typed case is followed before the other one. For AB that is A then B,
        // giving ABe, then A with b, giving Abd, and last a with b, giving abc. The first
        // nextMatch() repeats ABe, as this mode does not count the completion as a step.
        QCOMPARE(c.makeCompletion(S("AB")), S("ABe"));
        QCOMPARE(c.nextMatch(), S("ABe"));
        QCOMPARE(c.nextMatch(), S("Abd"));
        QCOMPARE(c.nextMatch(), S("abc"));
        QCOMPARE(c.allMatches(), (QStringList{S("ABe"), S("Abd"), S("abc")}));
    }

    void rotationWeighted()
    {
        ZelCompletion c;
        c.setOrder(ZelCompletion::Weighted);
        c.setItems({S("abc:1"), S("abd:9"), S("abe:4")});
        // The heaviest comes first: 9, 4, 1, then round to 9 again.
        QCOMPARE(c.makeCompletion(S("a")), S("abd"));
        QCOMPARE(c.nextMatch(), S("abe"));
        QCOMPARE(c.nextMatch(), S("abc"));
        QCOMPARE(c.nextMatch(), S("abd"));
    }

    void rotationSorted()
    {
        ZelCompletion c;
        c.setOrder(ZelCompletion::Sorted);
        c.setItems({S("xB"), S("xc"), S("xa")});
        c.setCompletionMode(ZelCompletion::CompletionAuto);
        c.makeCompletion(S("x"));
        // A plain comparison of code units would put xB before xa, so this order shows that upper
        // case does not come first.
        QCOMPARE(c.nextMatch(), S("xa"));
        QCOMPARE(c.nextMatch(), S("xB"));
        QCOMPARE(c.nextMatch(), S("xc"));
    }

    void sortedListSortedOncePerSearch()
    {
        // A dropdown keystroke (completion, then the list for the popup) and
        // the rotation through it run the sorter once; a new sorter applies
        // to the running rotation from its next step.
        ZelCompletion c;
        c.setOrder(ZelCompletion::Sorted);
        c.setItems({S("xb"), S("xa"), S("xc"), S("y")});
        int calls = 0;
        // Descending, the reverse of the default, so the results show that this sorter ran, and
        // the counter shows how often.
        c.setSorterFunction([&calls](QStringList &l) {
            ++calls;
            std::sort(l.begin(), l.end(), std::greater<QString>());
        });
        QCOMPARE(c.makeCompletion(S("x")), S("xc"));
        QCOMPARE(c.allMatches(), (QStringList{S("xc"), S("xb"), S("xa")}));
        QCOMPARE(c.allMatches(S("x")), (QStringList{S("xc"), S("xb"), S("xa")}));
        QCOMPARE(calls, 1);
        // The rotation stands at xc, the first of xc, xb, xa. Four steps reach xb and xa, wrap to
        // xc and end at xb; one step back returns to xc.
        for (const char *expected : {"xb", "xa", "xc", "xb"}) {
            QCOMPARE(c.nextMatch(), S(expected));
        }
        QCOMPARE(c.previousMatch(), S("xc"));
        QCOMPARE(calls, 1);
        // Another search sorts its own list.
        QCOMPARE(c.allMatches(S("y")), QStringList{S("y")});
        QCOMPARE(calls, 2);
        // The rotation keeps its position, not its string. It stood at position 0, which was xc;
        // in the newly sorted list position 0 is xa, so the next step gives xb.
        c.setSorterFunction([](QStringList &l) {
            std::sort(l.begin(), l.end());
        });
        QCOMPARE(c.nextMatch(), S("xb")); // xa xb xc, from xa on
        QCOMPARE(c.allMatches(S("x")), (QStringList{S("xa"), S("xb"), S("xc")}));
    }

    void sortedTypingOnMatchesFreshSearch_data()
    {
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<bool>("customSorter");
        QTest::newRow("default sorter") << false << false;
        QTest::newRow("ignoring case") << true << false;
        QTest::newRow("custom sorter") << false << true;
    }

    void sortedTypingOnMatchesFreshSearch()
    {
        // Each letter typed in a dropdown mode gives what a fresh object with
        // the same items gives, also with items added in between.
        QFETCH(bool, ignoreCase);
        QFETCH(bool, customSorter);
        // The items mix case, accents and prefixes of one another, so the matches shrink unevenly
        // as letters are typed. For straß none is left when case counts, since the one item that
        // goes on that way has a capital S.
        const QStringList items{S("Straße"), S("strasse"),   S("stra"),       S("Strand"), S("stray"),
                                S("STRAY"),  S("str\u00e1"), S("st"),         S("strict"), S("s"),
                                S("Ström"),  S("strände"),   S("stra\u0301x")}; // precomposed and combining accents
        // Strings of equal length keep the order in which they arrive, so the result also depends
        // on the order handed to the sorter. A completion that narrows an earlier list must pass
        // on its strings in the order of a fresh search.
        auto sorter = [](QStringList &l) {
            std::stable_sort(l.begin(), l.end(), [](const QString &a, const QString &b) {
                return a.size() < b.size();
            });
        };
        auto setUp = [&](ZelCompletion &o) {
            o.setOrder(ZelCompletion::Sorted);
            o.setIgnoreCase(ignoreCase);
            if (customSorter) {
                o.setSorterFunction(sorter);
            }
        };
        ZelCompletion c;
        setUp(c);
        c.setItems(items);
        c.setCompletionMode(ZelCompletion::CompletionDropdown);
        const QString typed = S("stra") + QChar(0xDF) + S("e");
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            const QString text = typed.left(n);
            // strap must be among the matches for stra, although it was not there when str was
            // searched.
            if (n == 4) {
                c.addItem(S("strap"), 3); // keeps the rotation, not the search
            }
            ZelCompletion fresh;
            setUp(fresh);
            fresh.setItems(c.items());
            const QStringList expected = fresh.allMatches(text);
            QSignalSpy multiple(&c, &ZelCompletion::multipleMatches);
            QCOMPARE(c.makeCompletion(text), expected.value(0));
            QCOMPARE(c.allMatches(), expected);
            QCOMPARE(c.hasMultipleMatches(), expected.size() > 1);
            // The spy is new for each letter, so a completion with several matches must emit the
            // signal exactly once.
            QCOMPARE(multiple.count(), expected.size() > 1 ? 1 : 0);
            if (expected.size() > 1) {
                // One step forward and one back leave the rotation at the first match again before
                // the next letter comes.
                QCOMPARE(c.nextMatch(), expected.at(1));
                QCOMPARE(c.previousMatch(), expected.at(0));
            }
        }
        // Backspace: a shorter text is searched afresh.
        ZelCompletion fresh;
        setUp(fresh);
        fresh.setItems(c.items());
        // The last list, for the longer text, lacks strings that match st, so it cannot serve
        // here.
        QCOMPARE(c.makeCompletion(S("st")), fresh.allMatches(S("st")).value(0));
        QCOMPARE(c.allMatches(), fresh.allMatches(S("st")));
    }

    // A sorter must only reorder; one that drops strings must still not make
    // the rotation read past the end of its list.
    void sorterDroppingStrings()
    {
        ZelCompletion c;
        c.setOrder(ZelCompletion::Sorted);
        c.setItems(m_three);
        int calls = 0;
        // The first call leaves the list whole, so makeCompletion() still gives abc. Each later
        // call takes off the last string.
        c.setSorterFunction([&calls](QStringList &l) {
            if (++calls > 1 && !l.isEmpty()) {
                l.removeLast();
            }
        });
        QCOMPARE(c.makeCompletion(S("a")), S("abc"));
        // The returned strings are not compared; what counts is that the steps in both directions
        // stay within the list.
        for (int i = 0; i < 8; ++i) {
            c.nextMatch();
            c.previousMatch();
        }
        // Three items match, but the sorted list is empty, so there is no match to hand out in
        // either direction.
        c.setSorterFunction([](QStringList &l) {
            l.clear();
        });
        QVERIFY(c.makeCompletion(S("a")).isNull());
        QVERIFY(c.nextMatch().isNull());
        QVERIFY(c.previousMatch().isNull());
        // In this mode a backward rotation begins at the last entry of its own search, and an
        // empty list has none.
        c.setCompletionMode(ZelCompletion::CompletionAuto);
        c.makeCompletion(S("a"));
        QVERIFY(c.previousMatch().isNull());
    }

    void allMatches_data()
    {
        QTest::addColumn<int>("mode");
        // Counts up through the enum values, so the modes between these two must have consecutive
        // numbers.
        for (int m = ZelCompletion::CompletionAuto; m <= ZelCompletion::CompletionDropdownAuto; ++m) {
            QTest::addRow("mode %d", m) << m;
        }
    }
    void allMatches()
    {
        QFETCH(int, mode);
        CountingCompletion c;
        c.setItems(m_three);
        c.setCompletionMode(ZelCompletion::CompletionMode(mode));
        c.makeCompletion(S("a"));
        const QStringList upper{S("ABC"), S("ABD"), S("ABE")};
        QCOMPARE(c.allMatches(), upper);
        QCOMPARE(c.allMatches(S("ab")), upper);
        QVERIFY(c.allMatches(S("x")).isEmpty());
        QVERIFY(c.allMatches(QString()).isEmpty());
        // Four calls of allMatches() make four hook calls: the hook also runs on an empty result,
        // and makeCompletion() adds none.
        QCOMPARE(c.listHookCalls, 4);
        // The rotation is still where makeCompletion left it.
        const QString next = c.nextMatch();
        // In the two dropdown modes the completion was the first step, so abd follows; in the
        // others the rotation starts at abc. Neither is in upper case, since the list hook does
        // not touch a single match.
        if (mode == ZelCompletion::CompletionDropdown || mode == ZelCompletion::CompletionDropdownAuto) {
            QCOMPARE(next, S("abd"));
        } else {
            QCOMPARE(next, S("abc"));
        }
    }

    void allMatchesKeepsFlag()
    {
        ZelCompletion c;
        c.setItems(m_three);
        c.makeCompletion(S("abc"));
        QVERIFY(!c.hasMultipleMatches());
        // The flag tells of the last completion, which found only abc, and not of this query with
        // its three matches.
        QCOMPARE(c.allMatches(S("a")).size(), 3);
        QVERIFY(!c.hasMultipleMatches());
    }

    void allMatchesOrders()
    {
        ZelCompletion c;
        c.setOrder(ZelCompletion::Weighted);
        c.setItems({S("abc:2"), S("abd:7"), S("abe:5")});
        QCOMPARE(c.allMatches(S("a")), (QStringList{S("abd"), S("abe"), S("abc")}));
        c.setOrder(ZelCompletion::Sorted);
        c.setItems({S("xc"), S("xB"), S("xa")});
        QCOMPARE(c.allMatches(S("x")), (QStringList{S("xa"), S("xB"), S("xc")}));
    }

    void substringCompletion_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("case-insensitive")
            << QStringList{S("abc"), S("xbz"), S("def")} << S("B") << QStringList{S("abc"), S("xbz")};
        // Each string contains the empty text, so all items come back, in the order they were
        // added.
        QTest::newRow("empty text gives all")
            << QStringList{S("b"), S("a"), S("ab")} << QString() << QStringList{S("b"), S("a"), S("ab")};
        QTest::newRow("nothing contains it") << QStringList{S("abc")} << S("q") << QStringList{};
        QTest::newRow("whole item") << QStringList{S("abc"), S("ab")} << S("ABC") << QStringList{S("abc")};
    }
    void substringCompletion()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        ZelCompletion c;
        c.setItems(items);
        QCOMPARE(c.substringCompletion(text), expected);
    }

    void substringCompletionHookAndOrder()
    {
        CountingCompletion c;
        QVERIFY(c.substringCompletion(S("a")).isEmpty());
        // Without items the hook is not reached. With an item it runs even if nothing contains the
        // text, as the next check shows.
        QCOMPARE(c.listHookCalls, 0);
        c.setItems({S("abc")});
        QVERIFY(c.substringCompletion(S("q")).isEmpty());
        QCOMPARE(c.listHookCalls, 1);

        ZelCompletion w;
        w.setOrder(ZelCompletion::Weighted);
        w.setItems({S("one:1"), S("bone:5"), S("none:3")});
        // All three contain ONE when case is ignored, and the weights 5, 3 and 1 set the order.
        QCOMPARE(w.substringCompletion(S("ONE")), (QStringList{S("bone"), S("none"), S("one")}));
        // Works whatever the ignore-case flag.
        w.setIgnoreCase(false);
        QCOMPARE(w.substringCompletion(S("NO")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestZelCompletionRotation)
#include "tst_zelcompletionrotation.moc"
