// What ZelLineEdit adds besides completion: squeezed text in read-only
// line edits, the read-only look, the clear button, triple and middle
// clicks, URLs as text.

#include <zellineedit.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QUrl>

namespace
{
const QLatin1String ellipsis("...");

int labelWidth(const ZelLineEdit &edit)
{
    return edit.width() - 2 * edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 2;
}

int textWidth(const ZelLineEdit &edit, const QString &text)
{
    return QFontMetrics(edit.font()).boundingRect(text).width();
}

QString squeezed(const QString &full, int n)
{
    return full.left(n) + ellipsis + full.right(n);
}

// A long text whose every character is distinct enough to see where it was cut.
QString longText()
{
    QString s;
    for (int i = 0; i < 120; ++i) {
        s += QChar(QLatin1Char('a' + i % 26));
    }
    return s;
}

// Shows a read-only, squeezing line edit of the given width.
struct Squeezer {
    explicit Squeezer(int width, const QString &text = longText())
    {
        edit.setFixedWidth(width);
        edit.setReadOnly(true);
        edit.setSqueezedTextEnabled(true);
        edit.show();
        // Let the window system settle the first geometry, so that a later
        // resize is not undone by a late notice of this one.
        exposed = QTest::qWaitForWindowExposed(&edit);
        edit.setText(text);
    }
    ZelLineEdit edit;
    bool exposed = false;
};
}

class tst_ZelLineEditDecorations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void squeeze_data();
    void squeeze();
    void squeezeFits();
    void squeezeTooNarrow();
    void copySqueezedSelection_data();
    void copySqueezedSelection();
    void copyPlainSelection();
    void readOnlyToggling();
    void squeezingSwitchedOnLater();
    void resizeResqueezes();
    void textSetAfterSqueezingOff();
    void selectionClipboardOnRelease();
    void tripleClickSelectsAll();
    void middleClickReplacesSelection_data();
    void middleClickReplacesSelection();
    void clearButtonUsedSize_data();
    void clearButtonUsedSize();
    void clearButtonClicked();
    void setUrl();
};

void tst_ZelLineEditDecorations::squeeze_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("200") << 200;
    QTest::newRow("350") << 350;
    QTest::newRow("120") << 120;
}

void tst_ZelLineEditDecorations::squeeze()
{
    QFETCH(int, width);
    const QString full = longText();
    Squeezer s(width, full);
    const QString shown = s.edit.text();
    const int label = labelWidth(s.edit);
    QVERIFY(textWidth(s.edit, full) > label);

    const int dots = int(shown.indexOf(ellipsis));
    QVERIFY2(dots > 4, qPrintable(shown));
    // The same number of characters on either side of "...".
    QCOMPARE(shown.length(), 2 * dots + 3);
    QCOMPARE(shown, squeezed(full, dots));
    // As many as fit: one more on each side would not.
    QVERIFY(textWidth(s.edit, shown) <= label);
    QVERIFY(textWidth(s.edit, squeezed(full, dots + 1)) >= label);
    QCOMPARE(s.edit.toolTip(), full);
    QCOMPARE(s.edit.cursorPosition(), 0);
    QCOMPARE(s.edit.originalText(), full);
}

void tst_ZelLineEditDecorations::squeezeFits()
{
    Squeezer s(200, longText());
    QCOMPARE(s.edit.toolTip(), longText());
    s.edit.setText(QStringLiteral("short"));
    QCOMPARE(s.edit.text(), QStringLiteral("short"));
    QVERIFY(s.edit.toolTip().isEmpty());
    QCOMPARE(s.edit.cursorPosition(), 0);
}

void tst_ZelLineEditDecorations::squeezeTooNarrow()
{
    // Fewer than five characters per side would fit: shown whole, clipped by Qt.
    Squeezer s(40, longText());
    QCOMPARE(s.edit.text(), longText());
    QCOMPARE(s.edit.toolTip(), longText());
    QCOMPARE(s.edit.cursorPosition(), 0);
    // Nothing is squeezed, so a copy is the plain one.
    s.edit.setSelection(0, 3);
    s.edit.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));
}

void tst_ZelLineEditDecorations::copySqueezedSelection_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("whole shown text") << "all";
    QTest::newRow("three characters of the head") << "head";
    QTest::newRow("head up to the ellipsis") << "headUpToEllipsis";
    QTest::newRow("head into the ellipsis") << "headIntoEllipsis";
    QTest::newRow("ellipsis into the tail") << "ellipsisIntoTail";
    QTest::newRow("tail only") << "tail";
    QTest::newRow("inside the ellipsis") << "insideEllipsis";
}

