"""Lookups through the details library: one call per number for single
lookups, one call per chunk of numbers for many."""

import ctypes
import json
import threading
from concurrent.futures import ThreadPoolExecutor
from itertools import islice, repeat
from operator import add
from typing import Iterable, Iterator, List, Optional, Sequence

from . import _data_set
from . import _library as native
from ._result import Result

# Numbers handed to the library in one batch call, and the room for their
# records; the library stops when the room is full and is called again.
CHUNK = 65536
OUT_BYTES = 1 << 24

_new_tuple = tuple.__new__
_local = threading.local()


class _Buffers:
    """The buffers of one thread: a call writes into them while the GIL is
    released, so threads must not share them. The room for batch records
    is made on a thread's first batch call."""

    def __init__(self) -> None:
        self.answer = ctypes.create_string_buffer(native.ANSWER_BYTES)
        self.details = native.Details()
        self.out = None
        self.ends = None
        self.consumed = ctypes.c_size_t()

    def batch_room(self) -> None:
        if self.out is None:
            self.out = ctypes.create_string_buffer(OUT_BYTES)
            self.ends = (ctypes.c_size_t * CHUNK)()


def _buffers() -> _Buffers:
    try:
        return _local.buffers
    except AttributeError:
        _local.buffers = _Buffers()
        return _local.buffers


def _flags(raw: bool) -> int:
    return native.RAW if raw else 0


def _parts(english: bool, time_zones: bool) -> int:
    """The flags of the parts a lookup fills beyond the Chinese answer: each
    costs only the callers that ask for it."""
    return (native.ENGLISH if english else 0) | (native.TIME_ZONES if time_zones else 0)


def _language(lang: str) -> int:
    if lang == "zh":
        return 0
    if lang == "en":
        return native.ENGLISH
    raise ValueError(f"lang must be 'zh' or 'en', not {lang!r}")


def _encode(number: str) -> bytes:
    if not isinstance(number, str):
        raise TypeError(f"a number must be a str, not {type(number).__name__}")
    # Lone surrogates pass as they are: the library finds the text not
    # valid UTF-8 and gives no answer. A text of more characters than the
    # library takes bytes gets no answer whatever follows: only as much of
    # it is encoded as shows that.
    if len(number) > native.MAX_NUMBER_BYTES:
        number = number[:native.MAX_NUMBER_BYTES + 1]
    return number.encode("utf-8", "surrogatepass")


def _rest_of_json(record: bytes) -> tuple:
    """All fields but the number, from the JSON object of a lookup."""
    fields = json.loads(record)
    return (
        fields["result"],
        fields["answer"],
        fields["kind"],
        fields.get("province", ""),
        tuple(fields.get("cities", ())),
        tuple(fields.get("countries", ())),
        fields.get("carrier", ""),
        fields.get("card_type", ""),
        fields.get("cost", ""),
        fields.get("answer_en", ""),
        fields.get("province_en", ""),
        tuple(fields.get("cities_en", ())),
        tuple(fields.get("countries_en", ())),
        fields.get("carrier_en", ""),
        tuple(fields.get("time_zones", ())),
        fields["complete"],
    )


class _Memo(dict):
    """Distinct records of the batch calls and what they stand for: numbers
    of one block share their record, so each is decoded once. Bounded by the
    distinct answers of the data set."""

    def __init__(self, decode) -> None:
        super().__init__()
        self._decode = decode

    def __missing__(self, record: bytes):
        value = self[record] = self._decode(record)
        return value


_answer_memo = _Memo(lambda record: record.decode("utf-8"))
_details_memo = _Memo(_rest_of_json)


