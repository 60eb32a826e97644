# The widgets from Python: typing, signals to Python slots, overridden hooks
# and exceptions raised in Python slots.

import pytest
from PyQt6.QtCore import Qt, QUrl
from PyQt6.QtGui import QIcon, QKeySequence, QPixmap
from PyQt6.QtWidgets import QLineEdit

from ZelCompletion import (
    ZelComboBox,
    ZelCompletion,
    ZelCompletionBase,
    ZelCompletionBox,
    ZelEmailValidator,
    ZelHistoryComboBox,
    ZelLineEdit,
)

from conftest import FRUIT

Mode = ZelCompletion.CompletionMode
Key = ZelCompletionBase.KeyBindingType


def popup_rows(edit):
    box = edit.completionBox(False)
    return box.items() if box is not None and box.isVisible() else []


def test_line_edit_completes_while_typing(field, qtbot):
    qtbot.keyClicks(field, "ap")
    qtbot.waitUntil(lambda: popup_rows(field) == ["apple", "apricot"])
    assert isinstance(field.completionBox(), ZelCompletionBox)
    # The first match is written inline, its tail selected.
    assert field.text() == "apple"
    assert field.selectedText() == "ple"
    assert field.userText() == "ap"
    assert field.autoSuggest()


@pytest.mark.parametrize(
    "mode, typed, text, selected",
    [
        (Mode.CompletionAuto, "bl", "blueberry", "ueberry"),
        (Mode.CompletionShortAuto, "a", "ap", "p"),
        (Mode.CompletionNone, "a", "a", ""),
    ],
)
def test_line_edit_inline_modes(field, qtbot, mode, typed, text, selected):
    field.setCompletionMode(mode)
    qtbot.keyClicks(field, typed)
    assert field.text() == text
    assert field.selectedText() == selected
    assert popup_rows(field) == []


def test_line_edit_signals(field, qtbot):
    field.setEmitSignals(True)
    field.setTrapReturnKey(True)
    completions = []
    field.completion.connect(completions.append)
    with qtbot.waitSignal(field.returnKeyPressed) as returned:
        qtbot.keyClicks(field, "ch")
        qtbot.keyClick(field, Qt.Key.Key_Return)
    assert returned.args == ["cherry"]
    assert completions == ["c", "ch"]

    rotations = []
    field.textRotation.connect(rotations.append)
    field.setCompletionMode(Mode.CompletionAuto)
    assert field.setKeyBinding(Key.KeyNextMatch, [QKeySequence("Ctrl+N")])
    qtbot.keyClick(field, Qt.Key.Key_N, Qt.KeyboardModifier.ControlModifier)
    assert rotations == [Key.KeyNextMatch]


def test_key_bindings(field):
    keys = [QKeySequence("Ctrl+K")]
    assert field.setKeyBinding(Key.KeyCompleteText, keys)
    # The same keys cannot be bound twice.
    assert not field.setKeyBinding(Key.KeySubstringCompletion, keys)
    bindings = field.keyBindingMap()
    assert bindings[Key.KeyCompleteText] == keys
    assert bindings[Key.KeyNextMatch] == []
    field.useGlobalKeyBindings()
    assert field.keyBinding(Key.KeyCompleteText) == []
    field.setKeyBindingMap({Key.KeyPreviousMatch: [QKeySequence("Alt+P")]})
    assert field.keyBinding(Key.KeyPreviousMatch) == [QKeySequence("Alt+P")]
    assert field.keyBinding(Key.KeyCompleteText) == []
    with pytest.raises(TypeError):
        field.setKeyBindingMap({"KeyNextMatch": []})


def test_line_edit_context_menu_and_properties(field):
    menu = field.createStandardContextMenu()
    assert any(action.text() for action in menu.actions())
    menu.deleteLater()
    field.setReadOnly(True)
    field.setSqueezedText("a long text " * 40)
    assert field.isSqueezedTextEnabled()
    assert field.originalText() == "a long text " * 40
    assert field.property("squeezedTextEnabled") is True
    field.setUrl(QUrl("https://user:secret@example.org/a%20b"))
    assert "secret" not in field.originalText()


class ShoutingEdit(ZelLineEdit):
    """Shows every completion in capitals: a Python override of a C++ hook."""

    def __init__(self, parent=None):
        super().__init__(parent)
        self.asked = []

    def makeCompletion(self, text):
        self.asked.append(text)
        super().makeCompletion(text)

    def setCompletedItems(self, items, autoSuggest=True):
        super().setCompletedItems([item.upper() for item in items], False)


