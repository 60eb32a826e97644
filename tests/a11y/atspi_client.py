#!/usr/bin/python3
"""Listens with Debian's AT-SPI bindings to the test program and checks what a
screen reader gets of the completion popup and the inline suggestion.

Usage (from atspi_run.py): atspi_client.py <program>
"""
import os
import subprocess
import sys

import pyatspi
from gi.repository import GLib

EVENTS = ["object:property-change:accessible-name", "object:property-change:accessible-description",
          "object:state-changed", "object:text-selection-changed", "object:active-descendant-changed",
          "object:selection-changed", "object:announcement", "focus:", "object:children-changed"]

program = sys.argv[1]
app = None
steps = {}       # step name -> list of events
snapshots = {}   # step name -> what the client read when the step ended
current = []
failures = []
finished = False


def role(acc):
    try:
        return acc.getRoleName()
    except Exception:
        return None


def name(acc):
    try:
        return acc.name
    except Exception:
        return None


def find_field(application):
    return pyatspi.findDescendant(application, lambda a: a.getRole() == pyatspi.ROLE_TEXT and a.name == "city")


def find_list(application):
    for window in application:
        if window is not None and window.getRole() == pyatspi.ROLE_LIST:
            return window
    return None


def snapshot(step, source):
    application = source.getApplication()
    field = find_field(application)
    shot = {"field": field, "description": field.description if field else None}
    listing = find_list(application)
    shot["list"] = listing
    if listing is not None:
        shot["list_name"] = listing.name
        shot["rows"] = [(role(c), c.name, c.description) for c in listing]
        rels = []
        for rel in listing.getRelationSet():
            rels.append((rel.getRelationType(), [rel.getTarget(i) for i in range(rel.getNTargets())]))
        shot["relations"] = rels
        shot["showing"] = listing.getState().contains(pyatspi.STATE_SHOWING)
    if field is not None:
        text = field.queryText()
        shot["text"] = text.getText(0, -1)
        shot["selections"] = [text.getSelection(i) for i in range(text.getNSelections())]
        shot["focused"] = field.getState().contains(pyatspi.STATE_FOCUSED)
    snapshots[step] = shot


def on_event(event):
    global current
    source = event.source
    if event.type == "object:children-changed:add" and role(source) == "desktop frame":
        if name(event.any_data) == os.path.basename(program):
            proc.stdin.write("go\n")
            proc.stdin.flush()
        return
    if event.type.startswith("object:children-changed"):
        return
    src_name = name(source)
    if event.type == "object:property-change:accessible-name" and src_name and src_name.startswith("step:"):
        step = src_name[len("step:"):]
        steps[step] = current
        current = []
        snapshot(step, source)
        proc.stdin.write("go\n")
        proc.stdin.flush()
        return
    current.append({"type": event.type, "role": role(source), "name": src_name,
                    "description": getattr(source, "description", None) if source else None,
                    "detail1": event.detail1, "source": source})


def check(condition, message):
    if not condition:
        failures.append(message)
    print(("ok   " if condition else "FAIL ") + message)


def field_descriptions(events):
    return [e for e in events if e["type"] == "object:property-change:accessible-description" and e["role"] == "text"]


def selected_rows(events):
    return [e["name"] for e in events
            if e["type"] == "object:state-changed:selected" and e["role"] == "list item" and e["detail1"] == 1]


