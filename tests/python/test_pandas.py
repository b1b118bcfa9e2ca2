"""whereabouts.pandas.enrich: the command's answers and details as
columns, missing numbers as no answer, the frame itself untouched."""

import math

import pytest

pandas = pytest.importorskip("pandas")
import numpy  # noqa: E402  (comes with pandas)

import whereabouts.pandas  # noqa: E402
from conftest import command_answers, command_json  # noqa: E402


def test_answers_and_details_are_the_commands(mix):
    frame = pandas.DataFrame({"id": range(len(mix)), "number": mix},
                             index=pandas.RangeIndex(100, 100 + len(mix)))
    expected = command_json(mix)
    plain = whereabouts.pandas.enrich(frame, "number")
    assert list(plain.columns) == ["id", "number", "answer"]
    assert plain["answer"].tolist() == [e["answer"] for e in expected]
    assert plain.index.equals(frame.index)

    full = whereabouts.pandas.enrich(frame, "number", details=True, time_zones=True)
    assert list(full.columns) == ["id", "number", "answer", "kind", "province", "cities",
                                  "countries", "carrier", "card_type", "cost", "time_zones"]
    for name in ("answer", "kind", "province", "carrier", "card_type", "cost"):
        assert full[name].tolist() == [e.get(name, "") for e in expected], name
    for name in ("cities", "countries", "time_zones"):
        values = full[name].tolist()
        assert all(type(v) is list for v in values)
        assert values == [e.get(name, []) for e in expected], name


def test_english_answers_and_names_are_the_commands(mix):
    frame = pandas.DataFrame({"number": mix})
    assert whereabouts.pandas.enrich(frame, "number", lang="en")["answer"].tolist() == \
        command_answers(mix, lang="en")
    full = whereabouts.pandas.enrich(frame, "number", details=True, lang="en")
    expected = command_json(mix)
    # Each name in English, the Chinese one where there is none.
    for name in ("province", "carrier"):
        assert full[name].tolist() == [e.get(name + "_en") or e.get(name, "") for e in expected], name
    for name in ("cities", "countries"):
        assert full[name].tolist() == [
            [en or zh for zh, en in zip(e.get(name, []), e.get(name + "_en", []))] for e in expected], name
    with pytest.raises(ValueError):
        whereabouts.pandas.enrich(frame, "number", lang="fr")


def test_time_zones_alone_are_a_column_of_their_own():
    frame = pandas.DataFrame({"number": ["13812345678", None, "+12125551234", "12345"]})
    zones = whereabouts.pandas.enrich(frame, "number", time_zones=True)
    assert list(zones.columns) == ["number", "answer", "time_zones"]
    assert zones["time_zones"].tolist() == [["Asia/Shanghai"], [], ["America/New_York"], []]


def test_raw_looks_numbers_up_as_given():
    frame = pandas.DataFrame({"n": ["+86 755 1234 5678", "075512345678"]})
    assert whereabouts.pandas.enrich(frame, "n")["answer"].tolist() == ["广东省，深圳市"] * 2
    assert whereabouts.pandas.enrich(frame, "n", raw=True)["answer"].tolist() == \
        ["", "广东省，深圳市"]


def test_missing_numbers_get_no_answer():
    frame = pandas.DataFrame({"number": ["13812345678", None, math.nan, pandas.NA,
                                         "+12125551234"]})
    full = whereabouts.pandas.enrich(frame, "number", details=True)
    assert full["answer"].tolist() == ["江苏省，连云港市", "", "", "", "美国"]
    assert full["kind"].tolist() == ["mobile", "none", "none", "none", "international"]
    assert full["cities"].tolist() == [["连云港市"], [], [], [], []]
    assert full["countries"].tolist() == [[], [], [], [], ["美国"]]
    assert whereabouts.pandas.enrich(frame, "number")["answer"].tolist() == \
        full["answer"].tolist()


def test_integer_columns_are_looked_up_by_their_digits():
    frame = pandas.DataFrame({"number": numpy.array([13812345678, 12125551234], dtype="int64")})
    assert whereabouts.pandas.enrich(frame, "number")["answer"].tolist() == \
        command_answers(["13812345678", "12125551234"])
    with pytest.raises(TypeError):
        whereabouts.pandas.enrich(pandas.DataFrame({"number": [1.38e10]}), "number")


def test_the_frame_is_copied_not_changed():
    frame = pandas.DataFrame({"number": ["13812345678"], "answer": ["kept"]})
    enriched = whereabouts.pandas.enrich(frame, "number", details=True)
    assert frame.to_dict("list") == {"number": ["13812345678"], "answer": ["kept"]}
    assert enriched["answer"].tolist() == ["江苏省，连云港市"]
    # Rows of one block hold lists of their own.
    twice = whereabouts.pandas.enrich(pandas.DataFrame({"number": ["02423456789"] * 2}),
                                      "number", details=True)
    twice["cities"][0].append("x")
    assert twice["cities"][1] == ["沈阳市", "铁岭市", "抚顺市"]
    assert whereabouts.lookup("02423456789").cities == ("沈阳市", "铁岭市", "抚顺市")
    empty = whereabouts.pandas.enrich(frame.iloc[0:0], "number", details=True)
    assert len(empty) == 0 and "card_type" in empty.columns
