# Shared fixtures of the Python tests: a shown line edit in a window, as a
# user meets it, and the garbage collector run to the end.

import gc
import os

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

import pytest
from PyQt6.QtWidgets import QVBoxLayout, QWidget

from ZelCompletion import ZelCompletion, ZelLineEdit

FRUIT = ["apple", "apricot", "banana", "blueberry", "cherry"]


@pytest.fixture(autouse=True)
def application(qapp):
    """Every test runs with the QApplication of pytest-qt."""
    return qapp


@pytest.fixture
def window(qtbot):
    window = QWidget()
    QVBoxLayout(window)
    window.resize(300, 60)
    qtbot.addWidget(window)
    return window


@pytest.fixture
def show(qtbot):
    """Shows a window, focuses @p focus in it and waits until it is exposed."""

    def show(window, focus=None):
        window.show()
        window.activateWindow()
        if focus is not None:
            focus.setFocus()
        qtbot.waitExposed(window)

    return show


@pytest.fixture
def field(window, show):
    edit = ZelLineEdit(window)
    window.layout().addWidget(edit)
    edit.completionObject().setItems(FRUIT)
    edit.setCompletionMode(ZelCompletion.CompletionMode.CompletionDropdownAuto)
    show(window, edit)
    return edit


def collect():
    """Runs the garbage collector until nothing more is freed."""
    while gc.collect():
        pass
