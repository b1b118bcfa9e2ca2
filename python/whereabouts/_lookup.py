"""Lookups through the details library: one call per number for single
lookups, one call per chunk of numbers for many."""

import ctypes
import json
import threading
from concurrent.futures import ThreadPoolExecutor
from itertools import islice, repeat
from operator import add
from typing import Iterable, Iterator, List, Optional, Sequence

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
    released, so threads must not share them."""

    def __init__(self) -> None:
        self.answer = ctypes.create_string_buffer(native.ANSWER_BYTES)
        self.details = native.Details()
        self.out = ctypes.create_string_buffer(OUT_BYTES)
        self.ends = (ctypes.c_size_t * CHUNK)()
        self.consumed = ctypes.c_size_t()


def _buffers() -> _Buffers:
    try:
        return _local.buffers
    except AttributeError:
        _local.buffers = _Buffers()
        return _local.buffers


def _flags(raw: bool) -> int:
    return native.RAW if raw else 0


def _encode(number: str) -> bytes:
    if not isinstance(number, str):
        raise TypeError(f"a number must be a str, not {type(number).__name__}")
    # Lone surrogates pass as they are: the library finds the text not
    # valid UTF-8 and gives no answer.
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
    return (
        details.result,
        details.answer.decode("utf-8"),
        native.KIND_NAMES[details.kind] if 0 <= details.kind < 4 else "none",
        details.province.decode("utf-8"),
        tuple(details.cities[i].value.decode("utf-8") for i in range(details.city_count)),
        tuple(details.countries[i].value.decode("utf-8") for i in range(details.country_count)),
        details.carrier.decode("utf-8"),
        details.card_type.decode("utf-8"),
    )


def _one_answer(data: bytes, flags: int) -> str:
    buffer = _buffers().answer
    native.get_answer(data, len(data), flags, buffer, native.ANSWER_BYTES, None)
    return buffer.value.decode("utf-8")


def _batch_records(numbers: Sequence[str], flags: int, joined: Optional[str] = None) -> List[bytes]:
    """The records of the batch call for numbers, which are str and hold no
    LF, in their order (joined: the numbers joined by LF, when at hand)."""
    if joined is None:
        joined = "\n".join(numbers)
    data = joined.encode("utf-8", "surrogatepass")
    buffers = _buffers()
    # The address of the bytes' own buffer, so that later calls can start
    # within it without a copy; data stays referenced until the end.
    base = ctypes.cast(ctypes.c_char_p(data), ctypes.c_void_p).value
    json_lines = flags & native.BATCH_JSON
    position = 0
    left = len(numbers)
    records: List[bytes] = []
    while left:
        done = native.look_up_batch(base + position, len(data) - position, left, flags,
                                    buffers.out, OUT_BYTES, buffers.ends,
                                    ctypes.byref(buffers.consumed))
        if done == 0:
            raise RuntimeError("the details library took no number of a batch")
        blob = ctypes.string_at(buffers.out, buffers.ends[done - 1])
        if json_lines:
            # JSON records end with LF and hold none.
            records += blob.split(b"\n")
            records.pop()
        else:
            ends = buffers.ends[:done]
            starts = [0]
            starts += ends[:-1]
            records += map(blob.__getitem__, map(slice, starts, ends))
        position += buffers.consumed.value
        left -= done
    return records


def _segments(numbers: List) -> Iterator[tuple]:
    """Splits numbers into runs the batch call takes (str without LF) and
    single numbers that need a call of their own: (True, run) or
    (False, number). Raises TypeError at the first number that is no str,
    after the segments before it."""
    run_start = 0
    for index, number in enumerate(numbers):
        if isinstance(number, str) and "\n" not in number:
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
    is at hand. The common case, every number a str without LF, costs one
    join."""
    try:
        joined = "\n".join(numbers)
    except TypeError:
        joined = None
    if joined is not None and joined.count("\n") == len(numbers) - 1:
        return iter(((True, numbers, joined),))
    return ((batch, part, None) for batch, part in _segments(numbers))


def _prepare(numbers: List, flags: int) -> list:
    """The library's work for a chunk: segments (numbers, their records or
    rests, whether records), and at the end the TypeError of a number that
    is no str, after the segments before it."""
    prepared: list = []
    try:
        if native.look_up_batch is None:
            for number in numbers:
                prepared.append(([number], [_rest_of_details(_encode(number), flags)], False))
            return prepared
        for batch, part, joined in _chunk_segments(numbers):
            if batch:
                records = _batch_records(part, flags | native.BATCH_JSON, joined)
                prepared.append((part, records, True))
            else:
                prepared.append(([part], [_rest_of_details(_encode(part), flags)], False))
    except TypeError as error:
        prepared.append(error)
    return prepared


def _results(prepared: list) -> Iterator[Result]:
    for segment in prepared:
        if isinstance(segment, TypeError):
            raise segment
        part, records, batch = segment
        rests = map(_details_memo.__getitem__, records) if batch else records
        yield from map(_new_tuple, repeat(Result), map(add, zip(part), rests))


def answers(numbers: List, raw: bool = False) -> List[str]:
    """The answer of each number of a list, in one batch call per chunk."""
    flags = _flags(raw)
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


def answer(number: str, raw: bool = False) -> str:
    """The answer text for number: where it belongs, parts joined by the
    fullwidth comma, or ``''`` when there is no answer.

    The number is cleaned up first, so written forms such as
    ``'+86 755 1234 5678'``, ``'0755-12345678'`` or
    ``'tel:+86-755-1234-5678'`` get the answer of their plain form; with
    ``raw=True`` it is looked up exactly as given.
    """
    return _one_answer(_encode(number), _flags(raw))


def lookup(number: str, raw: bool = False) -> Result:
    """Everything known about number, as a :class:`Result` (the fields of
    ``whereabouts --json``). Cleaned up first unless ``raw``."""
    data = _encode(number)
    return _new_tuple(Result, (number,) + _rest_of_details(data, _flags(raw)))


def lookup_many(numbers: Iterable[str], raw: bool = False) -> Iterator[Result]:
    """A lazy iterator of the :class:`Result` of each number, in order.

    Made for millions of numbers: it takes them in chunks and looks each
    chunk up in one call of the native library, which runs on a helper
    thread for the next chunk while this one's results are handed out; it
    holds at most two chunks. A number that is no str raises TypeError when
    its turn comes.
    """
    flags = _flags(raw)
    numbers = iter(numbers)
    chunk = list(islice(numbers, CHUNK))
    following = list(islice(numbers, CHUNK)) if chunk else []
    if not following:
        # One chunk or none: no helper thread.
        yield from _results(_prepare(chunk, flags))
        return
    # The iterable is read on this thread only; the helper gets lists.
    with ThreadPoolExecutor(1, thread_name_prefix="whereabouts") as helper:
        pending = helper.submit(_prepare, chunk, flags)
        while following:
            ready = pending.result()
            pending = helper.submit(_prepare, following, flags)
            yield from _results(ready)
            following = list(islice(numbers, CHUNK))
        yield from _results(pending.result())
