# The completion object and its match lists from Python.

import pytest

from ZelCompletion import ZelCompletion, ZelCompletionMatches, ZelWeightedItem, ZelWeightedList

from conftest import FRUIT

Mode = ZelCompletion.CompletionMode
Order = ZelCompletion.CompOrder


@pytest.fixture
def completion():
    completion = ZelCompletion()
    completion.setItems(FRUIT)
    return completion


@pytest.mark.parametrize(
    "mode, text, expected",
    [
        (Mode.CompletionNone, "ap", None),
        (Mode.CompletionAuto, "ap", "apple"),
        (Mode.CompletionShortAuto, "ap", "ap"),
        (Mode.CompletionShortAuto, "bl", "blueberry"),
        (Mode.CompletionDropdown, "b", "banana"),
        (Mode.CompletionDropdownAuto, "ch", "cherry"),
        (Mode.CompletionAuto, "x", None),
    ],
)
def test_make_completion_by_mode(completion, mode, text, expected):
    completion.setCompletionMode(mode)
    assert completion.completionMode() == mode
    # A null QString comes back as an empty str.
    assert completion.makeCompletion(text) == (expected or "")


def test_match_lists(completion):
    assert completion.allMatches("ap") == ["apple", "apricot"]
    assert completion.substringCompletion("RR") == ["blueberry", "cherry"]
    assert completion.items() == FRUIT
    assert not completion.isEmpty()
    completion.makeCompletion("b")
    assert completion.hasMultipleMatches()
    assert completion.allMatches() == ["banana", "blueberry"]


def test_rotation(completion):
    completion.makeCompletion("b")
    assert completion.nextMatch() == "blueberry"
    assert completion.previousMatch() == "banana"
    assert completion.lastMatch() == "blueberry"


def test_weighted_order_and_matches(completion):
    completion.setOrder(Order.Weighted)
    completion.setItems(["apple:1", "apricot:5", "avocado:3"])
    assert completion.order() == Order.Weighted
    assert completion.allMatches("a") == ["apricot", "avocado", "apple"]
    completion.addItem("apple", 10)
    matches = completion.allWeightedMatches("a")
    assert isinstance(matches, ZelCompletionMatches)
    assert matches.list() == ["apple", "apricot", "avocado"]
    assert sorted((item.weight(), item.text()) for item in matches) == [(3, "avocado"), (5, "apricot"), (11, "apple")]
    # The Qt property reads the same items.
    assert completion.property("items") == completion.items()
    assert completion.property("order") == Order.Weighted


def test_items_change(completion):
    completion.removeItem("banana")
    completion.addItem("date")
    completion.insertItems(["elderberry", "apple"])
    assert completion.items() == ["apple", "apricot", "blueberry", "cherry", "date", "elderberry"]
    completion.clear()
    assert completion.isEmpty()
    assert completion.makeCompletion("a") == ""


def test_ignore_case(completion):
    completion.setIgnoreCase(True)
    assert completion.ignoreCase()
    assert completion.allMatches("AP") == ["apple", "apricot"]


def test_signals_reach_python_slots(completion):
    seen = []
    completion.match.connect(lambda item: seen.append(("match", item)))
    completion.multipleMatches.connect(lambda: seen.append(("multiple",)))
    completion.matches.connect(lambda items: seen.append(("matches", items)))
    completion.setCompletionMode(Mode.CompletionManual)
    assert completion.makeCompletion("ap") == "ap"
    # Asked again for the same text, the object lists the matches instead.
    assert completion.makeCompletion("ap") == ""
    assert seen == [("multiple",), ("match", "ap"), ("matches", ["apple", "apricot"])]


def test_sorter_in_place_or_returned(completion):
    completion.setOrder(Order.Sorted)
    completion.setItems(["bb", "a", "ccc", "dddd"])
    # Sorts the list it is given.
    completion.setSorterFunction(lambda items: items.sort(key=len, reverse=True))
    assert completion.substringCompletion("") == ["dddd", "ccc", "bb", "a"]
    # Returns a new list.
    completion.setSorterFunction(lambda items: sorted(items, key=lambda s: s[::-1]))
    assert completion.substringCompletion("") == ["a", "bb", "ccc", "dddd"]
    # None brings back the default sorter.
    completion.setSorterFunction(lambda items: items.reverse())
    completion.setSorterFunction(None)
    assert completion.substringCompletion("") == ["a", "bb", "ccc", "dddd"]


