# Completion per entry of a list and the address list validator, from Python.

import pytest
from PyQt6.QtCore import Qt
from PyQt6.QtWidgets import QLineEdit

from ZelCompletion import (
    ZelComboBox,
    ZelCompletion,
    ZelEmailListValidator,
    ZelLineEdit,
)

RECIPIENTS = ["alice@example.org", "albert@example.org", '"a, b"@example.org']


def popup_rows(edit):
    box = edit.completionBox(False)
    return box.items() if box is not None and box.isVisible() else []


@pytest.fixture
def recipient_field(window, show):
    edit = ZelLineEdit(window)
    window.layout().addWidget(edit)
    edit.setTokenSeparators(",;")
    edit.completionObject().setItems(RECIPIENTS)
    edit.setCompletionMode(ZelCompletion.CompletionMode.CompletionDropdown)
    show(window, edit)
    return edit


def test_entry_at_the_cursor_is_completed(recipient_field, qtbot):
    recipient_field.setText("x@y.z, ; c@d.e")
    recipient_field.setCursorPosition(7)
    qtbot.keyClicks(recipient_field, "al")
    qtbot.waitUntil(lambda: popup_rows(recipient_field) == RECIPIENTS[:2])
    qtbot.keyClick(recipient_field, Qt.Key.Key_Down)
    qtbot.keyClick(recipient_field, Qt.Key.Key_Return)
    assert recipient_field.text() == "x@y.z, alice@example.org; c@d.e"
    assert recipient_field.cursorPosition() == len("x@y.z, alice@example.org; ")


def test_separator_properties(window):
    edit = ZelLineEdit(window)
    assert edit.tokenSeparators() == ""
    assert edit.isTokenSeparatorAppended()
    edit.setTokenSeparators(';"')
    edit.setTokenSeparatorAppended(False)
    assert edit.property("tokenSeparators") == ";"
    assert not edit.property("tokenSeparatorAppended")

    combo = ZelComboBox(True, window)
    combo.setTokenSeparators(",")
    assert combo.lineEdit().tokenSeparators() == ","
    assert combo.tokenSeparators() == ","


@pytest.mark.parametrize(
    "text, state, wrong",
    [
        ("a@example.org, b@example.org", ZelEmailListValidator.State.Acceptable, None),
        ('"a, b"@example.org; ', ZelEmailListValidator.State.Acceptable, None),
        ("a@example.org, b@, c@example.org", ZelEmailListValidator.State.Intermediate, (1, "b@")),
        ("a@example.org,, c@example.org", ZelEmailListValidator.State.Intermediate, (1, "")),
    ],
)
def test_email_list_validator(window, text, state, wrong):
    validator = ZelEmailListValidator(window)
    assert validator.separators() == ",;"
    assert validator.validate(text, 0) == (state, text, 0)
    found, start, length = validator.invalidTokenRange(text)
    if wrong is None:
        assert not found
        assert validator.invalidTokenIndex(text) == -1
    else:
        assert found
        assert (validator.invalidTokenIndex(text), text[start : start + length]) == wrong
    edit = QLineEdit(window)
    edit.setValidator(validator)
    edit.setText(text)
    assert edit.hasAcceptableInput() == (state == ZelEmailListValidator.State.Acceptable)
    assert validator.fixup(" a@b.c ;; d@e.f ") == "a@b.c, d@e.f"
