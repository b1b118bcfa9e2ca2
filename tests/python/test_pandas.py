"""whereabouts.pandas.enrich: the command's answers and details as
columns, missing numbers as no answer, the frame itself untouched."""

import csv
import math
import os
import pty
import subprocess
import sys

import pytest

pandas = pytest.importorskip("pandas")
import numpy  # noqa: E402  (comes with pandas)

import whereabouts.pandas  # noqa: E402
from conftest import command_answers, command_json, command_path  # noqa: E402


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
                                  "countries", "carrier", "card_type", "cost", "complete", "time_zones"]
    for name in ("answer", "kind", "province", "carrier", "card_type", "cost"):
        assert full[name].tolist() == [e.get(name, "") for e in expected], name
    assert full["complete"].tolist() == [e["complete"] for e in expected]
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
    assert full["complete"].tolist() == [True, None, None, None, None]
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


def write_csv(path, rows):
    with open(path, "w", newline="", encoding="utf-8") as f:
        csv.writer(f).writerows(rows)


def read_rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


@pytest.mark.parametrize("details", [False, True])
def test_enrich_csv_gives_the_commands_records(tmp_path, mix, details):
    # Quoted fields with the delimiter and line breaks, empty numbers, and
    # chunks of 7 records, so that chunks end among such records.
    source, target = tmp_path / "calls.csv", tmp_path / "enriched.csv"
    rows = [["id", "number", "note"]]
    for row, number in enumerate(mix[:3000]):
        rows.append([str(row), "" if row % 101 == 0 else number, f"a, b\nline {row}" if row % 3 else ""])
    write_csv(source, rows)
    count = whereabouts.pandas.enrich_csv(source, target, "number", chunksize=7, details=details,
                                          progress=False)
    assert count == len(rows) - 1
    options = ["--field", "2", "--delimiter", ",", "--header"] + (["--details"] if details else [])
    with open(source, "rb") as f:
        command = subprocess.run([command_path(), *options], stdin=f, capture_output=True)
    assert command.returncode in (0, 1), command.stderr
    (tmp_path / "command.csv").write_bytes(command.stdout)
    got = read_rows(target)
    if details:  # the command has no column of the cost of short numbers
        cost = got[0].index("cost")
        got = [row[:cost] + row[cost + 1:] for row in got]
    assert got == read_rows(tmp_path / "command.csv")
    assert sorted(p.name for p in tmp_path.iterdir()) == ["calls.csv", "command.csv", "enriched.csv"]


def test_enrich_csv_writes_its_target_whole_or_not_at_all(tmp_path):
    source, target = tmp_path / "calls.csv", tmp_path / "enriched.csv"
    write_csv(source, [["id", "phone"], ["1", "13812345678"]])
    target.write_text("kept\n")
    with pytest.raises(KeyError):
        whereabouts.pandas.enrich_csv(source, target, "number", progress=False)
    assert target.read_text() == "kept\n"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["calls.csv", "enriched.csv"]
    # A header alone gives the header with the appended column.
    write_csv(source, [["id", "number"]])
    assert whereabouts.pandas.enrich_csv(source, target, "number", progress=False) == 0
    assert read_rows(target) == [["id", "number", "answer"]]


MEASURE = """if True:
    import csv, resource, sys, whereabouts.pandas
    rows = int(sys.argv[1])
    with open("calls.csv", "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["id", "number", "note"])
        for row in range(rows):
            writer.writerow([row, "1381234%04d" % (row % 10000), "x\\ny"])
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    whereabouts.pandas.enrich_csv("calls.csv", "out.csv", "number", chunksize=20000, details=True)
    print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before)
"""


def test_enrich_csv_keeps_to_bounded_memory_whatever_the_size(tmp_path):
    # Peak memory of 400,000 records against 60,000: the same chunks, so
    # within a few MB, where a whole frame would take over a hundred more.
    grown = []
    for rows in (60_000, 400_000):
        folder = tmp_path / str(rows)
        folder.mkdir()
        completed = subprocess.run([sys.executable, "-c", MEASURE, str(rows)], cwd=folder,
                                   capture_output=True, text=True, check=True)
        grown.append(int(completed.stdout))
    assert grown[1] - grown[0] < 30_000, grown  # KiB


def test_enrich_csv_shows_progress_on_a_terminal_only(tmp_path):
    source = tmp_path / "calls.csv"
    write_csv(source, [["number"]] + [["13812345678"]] * 1000)
    script = ("import sys, whereabouts.pandas; "
              "whereabouts.pandas.enrich_csv(sys.argv[1], sys.argv[2], 'number', chunksize=100)")
    leader, follower = pty.openpty()
    try:
        run = subprocess.run([sys.executable, "-c", script, str(source), str(tmp_path / "a.csv")],
                             stderr=follower, check=True)
        os.close(follower)
        follower = -1
        shown = b""
        while True:
            try:
                chunk = os.read(leader, 4096)
            except OSError:  # the terminal's other end has gone
                break
            if not chunk:
                break
            shown += chunk
    finally:
        os.close(leader)
        if follower >= 0:
            os.close(follower)
    assert run.returncode == 0
    assert b"rows/s" in shown, shown
    quiet = subprocess.run([sys.executable, "-c", script, str(source), str(tmp_path / "b.csv")],
                           capture_output=True, check=True)
    assert quiet.stderr == b""
