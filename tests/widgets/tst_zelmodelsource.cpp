// The model source against a plain scan of the model, under random edits.

#include "fixtures/lineeditfixture.h"

#include <zelmodelsource.h>

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>

#include <set>

namespace
{
// The distinct values of a column that start with a prefix, sorted: what the
// source must answer, found the slow way.
QStringList reference(const QAbstractItemModel &model, int column, int role, const QString &prefix)
{
    std::set<QString> found;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString value = model.index(row, column).data(role).toString();
        if (!value.isEmpty() && value.startsWith(prefix)) {
            found.insert(value);
        }
    }
    return QStringList(found.begin(), found.end());
}

QString randomWord(QRandomGenerator &random)
{
    QString word;
    const int length = random.bounded(1, 5);
    for (int i = 0; i < length; ++i) {
        word += QChar(u'a' + random.bounded(3));
    }
    return word;
}

// Counts how often the source reads the model.
class CountingModel : public QStringListModel
{
public:
    using QStringListModel::QStringListModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        ++reads;
        return QStringListModel::data(index, role);
    }
    mutable int reads = 0;
};
} // namespace

class TestZelModelSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inStepUnderRandomEdits_data();
    void inStepUnderRandomEdits();
    void readsOnlyChangedRows();
    void roleAndColumn();
    void modelDestroyed();
    void completesInLineEdit();
};

void TestZelModelSource::inStepUnderRandomEdits_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 20; ++seed) {
        QTest::addRow("seed %u", seed) << seed;
    }
}

void TestZelModelSource::inStepUnderRandomEdits()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    QStandardItemModel model(0, 2);
    ZelModelSource source(&model, 1);
    const QStringList prefixes{QStringLiteral("a"),  QStringLiteral("ab"),  QStringLiteral("b"),
                               QStringLiteral("cc"), QStringLiteral("abc"), QString()};

    for (int step = 0; step < 300; ++step) {
        const int op = random.bounded(100);
        const int rows = model.rowCount();
        if (op < 45 || rows == 0) {
            // Insert one to four rows somewhere.
            const int at = random.bounded(rows + 1);
            const int count = random.bounded(1, 5);
            for (int i = 0; i < count; ++i) {
                model.insertRow(at + i, {new QStandardItem(randomWord(random)), new QStandardItem(randomWord(random))});
            }
        } else if (op < 70) {
            const int at = random.bounded(rows);
            model.removeRows(at, random.bounded(1, qMin(4, rows - at) + 1));
        } else if (op < 90) {
            const int row = random.bounded(rows);
            model.setData(model.index(row, random.bounded(2)), randomWord(random));
        } else if (op < 95) {
            model.sort(1, random.bounded(2) ? Qt::AscendingOrder : Qt::DescendingOrder);
        } else if (op < 98) {
            const int from = random.bounded(rows);
            model.moveRows(QModelIndex(), from, 1, QModelIndex(), random.bounded(rows + 1));
        } else {
            model.clear();
            model.setColumnCount(2);
        }
        for (const QString &prefix : prefixes) {
            QCOMPARE(source.matches(prefix), reference(model, 1, Qt::DisplayRole, prefix));
        }
    }
}

void TestZelModelSource::readsOnlyChangedRows()
{
    QStringList words;
    for (int i = 0; i < 5000; ++i) {
        words << QStringLiteral("w%1").arg(i);
    }
    CountingModel model(words);
    ZelModelSource source(&model);
    QCOMPARE(source.matches(QStringLiteral("w4999")), QStringList{QStringLiteral("w4999")});

    model.reads = 0;
    model.insertRows(10, 1);
    model.setData(model.index(10), QStringLiteral("new"));
    model.removeRows(20, 2);
    QVERIFY2(model.reads <= 4, qPrintable(QString::number(model.reads)));
    QCOMPARE(source.matches(QStringLiteral("ne")), QStringList{QStringLiteral("new")});
    QVERIFY(!source.matches(QStringLiteral("w19")).contains(QStringLiteral("w19")));
    QCOMPARE(source.matches(QStringLiteral("w1")), reference(model, 0, Qt::DisplayRole, QStringLiteral("w1")));
}

void TestZelModelSource::roleAndColumn()
{
    QStandardItemModel model(0, 2);
    auto *name = new QStandardItem(QStringLiteral("Alice"));
    name->setData(QStringLiteral("alice@example.org"), Qt::UserRole);
    model.appendRow({name, new QStandardItem(QStringLiteral("Amsterdam"))});
    ZelModelSource source(&model);
    QCOMPARE(source.matches(QStringLiteral("A")), QStringList{QStringLiteral("Alice")});
    source.setColumn(1);
    QCOMPARE(source.matches(QStringLiteral("A")), QStringList{QStringLiteral("Amsterdam")});
    source.setColumn(0);
    source.setRole(Qt::UserRole);
    QCOMPARE(source.matches(QStringLiteral("a")), QStringList{QStringLiteral("alice@example.org")});
    // A change of another role leaves the index alone; a change of the role is seen.
    name->setData(QStringLiteral("Alicia"), Qt::DisplayRole);
    QCOMPARE(source.matches(QStringLiteral("a")), QStringList{QStringLiteral("alice@example.org")});
    name->setData(QStringLiteral("al@example.org"), Qt::UserRole);
    QCOMPARE(source.matches(QStringLiteral("a")), QStringList{QStringLiteral("al@example.org")});
}

void TestZelModelSource::modelDestroyed()
{
    ZelModelSource source;
    {
        QStringListModel model({QStringLiteral("one")});
        source.setModel(&model);
        QCOMPARE(source.matches(QStringLiteral("o")).size(), 1);
    }
    QCOMPARE(source.model(), nullptr);
    QVERIFY(source.matches(QStringLiteral("o")).isEmpty());
    QSignalSpy finished(&source, &ZelCompletionSource::finished);
    source.request(QStringLiteral("o"), 7);
    QCOMPARE(finished.count(), 1);
}

void TestZelModelSource::completesInLineEdit()
{
    LineEditFixture<QWidget> f(ZelCompletion::CompletionDropdown, {}, false);
    QStringListModel model({QStringLiteral("apple"), QStringLiteral("apricot"), QStringLiteral("banana")});
    ZelModelSource source(&model);
    f.edit->setCompletionSource(&source);
    QTest::keyClick(f.edit, 'a');
    QVERIFY(f.boxVisible());
    QCOMPARE(f.box()->items(), QStringList({QStringLiteral("apple"), QStringLiteral("apricot")}));
    model.insertRows(0, 1);
    model.setData(model.index(0), QStringLiteral("avocado"));
    QTest::keyClick(f.edit, 'v');
    QVERIFY(f.boxVisible());
    QCOMPARE(f.box()->items(), QStringList{QStringLiteral("avocado")});
}

QTEST_MAIN(TestZelModelSource)
#include "tst_zelmodelsource.moc"
