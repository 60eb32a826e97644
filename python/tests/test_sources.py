# Completion sources from Python: a source written in Python, the model, path
# and SQL sources, each seen through the popup rows of a line edit.

import threading

import pytest
from PyQt6.QtCore import QStringListModel, Qt, QTimer, pyqtSlot
from PyQt6.QtGui import QGuiApplication
from PyQt6.QtSql import QSqlDatabase, QSqlQuery

from ZelCompletion import (
    ZelCompletion,
    ZelCompletionSource,
    ZelLineEdit,
    ZelModelSource,
    ZelPathSource,
    ZelSqlSource,
)

from conftest import collect

Row = ZelCompletionSource.Row


@pytest.fixture
def edit(window, show):
    """A line edit that shows its completions in the popup only."""
    edit = ZelLineEdit(window)
    window.layout().addWidget(edit)
    edit.setCompletionMode(ZelCompletion.CompletionMode.CompletionDropdown)
    show(window, edit)
    # The offscreen platform activates every window it shows except tool
    # tips: a popup shown by a late answer would take the focus from the
    # field and close at once.
    if QGuiApplication.platformName() == "offscreen":
        edit.completionBox().setWindowFlag(Qt.WindowType.ToolTip)
    return edit


def popup_rows(edit):
    """The rows the popup shows, without a status row."""
    box = edit.completionBox(False)
    if box is None or not box.isVisible():
        return []
    return [text for text in box.items() if text]


def wait_rows(qtbot, edit, rows):
    qtbot.waitUntil(lambda: popup_rows(edit) == rows, timeout=10000)


class EchoSource(ZelCompletionSource):
    """Answers each request with the text and a digit: inside request(),
    later from a Python slot that a timer calls, or from a Python thread."""

    def __init__(self, answer_from="request", parent=None):
        super().__init__(parent)
        self.answer_from = answer_from
        self.requests = []
        self.pending = []
        self.threads = []

    def request(self, text, request_id):
        self.requests.append(text)
        rows = [Row(f"{text}{i}") for i in range(1, 4)]
        if self.answer_from == "slot":
            self.pending.append((request_id, rows))
            QTimer.singleShot(5, self.answer)
        elif self.answer_from == "thread":
            thread = threading.Thread(target=self.send, args=(request_id, rows))
            self.threads.append(thread)
            thread.start()
        else:
            self.resultsReady.emit(request_id, rows)
            self.finished.emit(request_id)

    @pyqtSlot()
    def answer(self):
        self.send(*self.pending.pop(0))

    def send(self, request_id, rows):
        # In two parts: each answer adds rows.
        self.resultsReady.emit(request_id, rows[:1])
        self.resultsReady.emit(request_id, rows[1:])
        self.finished.emit(request_id)


@pytest.mark.parametrize("answer_from", ["request", "slot", "thread"])
def test_python_source_fills_the_popup(edit, qtbot, answer_from):
    source = EchoSource(answer_from)
    edit.setCompletionSource(source)
    assert edit.completionSource() is source
    # The line edit now emits completion() and leaves the rows to the source.
    assert edit.emitSignals() and not edit.handleSignals()
    qtbot.keyClicks(edit, "ab")
    wait_rows(qtbot, edit, ["ab1", "ab2", "ab3"])
    assert source.requests == ["a", "ab"]
    for thread in source.threads:
        thread.join()


def test_python_source_told_of_overtaken_requests(edit, qtbot):
    class Silent(ZelCompletionSource):
        def __init__(self):
            super().__init__()
            self.ids = []
            self.cancelled = []

        def request(self, text, request_id):
            self.ids.append(request_id)

        def cancel(self, request_id):
            self.cancelled.append(request_id)

    source = Silent()
    source.setSearchingRowShown(True)
    edit.setCompletionSource(source)
    qtbot.keyClicks(edit, "ab")
    assert source.cancelled == source.ids[:1]
    qtbot.waitUntil(lambda: edit.completionBox().isVisible())
    qtbot.keyClick(edit, Qt.Key.Key_Escape)
    assert source.cancelled == source.ids
    # Answers to given-up requests are not shown.
    source.resultsReady.emit(source.ids[1], [Row("ab1")])
    qtbot.wait(20)
    assert popup_rows(edit) == []


def test_python_source_rows_and_status_rows(edit, qtbot):
    class Weighted(ZelCompletionSource):
        def request(self, text, request_id):
            light = Row(text + "-light", "secondary")
            heavy = Row(text + "-heavy")
            heavy.weight = 9
            self.resultsReady.emit(request_id, [Row(text + "-plain"), light, heavy] if text != "none" else [])
            self.finished.emit(request_id)

    source = Weighted()
    source.setNoMatchesRowShown(True)
    edit.setCompletionSource(source)
    qtbot.keyClicks(edit, "x")
    # Rows with a weight come first.
    wait_rows(qtbot, edit, ["x-heavy", "x-plain", "x-light"])

    edit.clear()
    qtbot.keyClicks(edit, "none")
    box = edit.completionBox()
    qtbot.waitUntil(lambda: box.isVisible() and popup_rows(edit) == [])
    assert ZelCompletionSource.noMatchesText()
    assert ZelCompletionSource.searchingText()


def test_row_values():
    row = Row("text", "more")
    assert (row.text, row.secondaryText, row.weight) == ("text", "more", None)
    assert Row().text == ""
    row.weight = -3
    assert row.weight == -3
    row.weight = None
    assert row.weight is None
    with pytest.raises(TypeError):
        row.weight = "heavy"
    with pytest.raises(OverflowError):
        row.weight = 2**40
    assert row.weight is None


