// Items given with their weights: no text is parsed, whatever it holds.

#include <zelcompletion.h>

#include <QMap>
#include <QTest>

namespace
{
// The map sorts by text, so comparisons don't depend on the order in which weightedItems() lists
// the items. If a text were listed twice, the later weight would replace the earlier one.
QMap<QString, int> weightsOf(const ZelCompletion &completion)
{
    QMap<QString, int> result;
    for (const ZelWeightedItem &item : completion.weightedItems()) {
        result.insert(item.text(), item.weight());
    }
    return result;
}
} // namespace

Q_DECLARE_METATYPE(ZelWeightedList)

class ZelWeightedItemsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setWeightedItems_data();
    void setWeightedItems();
    void insertKeepsExistingItems();
};

void ZelWeightedItemsTest::setWeightedItems_data()
{
    // The order travels as an int and is cast back in the test, so CompOrder needs no metatype
    // here.
    QTest::addColumn<int>("order");
    QTest::addColumn<ZelWeightedList>("items");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("matches");
    QTest::addColumn<QStringList>("weights"); // "text=weight"

    ZelWeightedList hosts;
    // Read as text with a weight, this would become "localhost" weighing 8080; instead the whole
    // text has to survive with weight 3.
    hosts.append(3, QStringLiteral("localhost:8080"));
    hosts.append(7, QStringLiteral("localhost:443"));
    hosts.append(5, QStringLiteral("localhost"));
    QTest::newRow("ports stay in the text") << int(ZelCompletion::Weighted) << hosts << "local"
                                            << QStringList{"localhost:443", "localhost", "localhost:8080"}
                                            << QStringList{"localhost=5", "localhost:443=7", "localhost:8080=3"};

    ZelWeightedList colons;
    colons.append(2, QStringLiteral("a:"));
    colons.append(4, QStringLiteral(":9"));
    colons.append(1, QStringLiteral("a:b:c"));
    // ":9" is stored but doesn't start with "a", so it appears among the weights and not among the
    // matches. It comes first there because a colon sorts before letters.
    QTest::newRow("trailing and leading colons")
        << int(ZelCompletion::Weighted) << colons << "a" << QStringList{"a:", "a:b:c"}
        << QStringList{":9=4", "a:=2", "a:b:c=1"};

    ZelWeightedList repeated;
    repeated.append(2, QStringLiteral("x:1"));
    repeated.append(3, QStringLiteral("x:1"));
    repeated.append(0, QStringLiteral("x:2"));
    repeated.append(-5, QStringLiteral("x:3"));
    // The two entries for "x:1" become one item weighing 2 + 3 = 5. Weights 0 and -5 both end up
    // as 1, and that tie keeps the order given.
    QTest::newRow("repeats add up, no weight counts as one")
        << int(ZelCompletion::Weighted) << repeated << "x" << QStringList{"x:1", "x:2", "x:3"}
        << QStringList{"x:1=5", "x:2=1", "x:3=1"};

    ZelWeightedList unordered;
    unordered.append(9, QStringLiteral("b:2"));
    unordered.append(1, QStringLiteral("b:1"));
    // Insertion order doesn't keep the weights: 9 and 1 are both stored as 1, and "b:2" leads only
    // because it was appended first.
    QTest::newRow("insertion order keeps the texts too") << int(ZelCompletion::Insertion) << unordered << "b"
                                                         << QStringList{"b:2", "b:1"} << QStringList{"b:1=1", "b:2=1"};
}

void ZelWeightedItemsTest::setWeightedItems()
{
    QFETCH(int, order);
    QFETCH(ZelWeightedList, items);
    QFETCH(QString, typed);
    QFETCH(QStringList, matches);
    QFETCH(QStringList, weights);

    ZelCompletion completion;
    completion.setOrder(ZelCompletion::CompOrder(order));
    // This item has to vanish, since setWeightedItems() replaces what was there. The comparison of
    // all stored weights would reveal it if it stayed.
    completion.setItems({QStringLiteral("gone")});
    completion.setWeightedItems(items);

    QCOMPARE(completion.allMatches(typed), matches);
    QStringList stored;
    const QMap<QString, int> map = weightsOf(completion);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        stored.append(it.key() + QLatin1Char('=') + QString::number(it.value()));
    }
    QCOMPARE(stored, weights);
}

void ZelWeightedItemsTest::insertKeepsExistingItems()
{
    ZelCompletion completion;
    completion.setOrder(ZelCompletion::Weighted);
    // In Weighted order setItems() does parse a trailing number, so this stores "host" with weight
    // 4.
    completion.setItems({QStringLiteral("host:4")});
    ZelWeightedList more;
    more.append(6, QStringLiteral("host:4"));
    more.append(2, QStringLiteral("host:4:4"));
    // Unlike setWeightedItems(), this adds to the existing items. Were "host:4" parsed here, its
    // weight would go to "host" and no separate item would appear.
    completion.insertWeightedItems(more);

    // The parsed item "host" (weight 4) and the unparsed "host:4" live side by side.
    QCOMPARE(weightsOf(completion),
             (QMap<QString, int>{
                 {QStringLiteral("host"), 4}, {QStringLiteral("host:4"), 6}, {QStringLiteral("host:4:4"), 2}}));
    // Weights 6, 4 and 2 set the order, although "host" is the exact match.
    QCOMPARE(completion.allMatches(QStringLiteral("host")),
             (QStringList{QStringLiteral("host:4"), QStringLiteral("host"), QStringLiteral("host:4:4")}));
}

QTEST_APPLESS_MAIN(ZelWeightedItemsTest)
#include "tst_zelweighteditems.moc"
