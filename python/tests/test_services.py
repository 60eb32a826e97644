# The services layer from Python: shortcuts, configuration files,
# authorization, the cursor, e-mail addresses and URL drops.

import pytest
from PyQt6.QtCore import QMimeData, QPoint, QPointF, Qt, QUrl
from PyQt6.QtGui import QDragEnterEvent, QDragMoveEvent, QDropEvent, QKeySequence
from PyQt6.QtWidgets import QApplication, QLineEdit

from ZelCompletion import (
    ZelAuthorized,
    ZelConfigGroup,
    ZelCursor,
    ZelEmailAddress,
    ZelLineEditUrlDropEventFilter,
    ZelSharedConfig,
    ZelStandardShortcut,
)

from conftest import collect

Shortcut = ZelStandardShortcut.StandardShortcut


def test_standard_shortcuts():
    assert ZelStandardShortcut.name(Shortcut.TextCompletion) == "TextCompletion"
    assert ZelStandardShortcut.find("SubstringCompletion") == Shortcut.SubstringCompletion
    assert ZelStandardShortcut.find("no such action") == Shortcut.AccelNone
    assert ZelStandardShortcut.showCompletions() == [QKeySequence("Alt+Down")]
    assert ZelStandardShortcut.copy() == ZelStandardShortcut.shortcut(Shortcut.Copy)
    before = ZelStandardShortcut.shortcut(Shortcut.RotateUp)
    try:
        ZelStandardShortcut.setShortcut(Shortcut.RotateUp, [QKeySequence("Ctrl+U")])
        assert ZelStandardShortcut.rotateUp() == [QKeySequence("Ctrl+U")]
    finally:
        ZelStandardShortcut.setShortcut(Shortcut.RotateUp, before)
    assert ZelStandardShortcut.defaultShortcut(Shortcut.RotateUp) == before


def test_config_round_trip(tmp_path):
    path = str(tmp_path / "apprc")
    config = ZelSharedConfig.openConfig(path, ZelSharedConfig.OpenFlag.SimpleConfig)
    assert config.openFlags() == ZelSharedConfig.OpenFlag.SimpleConfig
    assert config.userFilePath() == path
    group = config.group("General")
    assert isinstance(group, ZelConfigGroup)
    assert group.writeEntry("name", "value")
    assert group.writeEntry("list", ["a", "b c"])
    # A comma in an item could not be told apart when read back.
    assert not group.writeEntry("commas", ["b,c"])
    assert group.writeEntry("flag", True)
    assert group.writeEntry("count", 42)
    # Keys that the file cannot hold are refused.
    assert not group.writeEntry("bad=key", "x")
    assert config.isDirty()
    assert group.sync()
    assert group.config() is config
    del group, config
    collect()

    # The object went with its last share: this is a fresh one, read from disk.
    config = ZelSharedConfig.openConfig(path, ZelSharedConfig.OpenFlag.SimpleConfig)
    assert not config.isDirty()
    assert config.groupList() == ["General"]
    group = ZelConfigGroup(config, "General")
    assert group.keyList() == ["count", "flag", "list", "name"]
    assert group.readEntry("name") == "value"
    assert group.readEntry("missing", "default") == "default"
    assert group.readEntry("list", []) == ["a", "b c"]
    assert group.readEntry("flag", False) is True
    assert group.readEntry("count", 0) == 42
    group.deleteEntry("name")
    assert not group.hasKey("name")
    assert not ZelConfigGroup().isValid()


def test_config_shared_within_the_thread(tmp_path):
    path = str(tmp_path / "sharedrc")
    first = ZelSharedConfig.openConfig(path)
    first.group("g").writeEntry("k", "v")
    second = ZelSharedConfig.openConfig(path)
    assert second is first
    assert ZelConfigGroup(second, "g").readEntry("k") == "v"


def test_authorized_and_cursor(window):
    assert ZelAuthorized.authorize("lineedit_text_completion")
    edit = QLineEdit(window)
    ZelCursor.setAutoHideCursor(edit, True)
    assert not ZelCursor.autoHideEventFilter(edit, QDropEvent(
        QPointF(), Qt.DropAction.CopyAction, QMimeData(), Qt.MouseButton.NoButton, Qt.KeyboardModifier.NoModifier))
    ZelCursor.setAutoHideCursor(edit, False)


@pytest.mark.parametrize(
    "address, valid",
    [("a@example.org", True), ('"a b"@localhost', True), ("a@", False), ("<a@b.c>", False)],
)
def test_email_address(address, valid):
    assert ZelEmailAddress.isValidSimpleAddress(address) == valid


def test_url_drop_filter(window):
    edit = QLineEdit(window)
    ZelLineEditUrlDropEventFilter(edit)
    edit.installEventFilter(edit.findChild(ZelLineEditUrlDropEventFilter))
    collect()
    mime = QMimeData()
    mime.setUrls([QUrl.fromLocalFile("/tmp/a b"), QUrl("https://user:secret@example.org/")])
    pos, action = QPoint(5, 5), Qt.DropAction.CopyAction
    buttons, modifiers = Qt.MouseButton.LeftButton, Qt.KeyboardModifier.NoModifier
    enter = QDragEnterEvent(pos, action, mime, buttons, modifiers)
    QApplication.sendEvent(edit, enter)
    assert enter.isAccepted()
    QApplication.sendEvent(edit, QDragMoveEvent(pos, action, mime, buttons, modifiers))
    drop = QDropEvent(QPointF(pos), action, mime, buttons, modifiers)
    QApplication.sendEvent(edit, drop)
    assert drop.isAccepted()
    assert edit.text() == "/tmp/a b https://user@example.org/"
