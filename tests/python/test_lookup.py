"""The package's answers are the command's, for single and many numbers,
raw and cleaned, through the batch call and one call per number."""

import itertools
import subprocess
import sys
import threading
import tracemalloc

import pytest

import whereabouts
from whereabouts import _library, _lookup
from conftest import command_answers, command_json

# Numbers the mix does not hold: what the batch call must pass through
# unchanged in position, and forms the single calls must take.
AWKWARD = [
    "",
    "13812345678\n",          # a line break inside: not taken by the batch
    "138\n12345678",
    "13812345678\0",          # a NUL: no answer, never the answer of its start
    "\ud800138",              # a lone surrogate: not valid UTF-8
    "1" * 2000,               # longer than the library looks at
    "１３８１２３４５６７８",   # fullwidth digits
    "tel:+86-755-1234-5678",
    "+86 (0)755 1234 5678",
    "0755-12345678 ext. 12",
    "+44 20 7946 0000",
]


def as_json_fields(result):
    """A Result as the command's JSON object shows it: parts that are
    empty are left out."""
    fields = {"number": result.number, "result": result.result,
              "answer": result.answer, "kind": result.kind}
    for name in ("province", "cities", "countries", "carrier", "card_type", "cost"):
        value = getattr(result, name)
        if value:
            fields[name] = list(value) if isinstance(value, tuple) else value
    # The English parts of an answer, part for part (an empty name is shown).
    if result.result == 0:
        fields["answer_en"] = result.answer_en
        if result.kind == "international":
            fields["countries_en"] = list(result.countries_en)
        else:
            fields["province_en"] = result.province_en
            fields["cities_en"] = list(result.cities_en)
        if result.carrier:
            fields["carrier_en"] = result.carrier_en
    fields["time_zones"] = list(result.time_zones)
    fields["complete"] = result.complete
    return fields


def test_the_package_has_its_data_set_and_its_library():
    assert whereabouts.has_data_set()
    assert whereabouts.answer("13812345678") == "江苏省，连云港市"
    # The package's version is the version of the library it carries.
    assert whereabouts.__version__ == whereabouts.library_version()


@pytest.mark.parametrize("raw", [False, True])
def test_answers_are_the_commands(mix, raw):
    expected = command_answers(mix, raw)
    assert [whereabouts.answer(n, raw=raw) for n in mix] == expected
    assert _lookup.answers(mix, raw) == expected


@pytest.mark.parametrize("raw", [False, True])
def test_english_answers_are_the_commands(mix, raw):
    expected = command_answers(mix, raw, lang="en")
    assert [whereabouts.answer(n, raw=raw, lang="en") for n in mix[::13]] == expected[::13]
    assert _lookup.answers(mix, raw, lang="en") == expected
    with pytest.raises(ValueError):
        whereabouts.answer("13812345678", lang="EN")


@pytest.mark.parametrize("raw", [False, True])
def test_results_are_the_commands_json(mix, raw):
    expected = command_json(mix, raw)
    got = [as_json_fields(r) for r in whereabouts.lookup_many(mix, raw=raw, english=True, time_zones=True)]
    assert got == expected
    sample = mix[::97]
    assert [as_json_fields(whereabouts.lookup(n, raw=raw, english=True, time_zones=True))
            for n in sample] == expected[::97]
    # Not asked for, the English names and time zones are left out.
    plain = whereabouts.lookup_many(mix[:2000], raw=raw)
    assert all(r.answer_en == "" and r.time_zones == () for r in plain)


def test_awkward_numbers_keep_their_place_in_a_batch():
    # Each awkward number between ordinary ones: a batch that lost or
    # shifted one would give its neighbours the wrong answers.
    numbers = []
    for number in AWKWARD:
        numbers += ["13812345678", number, "02423456789"]
    single = [whereabouts.lookup(n) for n in numbers]
    assert list(whereabouts.lookup_many(numbers)) == single
    assert _lookup.answers(numbers) == [r.answer for r in single]
    assert [r.number for r in single] == numbers
    # The command reads lines, so it is asked only for numbers without LF.
    plain = [n for n in numbers if "\n" not in n and "\0" not in n and "\ud800" not in n]
    assert [whereabouts.answer(n) for n in plain] == command_answers(plain)


def test_clean_gives_the_form_that_is_looked_up(mix):
    assert [whereabouts.clean(n) for n in ["+86 (0)755-1234 5678 ext. 12", "１３８ １２３４ ５６７８", ""]] == \
        ["+86075512345678", "13812345678", ""]
    # The answer of a number is that of its cleaned form, looked up raw.
    sample = mix[::13]
    assert [whereabouts.answer(whereabouts.clean(n), raw=True) for n in sample] == \
        [whereabouts.answer(n) for n in sample]
    for bad in ["13812345678\0", "\ud800138", "1" * 2000]:
        with pytest.raises(ValueError):
            whereabouts.clean(bad)
    with pytest.raises(TypeError):
        whereabouts.clean(13812345678)