def test_line_edit_subclass_hooks(window, show, qtbot):
    edit = ShoutingEdit(window)
    window.layout().addWidget(edit)
    edit.completionObject().setItems(FRUIT)
    show(window, edit)
    qtbot.keyClicks(edit, "b")
    qtbot.waitUntil(lambda: popup_rows(edit) == ["BANANA", "BLUEBERRY"])
    assert edit.asked == ["b"]


class Upper(ZelCompletion):
    def postProcessMatches(self, matches):
        return [m.upper() for m in matches]


def test_completion_subclass_in_a_widget(field, qtbot):
    completion = Upper()
    completion.setItems(FRUIT)
    field.setCompletionObject(completion)
    # Only the popup: the capitals are no completion of the typed text.
    field.setCompletionMode(Mode.CompletionDropdown)
    qtbot.keyClicks(field, "ch")
    qtbot.waitUntil(lambda: popup_rows(field) == ["CHERRY"])


def test_exception_in_a_slot_is_reported_and_the_field_goes_on(field, qtbot):
    def broken(text):
        raise RuntimeError("slot broke on " + text)

    field.completionObject().match.connect(broken)
    field.setEmitSignals(True)
    field.completion.connect(broken)
    with qtbot.captureExceptions() as exceptions:
        qtbot.keyClicks(field, "b")
    assert exceptions, "the exceptions were not reported"
    assert all(isinstance(e[1], RuntimeError) for e in exceptions)
    assert "slot broke on b" in {str(e[1]) for e in exceptions}
    # The field keeps completing.
    qtbot.waitUntil(lambda: popup_rows(field) == ["banana", "blueberry"])
    with qtbot.captureExceptions():
        qtbot.keyClicks(field, "l")
    qtbot.waitUntil(lambda: popup_rows(field) == ["blueberry"])
    assert field.text() == "blueberry"


def test_completion_box(window, show, qtbot):
    box = ZelCompletionBox(window)
    box.setItems(["one", "two", "three"])
    box.insertItems(["zero"], 0)
    assert box.items() == ["zero", "one", "two", "three"]
    show(window)
    box.popup()
    assert box.isVisible()
    box.down()
    box.down()
    assert box.currentItem().text() == "one"
    box.end()
    assert box.currentRow() == 3
    box.home()
    assert box.currentRow() == 0
    with qtbot.waitSignal(box.textActivated) as activated:
        box.itemClicked.emit(box.item(2))
    assert activated.args == ["two"]
    assert not box.isVisible()

    box.popup()
    box.setCancelledText("typed")
    assert box.property("cancelledText") == "typed"
    with qtbot.waitSignal(box.userCancelled) as cancelled:
        qtbot.keyClick(window, Qt.Key.Key_Escape)
    assert cancelled.args == ["typed"]
    assert box.cancelledText() == ""


def test_own_completion_box(window, show, qtbot):
    edit = ZelLineEdit(window)
    window.layout().addWidget(edit)
    edit.setCompletionBox(ZelCompletionBox(edit))
    box = edit.completionBox(False)
    edit.completionObject().setItems(FRUIT)
    show(window, edit)
    qtbot.keyClicks(edit, "ap")
    qtbot.waitUntil(lambda: box.isVisible() and box.items() == ["apple", "apricot"])


def test_combo_box_edits_through_its_line_edit(window, show, qtbot):
    combo = ZelComboBox(True, window)
    window.layout().addWidget(combo)
    edit = combo.lineEdit()
    # Objects that C++ creates get the wrapper of their own class.
    assert type(edit) is ZelLineEdit
    assert combo.delegate() is edit
    combo.completionObject().setItems(FRUIT)
    assert edit.compObj() is combo.compObj()
    combo.setCompletionMode(Mode.CompletionAuto)
    assert edit.completionMode() == Mode.CompletionAuto
    assert combo.autoCompletion()
    combo.setTrapReturnKey(True)
    show(window, edit)
    with qtbot.waitSignal(combo.returnPressed) as returned:
        qtbot.keyClicks(edit, "ba")
        qtbot.keyClick(edit, Qt.Key.Key_Return)
    assert returned.args == ["banana"]


def test_combo_box_items(window):
    combo = ZelComboBox(window)
    assert not combo.isEditable()
    assert combo.completionBox() is None
    combo.addUrl(QUrl("https://example.org/"))
    combo.setCurrentItem("new", True)
    assert combo.contains("new")
    assert combo.currentText() == "new"
    assert combo.cursorPosition() == -1
    combo.setEditable(True)
    assert type(combo.lineEdit()) is ZelLineEdit
    combo.setLineEdit(ZelLineEdit())
    assert combo.lineEdit().parent() is combo


