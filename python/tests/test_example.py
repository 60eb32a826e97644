# The Python example (quoted in the README) prints its popup rows headless,
# and an application's own sys.excepthook gets the exceptions of its slots.

import os
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

from ZelCompletion import ZelCompletion

ROOT = Path(__file__).resolve().parents[2]
EXAMPLE = ROOT / "examples" / "python" / "wordfield.py"


def run(args, **kwargs):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    return subprocess.run([sys.executable, *args], env=env, capture_output=True, text=True, timeout=120, **kwargs)


@pytest.mark.parametrize("typed", ["zo", "ab", "qqq"])
def test_word_field_prints_its_popup_rows(typed):
    result = run([str(EXAMPLE), "--print-rows", typed])
    assert result.returncode == 0, result.stderr
    words = ZelCompletion()
    words.setOrder(ZelCompletion.CompOrder.Weighted)
    words.setItems((ROOT / "examples" / "demo" / "words.txt").read_text(encoding="utf-8").split())
    expected = words.allMatches(typed)
    assert result.stdout.splitlines() == expected
    if typed != "qqq":
        assert expected


def test_exception_in_a_slot_goes_to_the_applications_excepthook():
    script = textwrap.dedent(
        """
        import sys
        from PyQt6.QtTest import QTest
        from PyQt6.QtWidgets import QApplication
        from ZelCompletion import ZelCompletion, ZelLineEdit

        app = QApplication([])
        sys.excepthook = lambda kind, value, tb: print("reported:", value)
        field = ZelLineEdit()
        field.completionObject().setItems(["apple", "apricot"])
        field.setCompletionMode(ZelCompletion.CompletionMode.CompletionAuto)
        def broken(text):
            raise RuntimeError("broken slot")
        field.completionObject().match.connect(broken)
        field.show()
        QTest.qWaitForWindowExposed(field)
        QTest.keyClicks(field, "apr")
        print("text:", field.text())
        """
    )
    result = run(["-c", script])
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert "reported: broken slot" in lines
    assert lines[-1] == "text: apricot"
