# Who deletes what: the C++ ownership rules hold from Python, and dropping a
# Python reference neither crashes nor leaks.

import weakref

from PyQt6 import sip
from PyQt6.QtWidgets import QWidget

from ZelCompletion import ZelComboBox, ZelCompletion, ZelCompletionBox, ZelLineEdit

from conftest import FRUIT, collect
from test_widgets import ShoutingEdit, popup_rows


def watch(obj, log, name):
    obj.destroyed.connect(lambda: log.append(name))


def test_child_widget_lives_with_its_parent():
    parent = QWidget()
    ZelLineEdit(parent).setObjectName("edit")
    collect()
    edit = parent.findChild(ZelLineEdit, "edit")
    assert edit is not None
    log = []
    watch(edit, log, "edit")
    watch(edit.completionObject(), log, "owned completion")
    watch(edit.completionBox(), log, "popup")
    wrapper = weakref.ref(edit)
    del edit
    sip.delete(parent)
    collect()
    assert sorted(log) == ["edit", "owned completion", "popup"]
    assert wrapper() is None


def test_python_subclass_with_a_parent_keeps_its_overrides(window, show, qtbot):
    ShoutingEdit(window).setObjectName("shouting")
    collect()
    edit = window.findChild(ZelLineEdit, "shouting")
    assert type(edit) is ShoutingEdit
    window.layout().addWidget(edit)
    edit.completionObject().setItems(FRUIT)
    show(window, edit)
    qtbot.keyClicks(edit, "ch")
    qtbot.waitUntil(lambda: popup_rows(edit) == ["CHERRY"])
    assert edit.asked == ["c", "ch"]


def test_borrowed_completion_object_is_kept_but_not_owned():
    parent = QWidget()
    edit = ZelLineEdit(parent)
    completion = ZelCompletion()
    completion.setItems(FRUIT)
    log = []
    watch(completion, log, "completion")
    wrapper = weakref.ref(completion)
    edit.setCompletionObject(completion)
    assert not edit.isCompletionObjectAutoDeleted()
    del completion
    collect()
    # The field still completes with it.
    assert edit.compObj() is wrapper()
    assert edit.compObj().allMatches("b") == ["banana", "blueberry"]
    # Deleting the field leaves the borrowed object alone...
    sip.delete(parent)
    assert log == []
    assert wrapper() is not None and not sip.isdeleted(wrapper())
    # ...which goes with the last Python reference.
    del edit
    collect()
    assert wrapper() is None
    assert log == ["completion"]


def test_replaced_borrowed_object_goes_with_python():
    edit = ZelLineEdit()
    completion = ZelCompletion()
    log = []
    watch(completion, log, "completion")
    edit.setCompletionObject(completion)
    del completion
    edit.setCompletionObject(None)
    collect()
    assert log == ["completion"]
    assert edit.compObj() is None
    # A new owned object comes on demand.
    assert edit.completionObject() is not None


def test_borrowed_object_deleted_elsewhere():
    edit = ZelLineEdit()
    completion = ZelCompletion()
    edit.setCompletionObject(completion)
    sip.delete(completion)
    assert edit.compObj() is None
    assert edit.completionObject().isEmpty()


def test_ownership_handed_to_the_widget():
    parent = QWidget()
    edit = ZelLineEdit(parent)
    completion = ZelCompletion()
    log = []
    watch(completion, log, "completion")
    wrapper = weakref.ref(completion)
    edit.setCompletionObject(completion)
    edit.setAutoDeleteCompletionObject(True)
    del completion
    collect()
    assert log == []
    # Deleted once, by the widget.
    sip.delete(parent)
    collect()
    assert log == ["completion"]
    assert wrapper() is None or sip.isdeleted(wrapper())


def test_ownership_taken_back_from_the_widget():
    parent = QWidget()
    edit = ZelLineEdit(parent)
    completion = ZelCompletion()
    log = []
    watch(completion, log, "completion")
    edit.setCompletionObject(completion)
    edit.setAutoDeleteCompletionObject(True)
    edit.setAutoDeleteCompletionObject(False)
    sip.delete(parent)
    # Python's again: the widget left it alone.
    assert log == []
    assert completion.isEmpty()
    del completion, edit
    collect()
    assert log == ["completion"]


def test_owned_object_replaced():
    edit = ZelLineEdit()
    owned = edit.completionObject()
    log = []
    watch(owned, log, "owned")
    assert not edit.isCompletionObjectAutoDeleted() or edit.compObj() is owned
    replacement = ZelCompletion()
    edit.setCompletionObject(replacement)
    assert log == ["owned"]
    assert edit.compObj() is replacement


def test_delegate_is_not_owned():
    edit = ZelLineEdit()
    delegate = ZelLineEdit()
    log = []
    watch(delegate, log, "delegate")
    wrapper = weakref.ref(delegate)
    edit.setDelegate(delegate)
    del delegate
    collect()
    assert edit.delegate() is wrapper()
    edit.setCompletionMode(ZelCompletion.CompletionMode.CompletionAuto)
    assert wrapper().completionMode() == ZelCompletion.CompletionMode.CompletionAuto
    edit.setDelegate(None)
    collect()
    assert log == ["delegate"]
    assert edit.completionMode() == ZelCompletion.CompletionMode.CompletionDropdown


def test_combo_box_editor_and_popup_go_with_it():
    parent = QWidget()
    combo = ZelComboBox(True, parent)
    log = []
    watch(combo.lineEdit(), log, "editor")
    watch(combo.completionBox(), log, "popup")
    del combo
    collect()
    sip.delete(parent)
    assert sorted(log) == ["editor", "popup"]


def test_many_widgets_leave_nothing_behind():
    parent = QWidget()
    wrappers = []
    for i in range(50):
        edit = ZelLineEdit(parent)
        edit.setCompletionObject(ZelCompletion())
        edit.setCompletionBox(ZelCompletionBox(edit))
        wrappers.append(weakref.ref(edit))
        wrappers.append(weakref.ref(edit.compObj()))
    del edit
    sip.delete(parent)
    collect()
    assert [w for w in wrappers if w() is not None] == []