def test_history_combo_box(window, show, qtbot):
    history = ZelHistoryComboBox(window)
    window.layout().addWidget(history)
    history.setIconProvider(lambda text: QIcon(QPixmap(4, 4)) if text.startswith("https") else None)
    for text in ["https://a.example/", "file:///tmp", "https://b.example/", "https://a.example/"]:
        history.addToHistory(text)
    assert history.historyItems() == ["https://a.example/", "https://b.example/", "file:///tmp"]
    assert not history.itemIcon(0).isNull()
    assert history.itemIcon(2).isNull()
    assert history.useCompletion()
    # The most used entry comes first.
    assert history.completionObject().allMatches("https") == ["https://a.example/", "https://b.example/"]
    assert history.removeFromHistory("file:///tmp")
    assert history.completionObject().allMatches("file") == []
    history.setIconProvider(None)
    history.clearHistory()
    assert history.historyItems() == []


def test_history_icon_provider_that_fails(window, qtbot):
    history = ZelHistoryComboBox(window)

    def broken(text):
        raise KeyError(text)

    with qtbot.captureExceptions() as exceptions:
        history.setIconProvider(broken)
        history.addToHistory("entry")
        history.setIconProvider(lambda text: "not an icon")
        history.addToHistory("second")
    assert [type(e[1]) for e in exceptions] == [KeyError, TypeError]
    assert history.historyItems() == ["second", "entry"]


@pytest.mark.parametrize(
    "text, state",
    [
        ("someone@example.org", ZelEmailValidator.State.Acceptable),
        ("someone@", ZelEmailValidator.State.Intermediate),
        ("some one@example.org", ZelEmailValidator.State.Invalid),
    ],
)
def test_email_validator(window, text, state):
    validator = ZelEmailValidator(window)
    assert validator.validate(text, 0) == (state, text, 0)
    edit = QLineEdit(window)
    edit.setValidator(validator)
    edit.setText(text)
    assert edit.hasAcceptableInput() == (state == ZelEmailValidator.State.Acceptable)
    assert validator.fixup("  a@b.c ") == "a@b.c"


def test_history_tidy_up(window, show, qtbot, tmp_path):
    from PyQt6.QtCore import QDate, QDateTime, QTime, QTimeZone

    from ZelCompletion import ZelConfigGroup, ZelSharedConfig, ZelStandardShortcut, ZelWeightedList

    start = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone.utc())
    now = [start]
    history = ZelHistoryComboBox(window)
    window.layout().addWidget(history)
    history.setClock(lambda: now[0])
    history.setCompletionMode(Mode.CompletionDropdown)
    for text in ["alpha", "alpine", "alpha"]:
        history.addToHistory(text)
    assert history.entryTime(0) == start

    # Shift+Delete removes the highlighted popup row once switched on.
    assert ZelStandardShortcut.deleteCompletionEntry() == [QKeySequence("Shift+Del")]
    history.setEntryRemovalEnabled(True)
    removed = []
    history.completionEntryRemoved.connect(removed.append)
    show(window, history.lineEdit())
    history.clearEditText()
    qtbot.keyClicks(history.lineEdit(), "al")
    qtbot.waitUntil(lambda: popup_rows(history.lineEdit()) == ["alpha", "alpine"])
    qtbot.keyClick(history.lineEdit(), Qt.Key.Key_Down)
    qtbot.keyClick(history.lineEdit(), Qt.Key.Key_Delete, Qt.KeyboardModifier.ShiftModifier)
    assert removed == ["alpha"]
    assert history.historyItems() == ["alpine"]

    # Texts with colons, commas and line breaks survive a save and a restore.
    history.addToHistory("localhost:8080")
    history.addToHistory("a,b\nc")
    path = str(tmp_path / "historyrc")
    config = ZelSharedConfig.openConfig(path, ZelSharedConfig.OpenFlag.SimpleConfig)
    group = ZelConfigGroup(config, "History")
    assert history.saveHistory(group)
    restored = ZelHistoryComboBox()
    restored.setClock(lambda: now[0])
    assert restored.restoreHistory(group)
    assert restored.historyItems() == ["a,b\nc", "localhost:8080", "alpine"]
    weights = {item.text(): item.weight() for item in restored.completionObject().weightedItems()}
    assert weights == {"a,b\nc": 1, "localhost:8080": 1, "alpine": 1}

    # Entries older than the maximum age go.
    now[0] = start.addSecs(500)
    restored.addToHistory("fresh")
    restored.setMaximumAge(100)
    assert restored.historyItems() == ["fresh"]

    # Weighted items parse nothing.
    completion = ZelCompletion()
    completion.setOrder(ZelCompletion.CompOrder.Weighted)
    hosts = ZelWeightedList()
    hosts.append(3, "localhost:8080")
    hosts.append(5, "localhost:443")
    completion.setWeightedItems(hosts)
    assert completion.allMatches("local") == ["localhost:443", "localhost:8080"]
