# Match kinds from Python: ranked matches with their kinds and ranges, the
# folding of case and diacritics, and ranked matches in the popup.

import pytest

from ZelCompletion import ZelCompletion, ZelLineEdit, ZelMatch

Kind = ZelMatch.Kind
Range = ZelMatch.Range
MatchKind = ZelCompletion.MatchKind
Folding = ZelCompletion.MatchFoldingOption


def marked(match):
    """The text of a match with its matched ranges in brackets."""
    text = match.text()
    for part in reversed(match.ranges()):
        end = part.start + part.length
        text = f"{text[:part.start]}[{text[part.start:end]}]{text[end:]}"
    return text


def test_defaults_are_prefix_matches():
    completion = ZelCompletion()
    assert completion.matchKinds() == MatchKind.Prefix
    assert completion.matchFolding() == Folding.NoFolding
    completion.setItems(["telephone", "phone", "photo"])
    ranked = completion.rankedMatches("ph")
    assert [m.text() for m in ranked] == completion.allMatches("ph")
    assert all(m.kind() == Kind.Prefix and m.ranges() == [Range(0, 2)] for m in ranked)


def test_ranked_matches_with_kinds_and_ranges():
    completion = ZelCompletion()
    completion.setMatchKinds(MatchKind.AllMatchKinds)
    completion.setItems(["xylophone", "phone", "photo", "New York", "pythons"])
    ranked = completion.rankedMatches("phone")
    assert all(isinstance(m, ZelMatch) for m in ranked)
    # The exact match first, then the item that contains the text.
    assert [(m.text(), m.kind(), m.isExact()) for m in ranked] == [
        ("phone", Kind.Prefix, True),
        ("xylophone", Kind.Substring, False),
    ]
    assert ranked[1].ranges() == [Range(start=4, length=5)]
    assert ranked[0].score() > ranked[1].score()
    assert ranked[0].weight() == 1

    assert [marked(m) for m in completion.rankedMatches("York New")] == ["[New] [York]"]
    fuzzy = completion.rankedMatches("pyts")
    assert [(marked(m), m.kind()) for m in fuzzy] == [("[pyt]hon[s]", Kind.Fuzzy)]
    assert len(completion.rankedMatches("o", 2)) == 2


def test_typo_kind():
    completion = ZelCompletion()
    completion.setItems(["xylophone", "xlyo box"])
    completion.setMatchKinds(MatchKind.AllMatchKinds)
    assert completion.allMatches("xlyo") == ["xlyo box"]
    completion.setMatchKinds(MatchKind.AllMatchKinds | MatchKind.Typo)
    ranked = completion.rankedMatches("xlyo")
    assert [(marked(m), m.kind()) for m in ranked] == [
        ("[xlyo] box", Kind.Prefix),
        ("[xylo]phone", Kind.Typo),
    ]
    assert "Typo" in repr(ranked[1])


def test_folding():
    completion = ZelCompletion()
    completion.setItems(["Kraków", "krakow"])
    completion.setMatchKinds(MatchKind.Prefix | MatchKind.Substring)
    assert [marked(m) for m in completion.rankedMatches("krakow")] == ["[krakow]"]
    completion.setMatchFolding(Folding.FoldCase | Folding.FoldDiacritics)
    assert completion.matchFolding() == Folding.FoldCase | Folding.FoldDiacritics
    assert sorted(marked(m) for m in completion.rankedMatches("krakow")) == ["[Kraków]", "[krakow]"]


def test_match_values():
    ranges = [Range(0, 1), Range(3, 2)]
    match = ZelMatch("abcde", 4, Kind.Fuzzy, False, 7, ranges)
    assert (match.text(), match.weight(), match.kind(), match.isExact(), match.score()) == (
        "abcde", 4, Kind.Fuzzy, False, 7)
    assert match.ranges() == ranges
    assert match == ZelMatch(match) and match != ZelMatch()
    assert ZelMatch().kind() == Kind.NoMatch
    assert Range() == Range(0, 0) != Range(0, 1)
    assert "abcde" in repr(match)


def test_match_kinds_in_the_popup(window, show, qtbot):
    edit = ZelLineEdit(window)
    window.layout().addWidget(edit)
    edit.setCompletionMode(ZelCompletion.CompletionMode.CompletionDropdown)
    edit.completionObject().setItems(["telephone", "phone", "photo"])
    edit.completionObject().setMatchKinds(MatchKind.Prefix | MatchKind.Substring)
    show(window, edit)
    qtbot.keyClicks(edit, "phone")
    box = edit.completionBox()
    qtbot.waitUntil(lambda: box.isVisible() and box.items() == ["phone", "telephone"])