def _rest_of_details(data: bytes, flags: int) -> tuple:
    """All fields but the number, through one call for one number."""
    details = _buffers().details
    native.get_details(data, len(data), flags, ctypes.byref(details))
    kinds, costs = native.KIND_NAMES, native.COST_NAMES
    cities, countries = range(details.city_count), range(details.country_count)
    # The English parts as the JSON has them: only those of an answer, and
    # only when filled.
    english = details.filled & native.ENGLISH and details.result == native.ANSWERED
    cities_en, countries_en = (cities, countries) if english else ((), ())
    return (
        details.result,
        details.answer.decode("utf-8"),
        kinds[details.kind] if 0 <= details.kind < len(kinds) else "none",
        details.province.decode("utf-8"),
        tuple(details.cities[i].value.decode("utf-8") for i in cities),
        tuple(details.countries[i].value.decode("utf-8") for i in countries),
        details.carrier.decode("utf-8"),
        details.card_type.decode("utf-8"),
        costs[details.cost] if details.kind >= 7 and 0 <= details.cost < len(costs) else "",
        details.answer_en.decode("utf-8"),
        details.province_en.decode("utf-8"),
        tuple(details.cities_en[i].value.decode("utf-8") for i in cities_en),
        tuple(details.countries_en[i].value.decode("utf-8") for i in countries_en),
        details.carrier_en.decode("utf-8"),
        tuple(details.time_zones[i].value.decode("ascii") for i in range(details.time_zone_count)),
        _complete(details.complete),
    )


def _complete(value: int) -> Optional[bool]:
    """The details' complete as Result.complete."""
    return None if value == native.COMPLETE_NOT_JUDGED else value == 1


def _one_answer(data: bytes, flags: int) -> str:
    buffer = _buffers().answer
    native.get_answer(data, len(data), flags, buffer, native.ANSWER_BYTES, None)
    return buffer.value.decode("utf-8")


def _call_batch(data: bytes, count: int, flags: int) -> List[tuple]:
    """The batch calls for count numbers joined by LF in data: the records,
    as (bytes, their ends) per call. Mostly time in the library, without
    the GIL."""
    buffers = _buffers()
    buffers.batch_room()
    # The address of the bytes' own buffer, so that later calls can start
    # within it without a copy; data stays referenced until the end.
    base = ctypes.cast(ctypes.c_char_p(data), ctypes.c_void_p).value
    position = 0
    pieces = []
    while count:
        done = native.look_up_batch(base + position, len(data) - position, count, flags,
                                    buffers.out, OUT_BYTES, buffers.ends,
                                    ctypes.byref(buffers.consumed))
        if done == 0:
            raise RuntimeError("the details library took no number of a batch")
        if flags & native.BATCH_JSON:
            pieces.append((ctypes.string_at(buffers.out, buffers.ends[done - 1]), None))
        else:
            ends = buffers.ends[:done]
            pieces.append((ctypes.string_at(buffers.out, ends[-1]), ends))
        position += buffers.consumed.value
        count -= done
    return pieces


def _cut(pieces: List[tuple]) -> List[bytes]:
    """The records of _call_batch's pieces, one per number."""
    records: List[bytes] = []
    for blob, ends in pieces:
        if ends is None:
            # JSON records end with LF and hold none.
            records += blob.split(b"\n")
            records.pop()
        else:
            starts = [0]
            starts += ends[:-1]
            records += map(blob.__getitem__, map(slice, starts, ends))
    return records


def _batch_records(numbers: Sequence[str], flags: int, joined: Optional[str] = None) -> List[bytes]:
    """The records of the batch call for numbers, which are str and hold no
    LF, in their order (joined: the numbers joined by LF, when at hand)."""
    if joined is None:
        joined = "\n".join(numbers)
    data = joined.encode("utf-8", "surrogatepass")
    return _cut(_call_batch(data, len(numbers), flags))


def _segments(numbers: List) -> Iterator[tuple]:
    """Splits numbers into runs the batch call takes (str without LF) and
    single numbers that need a call of their own: (True, run) or
    (False, number). Raises TypeError at the first number that is no str,
    after the segments before it."""
    run_start = 0
    for index, number in enumerate(numbers):
        # A number too long to answer is no part of a run: a run is joined
        # into one text, which it would make as large as itself.
        if isinstance(number, str) and len(number) <= native.MAX_NUMBER_BYTES and "\n" not in number:
            continue
        if run_start < index:
            yield True, numbers[run_start:index]
        if not isinstance(number, str):
            _encode(number)  # raises
        yield False, number
        run_start = index + 1
    if run_start < len(numbers):
        yield True, numbers[run_start:]


