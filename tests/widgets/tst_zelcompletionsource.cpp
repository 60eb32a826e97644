// Completion sources driving a line edit: only the latest answer is shown,
// nothing after the user accepted or cancelled, and the popup keys work on
// source rows as on local items.

#include "fixtures/lineeditfixture.h"

#include <zelcompletionsource.h>

#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// The rows for a text: the text with one digit after it. A row shown for any
// other text than the one in the line edit is a stale answer.
QList<ZelCompletionSource::Row> rowsFor(const QString &text, int count = 3)
{
    // The rows are the text plus a running number, so "ab" gives ab1, ab2 and ab3. Keep count at 9
    // or below: a tenth row would end in two digits, and isRowOf() would call it stale.
    QList<ZelCompletionSource::Row> rows;
    for (int i = 1; i <= count; ++i) {
        rows << ZelCompletionSource::Row(text + QString::number(i));
    }
    return rows;
}

// The length test comes first for two reasons. It makes the match exact: for the text "a", the row
// "ab1" starts with it and ends in a digit but is one character too long. It also rules out an
// empty row before back() is called, which needs at least one character.
bool isRowOf(const QString &row, const QString &text)
{
    return row.size() == text.size() + 1 && row.startsWith(text) && row.back().isDigit();
}

// Answers each request later, in random order: from timers on the GUI thread
// or from pool threads, in one to three parts, each after a random delay.
class RandomSource : public ZelCompletionSource
{
public:
    // The seed fixes the sequence of part counts and delays. In threaded mode the scheduler still
    // decides how the threads interleave, so a seed does not replay a threaded run exactly.
    RandomSource(quint32 seed, bool threaded)
        : m_random(seed)
        , m_threaded(threaded)
    {
    }
    // The threads use this to emit signals, so they must end before the object goes. A std::thread
    // destroyed while still joinable would also terminate the program.
    ~RandomSource() override
    {
        join();
    }
    // Blocks until each started thread has sent its finished(). Clearing the list makes a second
    // call harmless, as when drain() is followed by the destructor; joining the same thread twice
    // would throw.
    void join()
    {
        for (std::thread &thread : m_threads) {
            thread.join();
        }
        m_threads.clear();
    }

    // All random numbers are drawn here, before a thread or timer starts, so m_random needs no
    // lock. The lambdas get copies of what they use, since the locals are gone by the time they
    // run.
    void request(const QString &text, quint64 id) override
    {
        ++requests;
        const QList<Row> rows = rowsFor(text);
        // The upper bound is excluded: one to three parts. There is one delay more than parts, the
        // last one being the pause before finished(), and each lies between 0 and 11 ms.
        const int parts = m_random.bounded(1, 4);
        QList<int> delays;
        for (int i = 0; i < parts + 1; ++i) {
            delays << m_random.bounded(0, 12);
        }
        if (m_threaded) {
            // A thread per request: its start orders it after everything
            // this thread did, which ThreadSanitizer sees.
            m_threads.emplace_back([this, rows, id, parts, delays] {
                for (int i = 0; i < parts; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(delays.at(i)));
                    // The last part takes the remainder of the division. Three rows in two parts:
                    // part 0 is mid(0, 1), the first row, and part 1 is mid(1, 2), the other two.
                    // The signal is emitted on the worker thread, not on the one that called
                    // request().
                    Q_EMIT resultsReady(id,
                                        rows.mid(i * rows.size() / parts,
                                                 rows.size() / parts + (i == parts - 1 ? rows.size() % parts : 0)));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(delays.last()));
                Q_EMIT finished(id);
            });
            return;
        }
        // The timers all start now, unlike the sleeps above, which follow one another, so the
        // delays have to be added up to keep the parts in order. With two parts and delays 4, 7
        // and 2, the parts come at 4 and 11 ms and finished() at 13 ms.
        int at = 0;
        for (int i = 0; i < parts; ++i) {
            at += delays.at(i);
            const QList<Row> part =
                rows.mid(i * rows.size() / parts, rows.size() / parts + (i == parts - 1 ? rows.size() % parts : 0));
            // With this as context object, a timer still pending when the source is destroyed does
            // not call the lambda.
            QTimer::singleShot(at, this, [this, id, part] {
                Q_EMIT resultsReady(id, part);
            });
        }
        QTimer::singleShot(at + delays.last(), this, [this, id] {
            Q_EMIT finished(id);
        });
    }

    // Joining ends the threads, but what they emitted may still wait in the GUI thread's event
    // queue; qWait() runs the event loop to deliver it. The wait also covers timer mode: three
    // parts and finished() take at most 4 * 11 = 44 ms, less than the 60 ms here.
    void drain()
    {
        join();
        QTest::qWait(60);
    }

    std::atomic<int> requests{0};