def evaluate():
    for step in ["ready", "popup", "down", "pagedown", "quiet", "closed", "inline", "accept"]:
        check(step in steps, "step %s reached" % step)
    if failures:
        return
    for step, events in steps.items():
        print("-- %s" % step)
        for e in events:
            print("   %s %s %r d1=%s" % (e["type"], e["role"], e["name"], e["detail1"]))

    # Popup opened: a list of fifteen rows, controlled by the field, and the
    # count spoken for the field.
    shot = snapshots["popup"]
    check(shot["list"] is not None, "popup: the box is a list")
    if shot["list"] is None:
        return
    check(shot["list_name"] == "Suggestions", "popup: the list is named Suggestions")
    rows = shot["rows"]
    check(len(rows) == 15 and all(r[0] == "list item" for r in rows), "popup: fifteen list items")
    check(rows[2][2] == "3 of 15", "popup: the third row says '3 of 15'")
    controllers = [targets for kind, targets in shot["relations"] if kind == pyatspi.RELATION_CONTROLLED_BY]
    check(any(t == shot["field"] for ts in controllers for t in ts), "popup: the list is controlled by the field")
    check(shot["showing"], "popup: the list is showing")
    check(len(field_descriptions(steps["popup"])) >= 1, "popup: the field's description changed")
    check(shot["description"] == "15 suggestions", "popup: '15 suggestions' (got %r)" % shot["description"])
    check(any(e["type"] == "object:property-change:accessible-description" and e["role"] == "list"
              for e in steps["popup"]), "popup: the list's description changed")
    names = [r[1] for r in rows]

    # Down three times: each highlighted row reaches the client, focus stays.
    shot = snapshots["down"]
    check(selected_rows(steps["down"]) == names[:3], "down: rows 1-3 selected in turn (got %r)" % selected_rows(steps["down"]))
    check(len(field_descriptions(steps["down"])) == 3, "down: three messages for the field")
    check(shot["description"] == "%s, 3 of 15" % names[2], "down: '%s, 3 of 15' (got %r)" % (names[2], shot["description"]))
    check(not any(e["type"].startswith("focus") for e in steps["down"]), "down: no focus event")
    check(shot["focused"], "down: the field keeps the focus")

    shot = snapshots["pagedown"]
    paged = selected_rows(steps["pagedown"])
    check(len(paged) == 1 and paged[0] in names[3:], "pagedown: a row further down selected (got %r)" % paged)
    if paged:
        expected = "%s, %d of 15" % (paged[0], names.index(paged[0]) + 1)
        check(shot["description"] == expected, "pagedown: %r (got %r)" % (expected, shot["description"]))
    check(not any(e["type"].startswith("focus") for e in steps["pagedown"]), "pagedown: no focus event")

    # Announcements off: the row still changes, the field says nothing.
    check(len(selected_rows(steps["quiet"])) == 1, "quiet: the highlight still moves")
    # Turning them off gives the field its own (empty) description back, once.
    check(len(field_descriptions(steps["quiet"])) <= 1, "quiet: no message for the field")
    check(snapshots["quiet"]["description"] == "", "quiet: the field's own description (got %r)"
          % snapshots["quiet"]["description"])

    shot = snapshots["closed"]
    check(shot["description"] == "", "closed: the field's own description is back (got %r)" % shot["description"])

    # Inline suggestion: the tail is the selection, and it is spoken.
    shot = snapshots["inline"]
    check(shot["text"] == "cambridge", "inline: the field shows the suggestion (got %r)" % shot["text"])
    check(shot["selections"] == [(3, 9)], "inline: the tail is selected (got %r)" % shot["selections"])
    check(any(e["type"] == "object:text-selection-changed" and e["role"] == "text" for e in steps["inline"]),
          "inline: text-selection-changed on the field")
    check(shot["description"] == "suggestion: bridge", "inline: 'suggestion: bridge' (got %r)" % shot["description"])

    shot = snapshots["accept"]
    check(shot["selections"] == [], "accept: no selection left")
    check(shot["description"] == "accepted: cambridge", "accept: 'accepted: cambridge' (got %r)" % shot["description"])


def poll():
    if proc.poll() is not None:
        pyatspi.Registry.stop()
        return False
    return True


def give_up():
    failures.append("timed out")
    pyatspi.Registry.stop()
    return False


pyatspi.Registry.registerEventListener(on_event, *EVENTS)
proc = subprocess.Popen([program], stdin=subprocess.PIPE, text=True)
GLib.timeout_add(100, poll)
GLib.timeout_add(120000, give_up)
pyatspi.Registry.start()
if proc.poll() is None:
    proc.kill()
proc.wait()
check(proc.returncode == 0, "the program exited cleanly (%s)" % proc.returncode)
evaluate()
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