def _chunk_segments(numbers: List) -> Iterator[tuple]:
    """_segments of numbers, with a third item: the run joined by LF when it
    is at hand. The common case, every number a str without LF and not too
    long to answer, costs one join."""
    try:
        joined = "\n".join(numbers) if max(map(len, numbers), default=0) <= native.MAX_NUMBER_BYTES else None
    except TypeError:
        joined = None
    if joined is not None and joined.count("\n") == len(numbers) - 1:
        return iter(((True, numbers, joined),))
    return ((batch, part, None) for batch, part in _segments(numbers))


def _plan(numbers: List, flags: int) -> list:
    """The segments of a chunk: ("batch", run, its text as UTF-8),
    ("single", number), and at the end the TypeError of a number that is
    no str, after the segments before it."""
    plan: list = []
    try:
        if native.look_up_batch is None:
            for number in numbers:
                _encode(number)
                plan.append(("single", number))
            return plan
        for batch, part, joined in _chunk_segments(numbers):
            if batch:
                if joined is None:
                    joined = "\n".join(part)
                plan.append(("batch", part, joined.encode("utf-8", "surrogatepass")))
            else:
                plan.append(("single", part))
    except TypeError as error:
        plan.append(error)
    return plan


def _call(plan: list, flags: int) -> list:
    """The batch calls of a plan; runs on the helper thread."""
    return [_call_batch(segment[2], len(segment[1]), flags | native.BATCH_JSON)
            if type(segment) is tuple and segment[0] == "batch" else None
            for segment in plan]


def _rests(plan: list, called: list, flags: int) -> Iterator[tuple]:
    """All fields but the number, for each number of a plan; numbers of
    equal details share one tuple."""
    for segment, pieces in zip(plan, called):
        if isinstance(segment, TypeError):
            raise segment
        if segment[0] == "batch":
            yield from map(_details_memo.__getitem__, _cut(pieces))
        else:
            yield _rest_of_details(_encode(segment[1]), flags)


def _results(plan: list, called: list, flags: int) -> Iterator[Result]:
    """The Result of each number of a plan."""
    for segment, pieces in zip(plan, called):
        if isinstance(segment, TypeError):
            raise segment
        if segment[0] == "batch":
            rests = map(_details_memo.__getitem__, _cut(pieces))
            yield from map(_new_tuple, repeat(Result), map(add, zip(segment[1]), rests))
        else:
            number = segment[1]
            yield _new_tuple(Result, (number,) + _rest_of_details(_encode(number), flags))


def answers(numbers: List, raw: bool = False, lang: str = "zh") -> List[str]:
    """The answer of each number of a list, in one batch call per chunk."""
    _data_set.require()
    flags = _flags(raw) | _language(lang)
    if native.look_up_batch is None:
        return [_one_answer(_encode(number), flags) for number in numbers]
    texts: List[str] = []
    for start in range(0, len(numbers), CHUNK):
        for batch, part, joined in _chunk_segments(numbers[start:start + CHUNK]):
            if batch:
                texts += map(_answer_memo.__getitem__, _batch_records(part, flags, joined))
            else:
                texts.append(_one_answer(_encode(part), flags))
    return texts