void tst_ZelLineEditDecorations::copySqueezedSelection()
{
    QFETCH(QString, kind);

    const QString full = longText();
    Squeezer s(200, full);
    const QString shown = s.edit.text();
    const int e = int(shown.indexOf(ellipsis)); // characters kept on each side
    const int t = int(full.length()) - e; // where the kept tail starts in the full text
    QVERIFY(e > 4);

    int start = 0;
    int length = 0;
    QString expected;
    if (kind == QLatin1String("all")) {
        length = int(shown.length());
        expected = full;
    } else if (kind == QLatin1String("head")) {
        length = 3;
        expected = full.left(3);
    } else if (kind == QLatin1String("headUpToEllipsis")) {
        length = e; // ends right before the first dot: nothing hidden comes along
        expected = full.left(e);
    } else if (kind == QLatin1String("headIntoEllipsis")) {
        start = 1;
        length = e; // ends after the first dot: the hidden middle comes along
        expected = full.mid(1, t - 1);
    } else if (kind == QLatin1String("ellipsisIntoTail")) {
        start = e + 1;
        length = int(shown.length()) - start;
        expected = full.mid(e);
    } else if (kind == QLatin1String("tail")) {
        start = e + 3;
        length = 4;
        expected = full.mid(t, 4);
    } else {
        start = e + 1;
        length = 1;
        expected = full.mid(e, t - e);
    }

    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    s.edit.setSelection(start, length);
    // The standard copy key reaches the line edit's own copy().
    QTest::keyClick(&s.edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

void tst_ZelLineEditDecorations::copyPlainSelection()
{
    ZelLineEdit edit(QStringLiteral("hello world"));
    edit.setSelection(6, 5);
    edit.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("world"));
}

void tst_ZelLineEditDecorations::readOnlyToggling()
{
    ZelLineEdit edit;
    edit.setFixedWidth(200);
    edit.setSqueezedTextEnabled(true);
    edit.show();
    const QPalette::ColorRole role = edit.backgroundRole();
    edit.setText(longText());
    QCOMPARE(edit.text(), longText()); // editable: never squeezed

    edit.setReadOnly(true);
    QCOMPARE(edit.backgroundRole(), QPalette::Window);
    QVERIFY(edit.text().contains(ellipsis)); // squeezed at once
    QCOMPARE(edit.originalText(), longText());

    edit.setReadOnly(false);
    QCOMPARE(edit.text(), longText());
    QCOMPARE(edit.backgroundRole(), role);
    QCOMPARE(edit.originalText(), longText());
}

void tst_ZelLineEditDecorations::squeezingSwitchedOnLater()
{
    ZelLineEdit edit(longText());
    edit.setFixedWidth(200);
    edit.show();
    edit.setReadOnly(true);
    edit.setSqueezedTextEnabled(true);
    QCOMPARE(edit.text(), longText()); // nothing at once
    QVERIFY(edit.originalText().isEmpty());
    edit.setSqueezedText(longText() + QStringLiteral("!"));
    QVERIFY(edit.text().endsWith(QLatin1Char('!')));
    QVERIFY(edit.text().contains(ellipsis));
    QCOMPARE(edit.originalText(), longText() + QStringLiteral("!"));
}

void tst_ZelLineEditDecorations::resizeResqueezes()
{
    Squeezer s(150, longText());
    QVERIFY(s.exposed);
    const QString narrow = s.edit.text();
    // Switching squeezing off keeps the display, and a resize still
    // re-squeezes from the stored full text.
    s.edit.setSqueezedTextEnabled(false);
    QCOMPARE(s.edit.text(), narrow);
    // A top-level resize reaches the widget asynchronously on a real window
    // system.
    s.edit.setFixedWidth(300);
    QTRY_VERIFY(s.edit.text().length() > narrow.length());
    const QString wide = s.edit.text();
    QVERIFY(wide.contains(ellipsis));
    QVERIFY(wide.length() > narrow.length());
    QCOMPARE(wide, squeezed(longText(), int(wide.indexOf(ellipsis))));
    s.edit.setFixedWidth(2000);
    QTRY_COMPARE(s.edit.text(), longText());
    QVERIFY(s.edit.toolTip().isEmpty());
}

void tst_ZelLineEditDecorations::textSetAfterSqueezingOff()
{
    // A text set after squeezing was switched off replaces the stored full
    // text: neither a resize nor the end of read-only mode brings it back.
    Squeezer s(150, longText());
    s.edit.setSqueezedTextEnabled(false);
    s.edit.setText(QStringLiteral("new text"));
    QCOMPARE(s.edit.text(), QStringLiteral("new text"));
    s.edit.setFixedWidth(100);
    QTRY_COMPARE(s.edit.width(), 100);
    QCoreApplication::processEvents();
    QCOMPARE(s.edit.text(), QStringLiteral("new text"));
    s.edit.setReadOnly(false);
    QCOMPARE(s.edit.text(), QStringLiteral("new text"));
}

void tst_ZelLineEditDecorations::selectionClipboardOnRelease()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) {
        QSKIP("The platform has no selection clipboard");
    }
    Squeezer s(200, longText());
    QVERIFY(QTest::qWaitForWindowExposed(&s.edit));
    s.edit.selectAll();
    QTest::mouseRelease(&s.edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTRY_COMPARE(clipboard->text(QClipboard::Selection), longText());
}

