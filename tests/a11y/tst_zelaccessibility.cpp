/*
    What assistive technology gets without the desktop's accessibility stack:
    the box's accessible tree, the catalog's plural forms, and the colour of
    a readable suggestion.
*/

#include "configsandbox.h"
#include "lineeditfixture.h"

#include <QAccessible>
#include <QStyleFactory>
#include <QTranslator>
#include <QtMath>

#include <memory>

namespace
{
using Fixture = LineEditFixture<QWidget>;

// Undoes the sRGB transfer curve for one component between 0 and 1: a straight line at the dark
// end, a power curve above it.
qreal channel(qreal c)
{
    return c <= 0.04045 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance: the weights add up to 1, so black gives 0 and white gives 1.
qreal luminance(const QColor &color)
{
    const QColor c = color.toRgb();
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Sorts the two luminances first, so the order of the arguments does not matter. The result runs
// from 1 for equal colours to (1 + 0.05) / (0 + 0.05) = 21 for black and white.
qreal contrast(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QPalette darkPalette()
{
    QPalette p(QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    // About 3.3:1 on the base colour, so a tail that merely borrowed the disabled text colour
    // would miss the 4.5 that readableSuggestion() demands.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6e, 0x6e, 0x6e));
    return p;
}

QPalette highContrastPalette()
{
    QPalette p(Qt::black);
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, Qt::white);
    // Only about 2:1 on black, an even harder case for a tail derived from the disabled colour.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x3f, 0x3f, 0x3f));
    p.setColor(QPalette::Highlight, QColor(0x00, 0xff, 0xff));
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}
} // namespace

// Checks the line edit and its box through palettes, key events and QAccessible queries made
// inside the process. The _data slots fill the tables whose rows the slots of the same name run
// through, one call per row.
class tst_ZelAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readableSuggestion_data();
    void readableSuggestion();
    void readableSuggestionOffByDefault();
    void boxIsAListOfRows();
    void pluralForms_data();
    void pluralForms();

private:
    // Entered in initTestCase(), before a test builds its first line edit; if that fails, Qt Test
    // runs none of the test functions.
    ConfigSandbox m_config;
};

void tst_ZelAccessibility::initTestCase()
{
    // ZEL_READABLE_SUGGESTION set: the user turned the readable suggestion
    // on for all applications.
    QVERIFY(m_config.enter());
    if (qEnvironmentVariableIsSet("ZEL_READABLE_SUGGESTION")) {
        // The file is closed, and its content written out, when it leaves this scope, so the
        // setting is on disk before the first fixture exists.
        QFile file(m_config.filePath(QStringLiteral("zelglobals")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nReadable inline suggestion=true\n");
    }
}

void tst_ZelAccessibility::readableSuggestion_data()
{
    QTest::addColumn<QPalette>("palette");
    // The factory hands over ownership of the style. The palette is copied into the row, so it
    // outlives the style, which goes at the end of this function.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QTest::newRow("fusion") << fusion->standardPalette();
    QTest::newRow("dark") << darkPalette();
    QTest::newRow("high contrast") << highContrastPalette();
}

void tst_ZelAccessibility::readableSuggestion()
{
    QFETCH(QPalette, palette);
    Fixture f(ZelCompletion::CompletionAuto);
    f.edit->setPalette(palette);
    f.edit->setReadableSuggestion(true);
    QTest::keyClicks(f.edit, QStringLiteral("ban"));
    QCOMPARE(f.edit->text(), QStringLiteral("banana"));
    QCOMPARE(f.edit->selectedText(), QStringLiteral("ana"));

    // The tail is selected text, so its colours are the Highlight pair of the edit's own palette.
    // They are read while the suggestion is showing, since accepting it changes them.
    const QPalette p = f.edit->palette();
    const QColor base = p.color(QPalette::Active, QPalette::Base);
    const QColor text = p.color(QPalette::Active, QPalette::Text);
    const QColor tail = p.color(QPalette::Active, QPalette::HighlightedText);
    // The tail sits on the normal background, not on a selection.
    QCOMPARE(p.color(QPalette::Active, QPalette::Highlight), base);
    const qreal tailContrast = contrast(tail, base);
    qInfo("tail %s on %s: %.2f:1 (typed text %.2f:1, disabled text %.2f:1)", qPrintable(tail.name()),
          qPrintable(base.name()), tailContrast, contrast(text, base),
          contrast(palette.color(QPalette::Disabled, QPalette::Text), base));
    // 4.5:1 is the usual accessibility minimum for text of normal size. The measured ratio is the
    // failure message.
    QVERIFY2(tailContrast >= 4.5, qPrintable(QString::number(tailContrast)));
    // Still told apart from what was typed.
    QVERIFY(tailContrast < contrast(text, base) - 1.0);

    // Accepting the tail gives the selection its own colours back.
    QTest::keyClick(f.edit, Qt::Key_End);
    // One changed role is enough, so a palette whose real selection shares one of the two colours
    // with the tail still passes.
    QVERIFY(f.edit->palette().color(QPalette::Active, QPalette::HighlightedText) != tail
            || f.edit->palette().color(QPalette::Active, QPalette::Highlight) != base);
}

void tst_ZelAccessibility::readableSuggestionOffByDefault()
{
    // The same variable made initTestCase() write the setting, so the expected default follows it:
    // off in a plain run, on in a configured one.
    const bool configured = qEnvironmentVariableIsSet("ZEL_READABLE_SUGGESTION");
    Fixture f(ZelCompletion::CompletionAuto);
    QCOMPARE(f.edit->readableSuggestion(), configured);
    QVERIFY(f.edit->accessibilityAnnouncements());
    QTest::keyClicks(f.edit, QStringLiteral("ban"));
    QCOMPARE(looksDimmed(f.edit), !configured);
    // Nothing is typed between these calls, so each change has to recolour the suggestion already
    // showing. Starting with off makes the following on a real change whichever default the run
    // began with.
    f.edit->setReadableSuggestion(false);
    QVERIFY(looksDimmed(f.edit));
    f.edit->setReadableSuggestion(true);
    QVERIFY(!looksDimmed(f.edit));
    f.edit->setReadableSuggestion(false);
    QVERIFY(looksDimmed(f.edit));
}

void tst_ZelAccessibility::boxIsAListOfRows()
{
    Fixture f(ZelCompletion::CompletionDropdown);
    QTest::keyClicks(f.edit, QStringLiteral("b"));
    QVERIFY(f.boxVisible());
    // Moves the selection from the text into the box, which is why row 0 is expected to be the
    // selected one below.
    QTest::keyClick(f.edit, Qt::Key_Down);

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(f.box());
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Suggestions"));
    QCOMPARE(list->text(QAccessible::Description), QStringLiteral("2 suggestions"));
    QCOMPARE(list->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface *row = list->child(i);
        QVERIFY(row);
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(row->parent(), list);
        QCOMPARE(list->indexOfChild(row), i);
        QCOMPARE(row->text(QAccessible::Name), f.box()->item(i)->text());
        QCOMPARE(row->text(QAccessible::Description), QStringLiteral("%1 of 2").arg(i + 1));
        QCOMPARE(row->state().selected, i == 0);
        // The same object each time, as a client expects of a path it holds.
        QCOMPARE(list->child(i), row);
    }
    // One past the last row must give no interface, not a stale or empty one.
    QVERIFY(!list->child(2));

    // The relation leads from the box back to the line edit that controls it, so that a client can
    // connect the popup with the field being typed in.
    const auto controllers = list->relations(QAccessible::Controller);
    QCOMPARE(controllers.size(), 1);
    QCOMPARE(controllers.first().first->object(), f.edit);

    // Rows that go away take their objects with them.
    f.edit->clear();
    // The interface obtained before is used again on purpose: it must follow the box's new
    // content, and the surviving row must be renumbered from "of 2" to "1 of 1".
    QTest::keyClicks(f.edit, QStringLiteral("bl"));
    QCOMPARE(list->childCount(), 1);
    QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("blueberry"));
    QCOMPARE(list->child(0)->text(QAccessible::Description), QStringLiteral("1 of 1"));
    QVERIFY(!list->child(1));
}

void tst_ZelAccessibility::pluralForms_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("de 1") << "de" << 1 << "1 Vorschlag";
    QTest::newRow("de 15") << "de" << 15 << "15 Vorschläge";
    // French counts 0 as singular, unlike English and German, so a plain "is it 1" rule would fail
    // here.
    QTest::newRow("fr 0") << "fr" << 0 << "0 suggestion";
    QTest::newRow("fr 1") << "fr" << 1 << "1 suggestion";
    QTest::newRow("fr 2") << "fr" << 2 << "2 suggestions";
    QTest::newRow("fr 15") << "fr" << 15 << "15 suggestions";
}

void tst_ZelAccessibility::pluralForms()
{
    QFETCH(QString, language);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(ZEL_LOCALE_DIR "/%1/LC_MESSAGES/zelcompletion6_qt.qm").arg(language)));
    QCoreApplication::installTranslator(&translator);
    // Context, source text and disambiguation together form the key of the catalog entry. A lookup
    // that misses returns the source text with the number filled in, such as "1 suggestions", so
    // the German and the French singular rows are what show that the catalog was used.
    const QString text =
        QCoreApplication::translate("ZelCompletionBox", "%n suggestions", "@info accessible announcement", count);
    // Taken out before the comparison, because a failing QCOMPARE returns from the function at
    // once.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(text, expected);
}

// Creates a full QApplication, which the widgets of the fixture need.
QTEST_MAIN(tst_ZelAccessibility)
#include "tst_zelaccessibility.moc"