def test_no_answer_for_what_is_not_a_plain_number():
    for number in ["13812345678\0", "138\n12345678", "\ud800138", "1" * 2000, ""]:
        result = whereabouts.lookup(number)
        assert (result.result, result.answer, result.kind) == (2, "", "none"), repr(number)


def test_numbers_too_long_to_answer_are_kept_out_of_the_batch_text():
    # 1,000 references to one text of a megabyte among 4,000 numbers: joined
    # into a batch they would take a gigabyte; kept out of it, the lookups
    # take a few megabytes.
    huge = "1" * (1 << 20)
    numbers = ["13812345678", huge, "02423456789", "+12125551234"] * 1000
    tracemalloc.start()
    try:
        results = list(whereabouts.lookup_many(numbers))
        answers = _lookup.answers(numbers)
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert peak < 32 << 20, peak
    assert [r.result for r in results[:4]] == [0, 2, 0, 0]
    assert results[1].number is huge and results[1].kind == "none"
    assert answers[:4] == ["江苏省，连云港市", "", "辽宁省，沈阳市，铁岭市，抚顺市", "美国"]
    assert results == [whereabouts.lookup(n) for n in numbers[:4]] * 1000


def test_one_call_per_number_gives_what_the_batch_gives(mix, monkeypatch):
    numbers = mix[::7] + AWKWARD
    batched = list(whereabouts.lookup_many(numbers))
    answers = _lookup.answers(numbers)
    monkeypatch.setattr(_library, "look_up_batch", None)
    assert list(whereabouts.lookup_many(numbers)) == batched
    assert _lookup.answers(numbers) == answers