def test_sorter_that_fails_is_reported(completion, qtbot):
    completion.setOrder(Order.Sorted)
    completion.setItems(["b", "a", "c"])

    def broken(items):
        raise RuntimeError("sorter broke")

    with qtbot.captureExceptions() as exceptions:
        completion.setSorterFunction(broken)
        # The list keeps the order it had before the sorter.
        assert completion.substringCompletion("") == ["a", "b", "c"]
        completion.setSorterFunction(lambda items: 42)
        assert completion.substringCompletion("") == ["a", "b", "c"]
    assert [type(e[1]) for e in exceptions] == [RuntimeError, TypeError]


def test_sorter_kept_alive_by_the_object(completion):
    completion.setOrder(Order.Sorted)
    completion.setItems(["b", "a"])
    completion.setSorterFunction((lambda: (lambda items: items.reverse()))())
    import gc

    gc.collect()
    assert completion.substringCompletion("") == ["b", "a"]


class Backups(ZelCompletion):
    """Never offers editor backups, and counts the completions asked for."""

    def __init__(self):
        super().__init__()
        self.asked = []

    def postProcessMatch(self, match):
        return match[:-1] if match.endswith("~") else match

    def postProcessMatches(self, matches):
        return [m for m in matches if not m.endswith("~")]

    def postProcessWeightedMatches(self, matches):
        for i in reversed(range(len(matches))):
            if matches[i].text().endswith("~"):
                del matches[i]

    def makeCompletion(self, text):
        self.asked.append(text)
        return super().makeCompletion(text)


def test_subclass_hooks():
    completion = Backups()
    completion.setItems(["notes.txt~", "notes.txt", "todo~"])
    completion.setCompletionMode(Mode.CompletionAuto)
    assert completion.makeCompletion("to") == "todo"
    assert completion.asked == ["to"]
    assert completion.allMatches("no") == ["notes.txt"]
    assert completion.substringCompletion("o") == ["notes.txt"]
    assert completion.allWeightedMatches("no").list() == ["notes.txt"]


def test_hook_that_fails_is_reported(qtbot):
    class Broken(ZelCompletion):
        def postProcessMatch(self, match):
            raise ValueError("hook broke")

    completion = Broken()
    completion.setItems(FRUIT)
    with qtbot.captureExceptions() as exceptions:
        completion.makeCompletion("ch")
    assert [type(e[1]) for e in exceptions] == [ValueError]
    # The object goes on working.
    assert completion.allMatches("ch") == ["cherry"]


def test_weighted_lists():
    items = ZelWeightedList()
    items.append(3, "c")
    items.append(ZelWeightedItem(1, "a"))
    items.append(2, "b")
    items.sort()
    assert [(i.weight(), i.text()) for i in items] == [(1, "a"), (2, "b"), (3, "c")]
    assert items[-1].text() == "c"
    items[0] = ZelWeightedItem(9, "z")
    del items[1]
    assert [i.text() for i in items] == ["z", "c"]
    with pytest.raises(IndexError):
        items[2]
    assert ZelWeightedItem(1, "x") < ZelWeightedItem(2, "a")
    assert repr(ZelWeightedItem(4, "x")) == "ZelWeightedItem(4, 'x')"

    matches = ZelCompletionMatches(True)
    assert matches.sorting()
    for weight, text in [(1, "a"), (5, "b"), (2, "a")]:
        matches.append(weight, text)
    matches.removeDuplicates()
    assert len(matches) == 2
    # Heaviest first.
    assert matches.list() == ["b", "a"]
    copy = ZelCompletionMatches(matches)
    matches.clear()
    assert copy.list(False) and len(matches) == 0