private:
    QRandomGenerator m_random;
    bool m_threaded;
    // One entry per request in threaded mode. A thread that has run to its end stays here until
    // join(), because it still has to be joined.
    std::vector<std::thread> m_threads;
};

// Keeps every request and answers only when told.
class ManualSource : public ZelCompletionSource
{
public:
    // Texts and ids grow together, so an index means the same request in both lists: 0 is the
    // first one made.
    void request(const QString &text, quint64 id) override
    {
        texts << text;
        ids << id;
    }
    // Only noted down. The id stays in ids, so a test can still answer a request that was given
    // up, which is how late answers are produced.
    void cancel(quint64 id) override
    {
        cancelled << id;
    }
    // The index is a position in ids, not a request id, and must belong to a request already made.
    // With finish set to false the request stays open and a later call can add rows to it.
    void answer(int index, const QList<Row> &rows, bool finish = true)
    {
        Q_EMIT resultsReady(ids.at(index), rows);
        if (finish) {
            Q_EMIT finished(ids.at(index));
        }
    }
    QStringList texts;
    QList<quint64> ids;
    QList<quint64> cancelled;
};

// A missing or hidden popup gives an empty list, just like a popup without rows, so tests that
// care about the difference check the visibility too. Rows with empty text are skipped because a
// status row keeps its wording in a data role instead.
QStringList shownRows(const ZelCompletionBox *box)
{
    QStringList rows;
    if (!box || !box->isVisible()) {
        return rows;
    }
    for (int i = 0; i < box->count(); ++i) {
        if (!box->item(i)->text().isEmpty()) {
            rows << box->item(i)->text();
        }
    }
    return rows;
}

// Looks at the last row alone. A row with display text is an ordinary one and gives an empty
// string; otherwise the wording is read from the item's data role, which must be the same role the
// popup's status row is filled with.
QString statusRow(const ZelCompletionBox *box)
{
    if (!box || !box->isVisible() || box->count() == 0) {
        return QString();
    }
    const QListWidgetItem *last = box->item(box->count() - 1);
    return last->text().isEmpty() ? last->data(Qt::UserRole + 0x5a10).toString() : QString();
}

// Each character is a key click of its own and, without a request delay, makes its own request.
// Typing "ab" gives request 0 for "a" and request 1 for "ab", which is why many tests answer index
// 1. Characters must be in Latin-1, as toLatin1() turns others into 0.
void typeText(ZelLineEdit *edit, const QString &text)
{
    for (const QChar c : text) {
        QTest::keyClick(edit, c.toLatin1());
    }
}
} // namespace

// Qt Test calls the private slots as tests; a slot ending in _data fills the table for the test of
// the same name, which then runs once per row.
class TestZelCompletionSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void staleAnswersDropped_data();
    void staleAnswersDropped();
    void nothingAfterAcceptOrCancel_data();
    void nothingAfterAcceptOrCancel();
    void keysWorkOnSourceRows_data();
    void keysWorkOnSourceRows();
    void streamedAnswersAddRows();
    void statusRows();
    void statusRowsTranslated_data();
    void statusRowsTranslated();
    void localItemsFirstWithoutDuplicates();
    void weightsOrderRows();
    void requestDelayCoalescesTyping();
    void inlineModeWritesFirstRow();
    void sourceRemovedOrDestroyed();
    void lineEditDestroyedWithPopupShown();
};

// Twelve seeds in two modes make 24 runs. The seed drives both the typing and the delays.
void TestZelCompletionSource::staleAnswersDropped_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("threaded");
    for (quint32 seed = 1; seed <= 12; ++seed) {
        QTest::addRow("timers, seed %u", seed) << seed << false;
        QTest::addRow("threads, seed %u", seed) << seed << true;
    }
}