def test_many_numbers_over_several_chunks(mix):
    numbers = mix * ((2 * _lookup.CHUNK) // len(mix) + 2)
    expected = {n: whereabouts.answer(n) for n in set(numbers)}
    count = 0
    for number, result in zip(numbers, whereabouts.lookup_many(iter(numbers))):
        assert result.number == number and result.answer == expected[number]
        count += 1
    assert count == len(numbers)


def test_lookup_many_is_lazy():
    endless = itertools.cycle(["13812345678", "+12125551234"])
    first = list(itertools.islice(whereabouts.lookup_many(endless), 3))
    assert [r.answer for r in first] == ["江苏省，连云港市", "美国", "江苏省，连云港市"]


def test_results_are_immutable_records():
    result = whereabouts.lookup("02423456789")
    assert result == ("02423456789", 0, "辽宁省，沈阳市，铁岭市，抚顺市", "landline", "辽宁省",
                      ("沈阳市", "铁岭市", "抚顺市"), (), "", "", "", "", "", (), (), "", (), True)
    assert whereabouts.lookup("02423456789", english=True, time_zones=True)[10:16] == (
        "Liaoning, Shenyang, Tieling, Fushun", "Liaoning", ("Shenyang", "Tieling", "Fushun"), (), "",
        ("Asia/Shanghai",))
    with pytest.raises(AttributeError):
        result.answer = "x"
    assert hash(result) == hash(whereabouts.lookup("02423456789"))


def test_what_is_no_text_is_refused():
    for call in (whereabouts.answer, whereabouts.lookup):
        with pytest.raises(TypeError):
            call(13812345678)
        with pytest.raises(TypeError):
            call(b"13812345678")
    # The numbers before the bad one come out first.
    results = whereabouts.lookup_many(["13812345678", "+12125551234", None, "0755"])
    assert [next(results).answer, next(results).answer] == ["江苏省，连云港市", "美国"]
    with pytest.raises(TypeError):
        next(results)


@pytest.mark.parametrize("count", [3, 2 * _lookup.CHUNK + 3])
def test_numbers_read_before_a_failing_iterable_come_out(count):
    def numbers():
        for _ in range(count):
            yield "13812345678"
        raise OSError("the source broke")

    results = whereabouts.lookup_many(numbers())
    answers = [next(results).answer for _ in range(count)]
    assert answers == ["江苏省，连云港市"] * count
    with pytest.raises(OSError, match="the source broke"):
        next(results)


def test_threads_get_their_own_answers(mix):
    # The calls release the GIL while they write: threads that shared a
    # buffer would read each other's answers.
    numbers = mix[:4000]
    expected = [whereabouts.answer(n) for n in numbers]
    expected_many = [r.answer for r in whereabouts.lookup_many(numbers)]
    failures = []

    def work(shift):
        order = numbers[shift:] + numbers[:shift]
        want = expected[shift:] + expected[:shift]
        for _ in range(3):
            if [whereabouts.answer(n) for n in order] != want:
                failures.append(("answer", shift))
            if _lookup.answers(order) != want:
                failures.append(("answers", shift))
        if [r.answer for r in whereabouts.lookup_many(numbers)] != expected_many:
            failures.append(("lookup_many", shift))

    threads = [threading.Thread(target=work, args=(shift,)) for shift in (0, 1, 2, 3, 5, 8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []


def test_import_needs_nothing_beside_python(tmp_path):
    # A fresh interpreter in an empty folder, with no library path: the
    # package finds its libraries and its data set, and pandas stays out.
    script = ("import sys, whereabouts; print(whereabouts.answer('+86 755 1234 5678'));"
              "print('pandas' in sys.modules)")
    env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}
    completed = subprocess.run([sys.executable, "-c", script], cwd=tmp_path, env=env,
                               capture_output=True, text=True, encoding="utf-8", check=True)
    assert completed.stdout == "广东省，深圳市\nFalse\n"


def test_every_lookup_without_a_data_set_raises_and_names_the_folders(tmp_path):
    # The data folder named in the environment does not exist: import and
    # has_data_set() still work, every lookup raises, the clean-up needs no
    # data set.
    script = """if True:
        import whereabouts, whereabouts.pandas, pandas
        print(whereabouts.has_data_set())
        calls = [lambda: whereabouts.answer("13812345678"),
                 lambda: whereabouts.lookup("13812345678"),
                 lambda: list(whereabouts.lookup_many(["13812345678"])),
                 lambda: whereabouts.pandas.enrich(pandas.DataFrame({"n": ["1"]}), "n"),
                 lambda: whereabouts.pandas.enrich(pandas.DataFrame({"n": ["1"]}), "n", details=True)]
        for call in calls:
            try:
                call()
                print("answered")
            except whereabouts.NoDataSet as error:
                print(type(error).__name__, error)
    """
    env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8",
           "WHEREABOUTS_DATA_DIR": str(tmp_path / "nowhere")}
    completed = subprocess.run([sys.executable, "-c", script], cwd=tmp_path, env=env,
                               capture_output=True, text=True, encoding="utf-8", check=True)
    lines = completed.stdout.split("\n")
    assert lines[0] == "False"
    message = (f"NoDataSet no data set could be opened from the base folder {tmp_path}/nowhere/ "
               "(from WHEREABOUTS_DATA_DIR, does not exist) with the update folder ")
    assert len(lines) == 7 and lines[-1] == ""
    for line in lines[1:-1]:
        assert line.startswith(message), line
        assert line.endswith("; 'whereabouts --data-status' tells why"), line


def batch(text: bytes, count: int, flags: int, out_size: int):
    """One call of the library's batch entry: (done, consumed, records)."""
    import ctypes
    out = ctypes.create_string_buffer(out_size)
    ends = (ctypes.c_size_t * max(count, 1))()
    consumed = ctypes.c_size_t(99)
    done = _library.look_up_batch(text, len(text), count, flags, ctypes.cast(out, ctypes.c_void_p),
                                  out_size, ctypes.cast(ends, ctypes.c_void_p),
                                  ctypes.byref(consumed))
    starts = [0] + list(ends[:done])
    records = [out.raw[starts[i]:starts[i + 1]].decode() for i in range(done)]
    return done, consumed.value, records


def test_batch_entry_splits_lines_and_stops_when_full():
    jiangsu, usa = "江苏省，连云港市", "美国"
    # Empty numbers between LFs and past the end of the text.
    assert batch(b"13812345678\n\n+12125551234", 4, 0, 1024) == \
        (4, 25, [jiangsu, "", usa, ""])
    # Room for the first answer only: the caller goes on from consumed.
    room = len(jiangsu.encode())
    assert batch(b"13812345678\n+12125551234", 2, 0, room) == (1, 12, [jiangsu])
    assert batch(b"+12125551234", 1, 0, len(usa.encode()) - 1) == (0, 0, [])
    done, consumed, records = batch(b"13812345678\nx", 2, _library.BATCH_JSON,
                                    _library.JSON_BYTES)
    assert (done, consumed) == (2, 13)
    assert records[1] == '{"number":"","result":2,"answer":"","kind":"none","complete":null}\n'
    assert records[0].startswith('{"number":"","result":0,"answer":"江苏省，连云港市"')
    assert batch(b"", 1, 0, 16) == (1, 0, [""])
