# Frecency order from Python: a clock the test sets, uses recorded by the
# application, and the state saved to a real file and read back.

import datetime

import pytest
from PyQt6.QtCore import QDate, QDateTime, QTime, QTimeZone

from ZelCompletion import ZelCompletion, ZelSharedConfig

DAY = 24 * 60 * 60
START = QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone.utc())


class Clock:
    def __init__(self):
        self.now = START

    def __call__(self):
        return self.now


@pytest.fixture
def learning():
    completion = ZelCompletion()
    completion.setOrder(ZelCompletion.CompOrder.Frecency)
    clock = Clock()
    completion.setClock(clock)
    completion.setItems(["apple", "apricot", "avocado"])
    return completion, clock


@pytest.mark.parametrize("days, score", [(0, 1.0), (30, 0.5), (60, 0.25)])
def test_scores_fade_with_the_half_life(learning, days, score):
    completion, clock = learning
    completion.recordUse("", "apricot")
    clock.now = START.addSecs(days * DAY)
    assert completion.frecencyScore("apricot") == score


def test_a_datetime_clock_counts_too(learning):
    completion, _ = learning
    start = datetime.datetime(2026, 1, 1, tzinfo=datetime.timezone.utc)
    moments = [start, start + datetime.timedelta(days=30)]
    completion.setClock(lambda: moments[0])
    completion.recordUse("", "apple")
    moments[0] = moments[1]
    assert completion.frecencyScore("apple") == 0.5
    completion.setClock(None)  # the current time again: the use lies in the past
    assert 0 < completion.frecencyScore("apple") < 0.5


def test_a_learned_pick_comes_first_but_not_above_an_exact_match(learning):
    completion, _ = learning
    completion.addItem("ap")
    for _ in range(5):
        completion.recordUse("", "apple")
    assert completion.frecencyPickThreshold() == 3
    for _ in range(3):
        completion.recordUse("ap", "apricot")
    assert completion.allMatches("ap") == ["ap", "apricot", "apple"]
    assert completion.allMatches("apr") == ["apricot"]


def test_state_survives_a_restart(learning, tmp_path):
    completion, clock = learning
    hostile = "a,b:1=\nc"
    completion.addItem(hostile)
    completion.recordUse("a,", hostile)
    completion.recordUse("", "avocado")
    completion.recordUse("", "avocado")
    path = str(tmp_path / "frecencyrc")
    config = ZelSharedConfig.openConfig(path, ZelSharedConfig.OpenFlag.SimpleConfig)
    assert completion.saveFrecency(config.group("Frecency"))
    assert config.sync()

    restarted = ZelCompletion()
    restarted.setOrder(ZelCompletion.CompOrder.Frecency)
    restarted.setClock(clock)
    restarted.setItems(["apple", "apricot", "avocado", hostile])
    config.reparseConfiguration()
    assert restarted.restoreFrecency(config.group("Frecency"))
    assert restarted.frecencyScore(hostile) == 1.0
    assert restarted.allMatches("a") == completion.allMatches("a") == ["avocado", hostile, "apple", "apricot"]
    assert not restarted.restoreFrecency(config.group("Nothing here"))