// Types and deletes at random while answers for earlier texts are still on their way, and compares
// the popup with the field after each key and each short wait.
void TestZelCompletionSource::staleAnswersDropped()
{
    QFETCH(quint32, seed);
    QFETCH(bool, threaded);
    // Declared before the source, so the source is destroyed first and its threads are joined
    // while the line edit still exists.
    LineEditFixture<QWidget> f(ZelCompletion::CompletionDropdown, {}, false);
    RandomSource source(seed, threaded);
    f.edit->setCompletionSource(&source);
    // The offscreen platform activates every window it shows except tool
    // tips; the popup would take the focus from the field and close at once.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        f.box()->setWindowFlag(Qt::ToolTip);
    }
    // A separate generator for the keys, so the number of draws the source makes does not change
    // what is typed.
    QRandomGenerator random(seed * 7919u);

    // Counts the rows looked at, not the calls. A popup that never opened would pass each
    // comparison, and the test for checks > 0 below catches that.
    int checks = 0;
    // An answer to an older request for the same text passes, since its rows are equal; what fails
    // is a row built from a different text.
    const auto check = [&] {
        const QString text = f.edit->text();
        const QStringList rows = shownRows(f.box());
        for (const QString &row : rows) {
            if (!isRowOf(row, text)) {
                QFAIL(qPrintable(QStringLiteral("row %1 shown for text %2").arg(row, text)));
            }
        }
        checks += rows.size();
    };

    for (int key = 0; key < 40; ++key) {
        // About one key in five deletes, provided there is something to delete. The others type a,
        // b or c.
        if (random.bounded(5) == 0 && !f.edit->text().isEmpty()) {
            QTest::keyClick(f.edit, Qt::Key_Backspace);
        } else {
            QTest::keyClick(f.edit, char('a' + random.bounded(3)));
        }
        check();
        // Zero to seven waits of 1 ms each, while a single part may be delayed by up to 11 ms.
        // Many answers therefore come in after the text has changed again.
        const int slices = random.bounded(0, 8);
        for (int i = 0; i < slices; ++i) {
            QTest::qWait(1);
            check();
        }
    }
    // Ending on a letter makes sure the field is not empty, so there is a final text with rows to
    // compare.
    QTest::keyClick(f.edit, 'a');
    source.drain();
    check();
    QVERIFY(checks > 0);
    // Once everything has come in, the answer for the final text is shown whole.
    QStringList expected;
    for (const ZelCompletionSource::Row &row : rowsFor(f.edit->text())) {
        expected << row.text;
    }
    QCOMPARE(shownRows(f.box()), expected);
}

// A key of 0 stands for moving the focus away instead of pressing a key.
void TestZelCompletionSource::nothingAfterAcceptOrCancel_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("popupFirst");
    QTest::addRow("Return, popup hidden") << int(Qt::Key_Return) << false;
    QTest::addRow("Return, searching row shown") << int(Qt::Key_Return) << true;
    QTest::addRow("Escape, searching row shown") << int(Qt::Key_Escape) << true;
    QTest::addRow("focus leaves") << 0 << false;
}

