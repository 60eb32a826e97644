// The line edit with match kinds beyond prefixes on its completion object.
#include "fixtures/lineeditfixture.h"

#include <zelcompletionbox.h>
#include <zelmatch.h>

#include <QListWidgetItem>
#include <QTest>

// Drives a line edit with typed keys and checks both the field text and the popup that follows.
// Each data function fills a table of cases, and Qt Test runs the slot of the same name once per
// row. Every run builds its own fixture with a fixed word list, so no completion state carries
// over between rows. The first pair of slots looks at the text shown inline, the second at the
// match ranges stored on the popup items.
class tst_ZelLineEditMatching : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The dropdown lists the ranked matches; the field shows a suggested
    // tail only after what the user typed, so only for a prefix match.
    void inlineTailOnlyFromPrefixMatches_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("substring only") << QStringLiteral("lophon") << QStringLiteral("lophon")
                                        << QStringList{QStringLiteral("xylophone")};
        // The letters x, l, p, h, n occur in that order in "xylophone" but not side by side, so
        // neither a prefix nor a substring search would find it.
        QTest::newRow("fuzzy only") << QStringLiteral("xlphn") << QStringLiteral("xlphn")
                                    << QStringList{QStringLiteral("xylophone")};
        // Both words start with "xyl", and the field takes its tail from the first row: "xyl" plus
        // "em".
        QTest::newRow("a prefix match ranks first")
            << QStringLiteral("xyl") << QStringLiteral("xylem")
            << QStringList{QStringLiteral("xylem"), QStringLiteral("xylophone")};
    }

    void inlineTailOnlyFromPrefixMatches()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QStringList, rows);
        LineEditFixture<QWidget> f(ZelCompletion::CompletionDropdownAuto,
                                   {QStringLiteral("xylem"), QStringLiteral("xylophone"), QStringLiteral("banana")});
        f.edit->completionObject()->setMatchKinds(ZelCompletion::AllMatchKinds);
        QTest::keyClicks(f.edit, typed);
        // In the non-prefix cases shown equals typed, so any text added to the field fails here.
        QCOMPARE(f.edit->text(), shown);
        QVERIFY(f.boxVisible());
        QCOMPARE(f.box()->items(), rows);
    }

    // The popup's rows carry what matched, for the box to draw emphasised;
    // prefix matches show the typed part too. Prefix matching alone leaves
    // the rows without ranges, also after ranges were shown.
    void rowsCarryMatchedRanges_data()
    {
        // The mode travels as an int and is cast back to the enum when the fixture is built.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("anywhere");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<QList<ZelMatch::Range>>>("ranges");
        const int dropdown = ZelCompletion::CompletionDropdown;
        const int dropdownAuto = ZelCompletion::CompletionDropdownAuto;
        using R = ZelMatch::Range;
        // A range is a start and a length: "lophon" begins at index 2 of "xylophone" and covers 6
        // characters, indexes 2 to 7.
        QTest::newRow("substring") << dropdown << true << QStringLiteral("lophon")
                                   << QStringList{QStringLiteral("xylophone")} << QList<QList<R>>{{R{2, 6}}};
        QTest::newRow("prefix and substring") << dropdownAuto << true << QStringLiteral("xyl")
                                              << QStringList{QStringLiteral("xylem"), QStringLiteral("xylophone")}
                                              << QList<QList<R>>{{R{0, 3}}, {R{0, 3}}};
        // Matching ignores case and the accent, yet the range counts characters of the row's own
        // text, here all 6 of "Kraków".
        QTest::newRow("folded") << dropdown << true << QStringLiteral("KRAKOW") << QStringList{QStringLiteral("Kraków")}
                                << QList<QList<R>>{{R{0, 6}}};
        // One empty list per row is still needed, because the checks index ranges by row.
        QTest::newRow("prefix only") << dropdown << false << QStringLiteral("xyl")
                                     << QStringList{QStringLiteral("xylem"), QStringLiteral("xylophone")}
                                     << QList<QList<R>>{{}, {}};
    }

    void rowsCarryMatchedRanges()
    {
        QFETCH(int, mode);
        QFETCH(bool, anywhere);
        QFETCH(QString, typed);
        QFETCH(QStringList, rows);
        QFETCH(QList<QList<ZelMatch::Range>>, ranges);
        LineEditFixture<QWidget> f(
            ZelCompletion::CompletionMode(mode),
            {QStringLiteral("xylem"), QStringLiteral("xylophone"), QStringLiteral("banana"), QStringLiteral("Kraków")});
        if (!anywhere) {
            // Ranges of an earlier popup must not stay behind.
            f.edit->setMatchAnywhere(true);
            QTest::keyClicks(f.edit, QStringLiteral("xyl"));
            // Proves that ranges really were set, as otherwise their absence later would show
            // nothing.
            QVERIFY(f.box()->item(0)->data(ZelCompletionBox::MatchRangesRole).isValid());
            f.edit->clear();
            f.box()->hide();
        }
        f.edit->setMatchAnywhere(anywhere);
        QTest::keyClicks(f.edit, typed);
        QVERIFY(f.boxVisible());
        QCOMPARE(f.box()->items(), rows);
        for (int row = 0; row < rows.size(); ++row) {
            const QVariant data = f.box()->item(row)->data(ZelCompletionBox::MatchRangesRole);
            // A row without ranges must hold no data at all under the role; a stored empty list
            // would be valid and fail.
            QCOMPARE(data.isValid(), !ranges.at(row).isEmpty());
            const QList<ZelMatch::Range> got = data.value<QList<ZelMatch::Range>>();
            // QCOMPARE leaves the function on a mismatch, so the loop below cannot index past the
            // expected list.
            QCOMPARE(got.size(), ranges.at(row).size());
            for (qsizetype i = 0; i < got.size(); ++i) {
                QCOMPARE(got.at(i).start, ranges.at(row).at(i).start);
                QCOMPARE(got.at(i).length, ranges.at(row).at(i).length);
            }
        }
    }
};

QTEST_MAIN(tst_ZelLineEditMatching)
#include "tst_zellineedit_matching.moc"