def test_source_kept_alive_while_installed(edit, qtbot):
    edit.setCompletionSource(EchoSource())
    collect()
    qtbot.keyClicks(edit, "q")
    wait_rows(qtbot, edit, ["q1", "q2", "q3"])
    assert isinstance(edit.completionSource(), EchoSource)

    # Removed, the line edit handles its own items again.
    edit.setCompletionSource(None)
    assert edit.completionSource() is None
    assert edit.handleSignals()


def test_model_source(edit, qtbot):
    model = QStringListModel(["apricot", "banana", "apple", "apple"])
    received = []
    source = ZelModelSource(model)
    # A model is the model, as in C++, and not the parent.
    assert source.model() is model and source.parent() is None
    assert ZelModelSource(edit).parent() is edit
    source.resultsReady.connect(lambda request_id, rows: received.append([row.text for row in rows]))
    edit.setCompletionSource(source)
    # Neither the model nor the source need a Python reference of their own.
    del model, source
    collect()

    qtbot.keyClicks(edit, "ap")
    wait_rows(qtbot, edit, ["apple", "apricot"])
    # The rows reach a Python slot as Row objects.
    assert received[-1] == ["apple", "apricot"]

    model = edit.completionSource().model()
    model.insertRows(0, 1)
    model.setData(model.index(0), "apex")
    assert edit.completionSource().matches("ap") == ["apex", "apple", "apricot"]
    qtbot.keyClick(edit, "r")
    wait_rows(qtbot, edit, ["apricot"])


@pytest.fixture
def tree(tmp_path):
    for folder in ("alpha/two", "beta", ".hidden"):
        (tmp_path / folder).mkdir(parents=True)
    for file in ("alphabet.txt", "alpha/one", ".profile"):
        (tmp_path / file).write_text("")
    return tmp_path


def test_path_source(edit, qtbot, tree):
    source = ZelPathSource(edit)
    edit.setCompletionSource(source)
    # The directory part is put in at once: only the segments are typed.
    edit.setText(f"{tree}/")
    qtbot.keyClicks(edit, "a")
    wait_rows(qtbot, edit, [f"{tree}/alpha/", f"{tree}/alphabet.txt"])
    qtbot.keyClicks(edit, "lpha/")
    wait_rows(qtbot, edit, [f"{tree}/alpha/one", f"{tree}/alpha/two/"])

    edit.setText(f"{tree}/")
    qtbot.keyClicks(edit, ".")
    wait_rows(qtbot, edit, [f"{tree}/.hidden/", f"{tree}/.profile"])


@pytest.fixture
def database(tmp_path):
    """A small SQLite file of words with a note and a use count each."""
    path = str(tmp_path / "words.sqlite")
    name = "zel-python-test-fixture"
    db = QSqlDatabase.addDatabase("QSQLITE", name)
    db.setDatabaseName(path)
    assert db.open(), db.lastError().text()
    query = QSqlQuery(db)
    assert query.exec("CREATE TABLE words (word TEXT, note TEXT, uses INTEGER)")
    for word, note, uses in [("apple", "fruit", 3), ("apricot", "fruit", 8), ("april", "month", 5),
                             ("banana", "fruit", 1), ("ap'; DROP TABLE words; --", "", 0)]:
        query.prepare("INSERT INTO words VALUES (?, ?, ?)")
        query.addBindValue(word)
        query.addBindValue(note)
        query.addBindValue(uses)
        assert query.exec(), query.lastError().text()
    del query
    db.close()
    del db
    QSqlDatabase.removeDatabase(name)
    return path


def test_sql_source(edit, qtbot, database):
    source = ZelSqlSource(edit)
    source.setDatabase("QSQLITE", database)
    source.setTable("words")
    source.setColumn("word")
    source.setSecondaryColumn("note")
    source.setWeightColumn("uses")
    received = []
    source.resultsReady.connect(lambda request_id, rows: received.extend(rows))
    edit.setCompletionSource(source)

    qtbot.keyClicks(edit, "apr")
    # Heaviest first.
    wait_rows(qtbot, edit, ["apricot", "april"])
    qtbot.waitUntil(lambda: [row.text for row in received[-2:]] == ["apricot", "april"])
    assert [(row.secondaryText, row.weight) for row in received[-2:]] == [("fruit", 8), ("month", 5)]

    # Typed quotes travel as values, not as SQL.
    edit.clear()
    qtbot.keyClicks(edit, "ap'")
    wait_rows(qtbot, edit, ["ap'; DROP TABLE words; --"])
    edit.clear()
    qtbot.keyClicks(edit, "ba")
    wait_rows(qtbot, edit, ["banana"])
    assert ZelSqlSource.prefixUpperBound("ab") == "ac"


def test_sql_source_refuses_names_that_are_no_identifiers(edit, qtbot, database):
    source = ZelSqlSource(edit)
    source.setDatabase("QSQLITE", database)
    source.setTable("words; DELETE FROM words")
    source.setColumn("word")
    source.setNoMatchesRowShown(True)
    finished = []
    source.finished.connect(finished.append)
    edit.setCompletionSource(source)
    qtbot.keyClicks(edit, "a")
    qtbot.waitUntil(lambda: bool(finished), timeout=10000)
    assert popup_rows(edit) == []