void TestZelCompletionSource::nothingAfterAcceptOrCancel()
{
    QFETCH(int, key);
    QFETCH(bool, popupFirst);
    LineEditFixture<QWidget> f(ZelCompletion::CompletionDropdown, {}, false);
    // Somewhere for the focus to go in the "focus leaves" row. The window is its parent and
    // deletes it.
    auto *other = new QLineEdit(f.window.get());
    other->show();
    ManualSource source;
    // No rows have been answered when the key is pressed, so the searching row is the one thing
    // that can have the popup open by then.
    source.setSearchingRowShown(popupFirst);
    f.edit->setCompletionSource(&source);
    typeText(f.edit, QStringLiteral("ab"));
    QCOMPARE(source.texts, QStringList({QStringLiteral("a"), QStringLiteral("ab")}));
    // The first request was given up when the second was made.
    QCOMPARE(source.cancelled, QList<quint64>{source.ids.at(0)});
    QCOMPARE(f.boxVisible(), popupFirst);
    if (popupFirst) {
        QCOMPARE(statusRow(f.box()), ZelCompletionSource::searchingText());
    }

    if (key) {
        QTest::keyClick(f.edit, Qt::Key(key));
    } else {
        // Focus can only leave once it has arrived: on a real window system
        // the window becomes active some time after it is shown.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTRY_VERIFY(f.edit->hasFocus());
        other->setFocus();
        QTRY_VERIFY(!f.edit->hasFocus());
    }
    QVERIFY(!f.boxVisible());
    // Accepting, cancelling and losing the focus each give up the open request as well, so the
    // second id joins the first.
    QCOMPARE(source.cancelled.size(), 2);
    // Both requests are answered after all, the newer one first. Neither may open the popup or
    // change the text, and the event loop gets a turn before the check in case something was
    // queued.
    source.answer(1, rowsFor(QStringLiteral("ab")));
    source.answer(0, rowsFor(QStringLiteral("a")));
    QCoreApplication::processEvents();
    QVERIFY(!f.boxVisible());
    QCOMPARE(f.edit->text(), QStringLiteral("ab"));
}

void TestZelCompletionSource::keysWorkOnSourceRows_data()
{
    QTest::addColumn<bool>("handledBefore");
    QTest::addColumn<bool>("withObject");
    QTest::addRow("default line edit") << true << false;
    QTest::addRow("with a completion object") << true << true;
    // The combination in which the popup used to stay unwired.
    QTest::addRow("signal handling switched off before") << false << false;
}

void TestZelCompletionSource::keysWorkOnSourceRows()
{
    QFETCH(bool, handledBefore);
    QFETCH(bool, withObject);
    LineEditFixture<QWidget> f(ZelCompletion::CompletionDropdown, {QStringLiteral("local")}, withObject);
    // Set before the source is installed, so that installing it is tested from both starting
    // states. Either way signal handling must be off and signal emission on afterwards.
    f.edit->setHandleSignals(handledBefore);
    ManualSource source;
    f.edit->setCompletionSource(&source);
    QVERIFY(!f.edit->handleSignals());
    QVERIFY(f.edit->emitSignals());
    QSignalSpy activated(f.edit, &ZelLineEdit::completionBoxActivated);
    QSignalSpy returned(f.edit, &ZelLineEdit::returnKeyPressed);

    typeText(f.edit, QStringLiteral("ab"));
    source.answer(1, rowsFor(QStringLiteral("ab")));
    QVERIFY(f.boxVisible());
    QCOMPARE(shownRows(f.box()), QStringList({QStringLiteral("ab1"), QStringLiteral("ab2"), QStringLiteral("ab3")}));

    // The first Down goes to ab1 and the second to ab2, and the field follows the highlighted row.
    // Up then goes back to ab1.
    QTest::keyClick(f.edit, Qt::Key_Down);
    QTest::keyClick(f.edit, Qt::Key_Down);
    QCOMPARE(f.edit->text(), QStringLiteral("ab2"));
    QTest::keyClick(f.edit, Qt::Key_Up);
    QCOMPARE(f.edit->text(), QStringLiteral("ab1"));
    QTest::keyClick(f.edit, Qt::Key_Return);
    QVERIFY(!f.boxVisible());
    QCOMPARE(f.edit->text(), QStringLiteral("ab1"));
    // One Return both closes the popup and is reported, once.
    QCOMPARE(returned.count(), 1);

    // Escape gives back what was typed.
    typeText(f.edit, QStringLiteral("x"));
    // Index 2 is right only because moving through the rows made no requests, although it changed
    // the text: "a" and "ab" were 0 and 1, and the typed x makes the next one.
    source.answer(2, rowsFor(QStringLiteral("ab1x")));
    QTest::keyClick(f.edit, Qt::Key_Down);
    QCOMPARE(f.edit->text(), QStringLiteral("ab1x1"));
    QTest::keyClick(f.edit, Qt::Key_Escape);
    QVERIFY(!f.boxVisible());
    QCOMPARE(f.edit->text(), QStringLiteral("ab1x"));

    // A click activates as for local items.
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    // Backspace turned ab1x into ab1, which made request 3. Its second row is ab12, the one
    // clicked below.
    source.answer(3, rowsFor(QStringLiteral("ab1")));
    QVERIFY(f.boxVisible());
    // visualItemRect() is in viewport coordinates, so the click has to be sent to the viewport and
    // not to the box itself.
    const QRect rect = f.box()->visualItemRect(f.box()->item(1));
    QTest::mouseClick(f.box()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.first().first().toString(), QStringLiteral("ab12"));
    QCOMPARE(f.edit->text(), QStringLiteral("ab12"));
}