def _answer_function():
    """answer(), with what each call needs at hand in its closure: the
    prototype of the library function, its constants and this thread's
    buffer, which the call writes while the GIL is held."""
    call = native.get_answer
    room = native.ANSWER_BYTES
    raw_flag = native.RAW
    language = _language
    require = _data_set.require
    local = threading.local()
    new_buffer = ctypes.create_string_buffer

    def answer(number: str, raw: bool = False, lang: str = "zh") -> str:
        """The answer text for number: where it belongs, parts joined by the
        fullwidth comma, or ``''`` when there is no answer. With ``lang="en"``
        the same parts in English, joined by ``", "`` (``'Guangdong,
        Shenzhen'``); a part the data set has no English name for stays in
        Chinese.

        The number is cleaned up first, so written forms such as
        ``'+86 755 1234 5678'``, ``'0755-12345678'`` or
        ``'tel:+86-755-1234-5678'`` get the answer of their plain form; with
        ``raw=True`` it is looked up exactly as given.
        """
        try:
            data = number.encode() if type(number) is str else _encode(number)
        except UnicodeEncodeError:
            # Lone surrogates pass as they are: the library finds the text
            # not valid UTF-8 and gives no answer.
            data = number.encode("utf-8", "surrogatepass")
        flags = raw_flag if raw else 0
        if lang != "zh":
            flags |= language(lang)
        try:
            buffer = local.buffer
        except AttributeError:
            buffer = local.buffer = new_buffer(room)
        call(data, len(data), flags, buffer, room, None)
        text = buffer.value.decode()
        if not text:
            require()  # no answer: is it for want of a data set?
        return text

    return answer


answer = _answer_function()


def lookup(number: str, raw: bool = False, english: bool = False,
           time_zones: bool = False) -> Result:
    """Everything known about number, as a :class:`Result` (the fields of
    ``whereabouts --json``). Cleaned up first unless ``raw``. The English
    fields are filled with ``english=True``, ``time_zones`` with
    ``time_zones=True``; without, they are empty."""
    data = _encode(number)
    rest = _rest_of_details(data, _flags(raw) | _parts(english, time_zones))
    if rest[0] != native.ANSWERED:
        _data_set.require()  # no answer: is it for want of a data set?
    return _new_tuple(Result, (number,) + rest)


def lookup_many(numbers: Iterable[str], raw: bool = False, english: bool = False,
                time_zones: bool = False) -> Iterator[Result]:
    """A lazy iterator of the :class:`Result` of each number, in order; the
    English fields and ``time_zones`` filled as ``lookup`` fills them.

    Made for millions of numbers: it takes them in chunks and looks each
    chunk up in one call of the native library, which runs on a helper
    thread for the next chunk while this one's results are handed out; it
    holds at most two chunks. A number that is no str raises TypeError when
    its turn comes.
    """
    return _pipeline(numbers, _flags(raw) | _parts(english, time_zones), _results)


def rests_many(numbers: Iterable[str], raw: bool = False, english: bool = False,
               time_zones: bool = False) -> Iterator[tuple]:
    """lookup_many without the records: for each number the fields after
    the number, as a tuple shared by the numbers of equal details."""
    return _pipeline(numbers, _flags(raw) | _parts(english, time_zones), _rests)


def _pipeline(numbers: Iterable[str], flags: int, finish) -> Iterator:
    _data_set.require()
    numbers = iter(numbers)
    chunk, failure = _read(numbers)
    plan = _plan(chunk, flags)
    following, failure = _read(numbers) if plan and not failure else ([], failure)
    if not following:
        # One chunk or none: no helper thread.
        yield from finish(plan, _call(plan, flags), flags)
        if failure:
            raise failure
        return
    # This thread reads the iterable, encodes and builds the results; the
    # helper thread only calls the library, which runs without the GIL.
    with ThreadPoolExecutor(1, thread_name_prefix="whereabouts") as helper:
        pending = helper.submit(_call, plan, flags)
        while plan:
            following_plan = _plan(following, flags) if following else []
            called = pending.result()
            if following_plan:
                pending = helper.submit(_call, following_plan, flags)
            yield from finish(plan, called, flags)
            plan = following_plan
            following, failure = _read(numbers) if plan and not failure else ([], failure)
    if failure:
        raise failure


def _read(numbers: Iterator) -> tuple:
    """The next chunk of numbers, and what reading raised, if anything: the
    numbers read before it are looked up before it is raised."""
    chunk: list = []
    try:
        chunk.extend(islice(numbers, CHUNK))
    except Exception as error:  # raised by the caller's iterable
        return chunk, error
    return chunk, None
