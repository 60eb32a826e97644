"""The demo's word field in Python: type the start of a word, pick a match.

    python3 wordfield.py [--print-rows TEXT]

With --print-rows the field is not shown: TEXT is typed into it offscreen and
the rows of its popup are printed, one a line.
"""
import argparse
import os
import sys
from pathlib import Path

parser = argparse.ArgumentParser()
parser.add_argument("--print-rows", metavar="TEXT", help="type TEXT headless and print the popup's rows")
args = parser.parse_args()
if args.print_rows is not None:
    os.environ["QT_QPA_PLATFORM"] = "offscreen"

from PyQt6.QtTest import QTest
from PyQt6.QtWidgets import QApplication, QFormLayout, QWidget
from ZelCompletion import ZelCompletion, ZelLineEdit

app = QApplication(sys.argv)
window = QWidget(windowTitle="Words")
field = ZelLineEdit(placeholderText="Type the start of a word", clearButtonEnabled=True)
QFormLayout(window).addRow("&Word:", field)  # the window now owns the field

completion = field.completionObject()  # created and owned by the field
completion.setOrder(ZelCompletion.CompOrder.Weighted)
words = Path(__file__).resolve().parent.parent / "demo" / "words.txt"
completion.setItems(words.read_text(encoding="utf-8").split())
field.setCompletionMode(ZelCompletion.CompletionMode.CompletionDropdownAuto)
# Return counts the word as used: used words come first from now on.
field.returnKeyPressed.connect(lambda word: completion.addItem(word))

window.show()
if args.print_rows is not None:
    QTest.qWaitForWindowExposed(window)
    QTest.keyClicks(field, args.print_rows)
    popup = field.completionBox()
    for row in popup.items() if popup.isVisible() else []:
        print(row)
    sys.exit(0)
sys.exit(app.exec())