void TestZelCompletionSource::streamedAnswersAddRows()
{
    LineEditFixture<QWidget> f(ZelCompletion::CompletionDropdown, {}, false);
    ManualSource source;
    source.setSearchingRowShown(true);
    f.edit->setCompletionSource(&source);
    typeText(f.edit, QStringLiteral("q"));
    // The request is left open, so the searching row stays below q1 until finished() comes.
    source.answer(0, {ZelCompletionSource::Row(QStringLiteral("q1"))}, false);
    QCOMPARE(shownRows(f.box()), QStringList{QStringLiteral("q1")});
    QCOMPARE(statusRow(f.box()), ZelCompletionSource::searchingText());
    QTest::keyClick(f.edit, Qt::Key_Down);
    QCOMPARE(f.edit->text(), QStringLiteral("q1"));
    // More rows keep the highlighted one.
    source.answer(0, {ZelCompletionSource::Row(QStringLiteral("q2"))}, true);
    QCOMPARE(shownRows(f.box()), QStringList({QStringLiteral("q1"), QStringLiteral("q2")}));
    QCOMPARE(statusRow(f.box()), QString());
    // The rows are compared through the current item because a rebuilt list could show the right
    // texts and still have lost the highlight.
    QCOMPARE(f.box()->currentItem()->text(), QStringLiteral("q1"));
    // Rows after finished() belong to nothing.
    source.answer(0, {ZelCompletionSource::Row(QStringLiteral("q3"))}, false);
    QCOMPARE(shownRows(f.box()), QStringList({QStringLiteral("q1"), QStringLiteral("q2")}));
}

void TestZelCompletionSource::statusRows()
{
    LineEditFixture<QWidget> f(ZelCompletion::CompletionDropdown, {}, false);
    ManualSource source;
    source.setSearchingRowShown(true);
    source.setNoMatchesRowShown(true);
    f.edit->setCompletionSource(&source);
    typeText(f.edit, QStringLiteral("zz"));
    QVERIFY(f.boxVisible());
    // The status row is an item of the box and is counted, although shownRows() leaves it out.
    QCOMPARE(f.box()->count(), 1);
    QCOMPARE(statusRow(f.box()), ZelCompletionSource::searchingText());
    // A status row can be highlighted but is never written into the field.
    QTest::keyClick(f.edit, Qt::Key_Down);
    QCOMPARE(f.edit->text(), QStringLiteral("zz"));
    // An empty answer that is finished swaps the searching row for the no-matches row; the popup
    // stays open.
    source.answer(1, {});
    QVERIFY(f.boxVisible());
    QCOMPARE(statusRow(f.box()), ZelCompletionSource::noMatchesText());
    QVERIFY(!(f.box()->item(0)->flags() & Qt::ItemIsSelectable));
    QTest::keyClick(f.edit, Qt::Key_Return);
    QCOMPARE(f.edit->text(), QStringLiteral("zz"));
    QVERIFY(!f.boxVisible());

    // Without the status rows an empty answer shows nothing.
    source.setSearchingRowShown(false);
    source.setNoMatchesRowShown(false);
    // The text is now "zzz" and this is request 2. With both status rows off, the popup must stay
    // closed while the request is open and after its empty answer.
    typeText(f.edit, QStringLiteral("z"));
    QVERIFY(!f.boxVisible());
    source.answer(2, {});
    QVERIFY(!f.boxVisible());
}

void TestZelCompletionSource::statusRowsTranslated_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("searching");
    QTest::addColumn<QString>("noMatches");
    QTest::newRow("de") << QStringLiteral("de") << QStringLiteral("Suche läuft …") << QStringLiteral("Keine Treffer");
    QTest::newRow("fr") << QStringLiteral("fr") << QStringLiteral("Recherche en cours…")
                        << QStringLiteral("Aucune correspondance");
}