void tst_ZelLineEditDecorations::tripleClickSelectsAll()
{
    ZelLineEdit edit(QStringLiteral("one two three"));
    edit.resize(300, edit.sizeHint().height());
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    const int x = QFontMetrics(edit.font()).horizontalAdvance(QStringLiteral("one tw")) + 4;
    const QPoint onTwo(x, edit.height() / 2);
    QTest::mouseDClick(&edit, Qt::LeftButton, Qt::NoModifier, onTwo);
    QCOMPARE(edit.selectedText(), QStringLiteral("two"));
    QTest::mousePress(&edit, Qt::LeftButton, Qt::NoModifier, onTwo);
    QCOMPARE(edit.selectedText(), QStringLiteral("one two three"));
    QTest::mouseRelease(&edit, Qt::LeftButton, Qt::NoModifier, onTwo);

    // After the double-click interval a press places the cursor again.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, onTwo);
    QVERIFY(!edit.hasSelectedText());

    // A right double click starts no triple click.
    QTest::mouseDClick(&edit, Qt::RightButton, Qt::NoModifier, onTwo);
    QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, onTwo);
    QVERIFY(!edit.hasSelectedText());
}

void tst_ZelLineEditDecorations::middleClickReplacesSelection_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("editable") << false << "PASTE"
                              << "one PASTE";
    // Nothing is pasted into a read-only line edit, so nothing is deleted.
    QTest::newRow("read-only") << true << "PASTE"
                               << "one two";
    QTest::newRow("empty selection clipboard") << false << ""
                                               << "one two";
}

void tst_ZelLineEditDecorations::middleClickReplacesSelection()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);

    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) {
        QSKIP("The platform has no selection clipboard");
    }
    ZelLineEdit edit(QStringLiteral("one two"));
    edit.resize(300, edit.sizeHint().height());
    edit.setReadOnly(readOnly);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setSelection(4, 3);
    if (pasted.isEmpty()) {
        clipboard->clear(QClipboard::Selection);
    } else {
        clipboard->setText(pasted, QClipboard::Selection);
    }
    QTRY_COMPARE(clipboard->text(QClipboard::Selection), pasted);
    const int x = QFontMetrics(edit.font()).horizontalAdvance(QStringLiteral("one two")) + 6;
    QTest::mouseClick(&edit, Qt::MiddleButton, Qt::NoModifier, QPoint(x, edit.height() / 2));
    QCOMPARE(edit.text(), expected);
}

void tst_ZelLineEditDecorations::clearButtonUsedSize_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("off") << false << 30 << QSize(-1, -1);
    QTest::newRow("33 pixels") << true << 33 << QSize(22, 18);
    QTest::newRow("34 pixels") << true << 34 << QSize(38, 34);
    QTest::newRow("50 pixels") << true << 50 << QSize(38, 34);
}

void tst_ZelLineEditDecorations::clearButtonUsedSize()
{
    QFETCH(bool, enabled);
    QFETCH(int, height);
    QFETCH(QSize, expected);
    ZelLineEdit edit;
    edit.setClearButtonEnabled(enabled);
    edit.setFixedHeight(height);
    QCOMPARE(edit.clearButtonUsedSize(), expected);
    QCOMPARE(edit.clearButtonUsedSize().isValid(), enabled);
}

void tst_ZelLineEditDecorations::clearButtonClicked()
{
    ZelLineEdit edit;
    edit.resize(200, edit.sizeHint().height());
    edit.setClearButtonEnabled(true);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy clicked(&edit, &ZelLineEdit::clearButtonClicked);
    QTest::keyClicks(&edit, QStringLiteral("abc"));

    auto *action = edit.findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction"));
    QVERIFY(action);
    QWidget *button = nullptr;
    for (QObject *o : action->associatedObjects()) {
        if (auto *w = qobject_cast<QWidget *>(o); w && w != &edit) {
            button = w;
        }
    }
    QVERIFY(button);
    QTRY_VERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    QTRY_COMPARE(clicked.count(), 1);
    QVERIFY(edit.text().isEmpty());

    // Switched off and on again: still reported, once per click.
    edit.setClearButtonEnabled(false);
    edit.setClearButtonEnabled(true);
    QTest::keyClicks(&edit, QStringLiteral("x"));
    auto *again = edit.findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction"));
    QVERIFY(again);
    again->trigger();
    QCOMPARE(clicked.count(), 2);
}

void tst_ZelLineEditDecorations::setUrl()
{
    ZelLineEdit edit;
    edit.setUrl(QUrl(QStringLiteral("https://user:secret@example.org/a%20b?q=%C3%A4")));
    QCOMPARE(edit.text(), QStringLiteral("https://user@example.org/a b?q=ä"));
    QVERIFY(edit.urlDropsEnabled());
}

QTEST_MAIN(tst_ZelLineEditDecorations)
#include "tst_zellineedit_decorations.moc"
