// The line edit with match kinds beyond prefixes on its completion object.
#include "fixtures/lineeditfixture.h"

#include <QTest>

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
        QTest::newRow("fuzzy only") << QStringLiteral("xlphn") << QStringLiteral("xlphn")
                                    << QStringList{QStringLiteral("xylophone")};
        QTest::newRow("a prefix match ranks first") << QStringLiteral("xyl") << QStringLiteral("xylem")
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
        QCOMPARE(f.edit->text(), shown);
        QVERIFY(f.boxVisible());
        QCOMPARE(f.box()->items(), rows);
    }
};

QTEST_MAIN(tst_ZelLineEditMatching)
#include "tst_zellineedit_matching.moc"