void TestZelCompletionSource::statusRowsTranslated()
{
    QFETCH(QString, language);
    QFETCH(QString, searching);
    QFETCH(QString, noMatches);
    QTranslator translator;
    // The macro has to be a string literal, since it is joined to the rest of the path at compile
    // time. A catalog that is not found fails the test here and not as a wrong text later.
    QVERIFY(translator.load(QStringLiteral(ZEL_LOCALE_DIR "/%1/LC_MESSAGES/zelcompletion6_qt.qm").arg(language)));
    QCoreApplication::installTranslator(&translator);
    // Both texts are fetched while the translator is installed and compared after it is removed,
    // because a failing QCOMPARE leaves the function at once.
    const QString shownSearching = ZelCompletionSource::searchingText();
    const QString shownNoMatches = ZelCompletionSource::noMatchesText();
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(shownSearching, searching);
    QCOMPARE(shownNoMatches, noMatches);
}

void TestZelCompletionSource::localItemsFirstWithoutDuplicates()
{
    LineEditFixture<QWidget> f(ZelCompletion::CompletionDropdown,
                               {QStringLiteral("ab2"), QStringLiteral("abz"), QStringLiteral("x")});
    ManualSource source;
    f.edit->setCompletionSource(&source);
    typeText(f.edit, QStringLiteral("ab"));
    source.answer(1, rowsFor(QStringLiteral("ab")));
    // Not merged: the source's rows only.
    QCOMPARE(shownRows(f.box()), QStringList({QStringLiteral("ab1"), QStringLiteral("ab2"), QStringLiteral("ab3")}));

    // The text is typed again so that the new setting is seen with a fresh request.
    source.setLocalItemsMerged(true);
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    QTest::keyClick(f.edit, 'b');
    // The local matches show before the source has answered.
    QCOMPARE(shownRows(f.box()), QStringList({QStringLiteral("ab2"), QStringLiteral("abz")}));
    // Typing "ab" made requests 0 and 1, Backspace made 2 for "a", and the new b made 3. The
    // source's ab2 is dropped because the local items already have it; ab1 and ab3 follow the
    // local matches.
    source.answer(3, rowsFor(QStringLiteral("ab")));
    QCOMPARE(shownRows(f.box()),
             QStringList({QStringLiteral("ab2"), QStringLiteral("abz"), QStringLiteral("ab1"), QStringLiteral("ab3")}));
}

void TestZelCompletionSource::weightsOrderRows()
{
    LineEditFixture<QWidget> f(ZelCompletion::CompletionDropdown, {}, false);
    ManualSource source;
    f.edit->setCompletionSource(&source);
    typeText(f.edit, QStringLiteral("w"));
    QList<ZelCompletionSource::Row> rows = rowsFor(QStringLiteral("w"), 4);
    // Heavier rows come first and equal weights keep the order of the answer: w4 with 9, w2 with
    // 5, then w1 and w3, which were given none.
    rows[1].weight = 5;
    rows[3].weight = 9;
    rows[2].secondaryText = QStringLiteral("second");
    rows[2].icon = QIcon::fromTheme(QStringLiteral("edit-clear"));
    source.answer(0, rows);
    QCOMPARE(shownRows(f.box()),
             QStringList({QStringLiteral("w4"), QStringLiteral("w2"), QStringLiteral("w1"), QStringLiteral("w3")}));
    // w3 has moved to the last place, and its secondary text went with it as the tool tip. The
    // first row, w4, has no secondary text and so no tool tip.
    QCOMPARE(f.box()->item(3)->toolTip(), QStringLiteral("second"));
    QCOMPARE(f.box()->item(0)->toolTip(), QString());
    f.box()->grab(); // paints the secondary text
}

void TestZelCompletionSource::requestDelayCoalescesTyping()
{
    LineEditFixture<QWidget> f(ZelCompletion::CompletionDropdown, {}, false);
    ManualSource source;
    source.setRequestDelay(30);
    f.edit->setCompletionSource(&source);
    // No event loop runs between the keys, so the delay cannot pass.
    typeText(f.edit, QStringLiteral("abc"));
    QVERIFY(source.texts.isEmpty());
    // Runs the event loop until the delay has passed. The list must hold "abc" alone: a request
    // for "a" or "ab" would make it differ. That also makes index 0 the right one to answer.
    QTRY_COMPARE(source.texts, QStringList{QStringLiteral("abc")});
    source.answer(0, rowsFor(QStringLiteral("abc")));
    QCOMPARE(shownRows(f.box()).size(), 3);
}

void TestZelCompletionSource::inlineModeWritesFirstRow()
{
    LineEditFixture<QWidget> f(ZelCompletion::CompletionAuto, {}, false);
    ManualSource source;
    f.edit->setCompletionSource(&source);
    typeText(f.edit, QStringLiteral("he"));
    source.answer(
        1, {ZelCompletionSource::Row(QStringLiteral("hello")), ZelCompletionSource::Row(QStringLiteral("help"))});
    // The first row completes "he" in place. The added "llo" is selected, so typing on replaces
    // it, and the second row is not shown anywhere.
    QCOMPARE(f.edit->text(), QStringLiteral("hello"));
    QCOMPARE(f.edit->selectedText(), QStringLiteral("llo"));
    QVERIFY(looksDimmed(f.edit));
    QVERIFY(!f.boxVisible());
}

void TestZelCompletionSource::sourceRemovedOrDestroyed()
{
    LineEditFixture<QWidget> f(ZelCompletion::CompletionDropdown, {QStringLiteral("apple")});
    QVERIFY(f.edit->handleSignals());
    {
        // Lives in its own block so that it is destroyed while installed and with its request for
        // "a" unanswered.
        ManualSource source;
        f.edit->setCompletionSource(&source);
        QCOMPARE(f.edit->completionSource(), &source);
        typeText(f.edit, QStringLiteral("a"));
        // "apple" matches, but with a source installed and local items not merged it is not
        // offered.
        QVERIFY(!f.boxVisible());
    }
    QCoreApplication::processEvents();
    QCOMPARE(f.edit->completionSource(), nullptr);
    // The line edit completes from its own items again.
    QVERIFY(f.edit->handleSignals());
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    QTest::keyClick(f.edit, 'a');
    QCOMPARE(shownRows(f.box()), QStringList{QStringLiteral("apple")});

    ManualSource second;
    f.edit->setCompletionSource(&second);
    // Removing a source by hand must restore the same state as destroying it.
    f.edit->setCompletionSource(nullptr);
    QCOMPARE(f.edit->completionSource(), nullptr);
    QVERIFY(f.edit->handleSignals());
    QVERIFY(f.edit->emitSignals());
}

void TestZelCompletionSource::lineEditDestroyedWithPopupShown()
{
    // The popup is hidden while it is being destroyed with the line edit;
    // under UndefinedBehaviorSanitizer the source's handling of that hide
    // must not treat it as a completion box any more.
    ManualSource source;
    // Declared after the source, the reverse of the other tests, so the source is still there when
    // the line edit goes.
    LineEditFixture<QWidget> f(ZelCompletion::CompletionDropdown, {}, false);
    // The popup made first, so that it is destroyed while the source is
    // still installed.
    ZelCompletionBox *popup = f.edit->completionBox();
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        popup->setWindowFlag(Qt::ToolTip);
    }
    f.edit->setCompletionSource(&source);
    typeText(f.edit, QStringLiteral("ab"));
    source.answer(1, rowsFor(QStringLiteral("ab")));
    QVERIFY(f.boxVisible());
    // A QPointer becomes null when its object is destroyed, which shows below that the popup went
    // together with the line edit.
    QPointer<ZelCompletionBox> box = f.box();
    delete f.edit;
    // The fixture still holds this pointer, so it is cleared to keep anything from using the
    // deleted line edit.
    f.edit = nullptr;
    QVERIFY(box.isNull());
    // The source outlives the line edit and may still answer.
    source.answer(0, rowsFor(QStringLiteral("a")));
}

// Supplies main() with the application object the widgets need. The .moc file has to be included
// after the class because its Q_OBJECT stands in a .cpp file.
QTEST_MAIN(TestZelCompletionSource)
#include "tst_zelcompletionsource.moc"
