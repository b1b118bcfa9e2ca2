"""Speed of the Python package, beside python3-phonenumbers' geocoder on
the same numbers: answer() per number, lookup() per number, lookup_many()
and whereabouts.pandas.enrich() in numbers (rows) per second, one core.

usage: python_bench.py SOURCE_DIR [REPETITIONS]

Run with the interpreter of a venv that holds the package (bench/python
does). Prints tab-separated rows: figure, value, unit, notes, goal. The
fastest of REPETITIONS (default 3) runs counts."""

import collections
import subprocess
import sys
import time

import whereabouts

SOURCE = sys.argv[1]
REPETITIONS = int(sys.argv[2]) if len(sys.argv) > 2 else 3


def number_mix(count, written=False):
    completed = subprocess.run(
        [sys.executable, f"{SOURCE}/tests/command/make_number_mix.py", f"{SOURCE}/data",
         str(count), *(["--written"] if written else [])],
        check=True, capture_output=True, text=True, encoding="utf-8")
    return completed.stdout.split("\n")[:-1]


def fastest(work):
    best = float("inf")
    for _ in range(REPETITIONS):
        start = time.perf_counter()
        work()
        best = min(best, time.perf_counter() - start)
    return best


def row(figure, value, unit, notes="", goal=""):
    print(f"{figure}\t{value}\t{unit}\t{notes}\t{goal}", flush=True)


def drain(iterator):
    collections.deque(iterator, maxlen=0)


def main():
    numbers = number_mix(100_000)
    written = number_mix(100_000, written=True)
    many = number_mix(1_000_000)

    try:
        import phonenumbers
        from phonenumbers import geocoder
    except ImportError:
        phonenumbers = None
    if phonenumbers is not None:
        def geocode():
            for number in numbers:
                try:
                    parsed = phonenumbers.parse(number, "CN")
                except phonenumbers.NumberParseException:
                    continue
                geocoder.description_for_number(parsed, "zh")
        geocode()  # loads its metadata
        reference = fastest(geocode) / len(numbers) * 1e6
        row("phonenumbers geocoder, parse + description", f"{reference:.2f}", "µs/number",
            f"{len(numbers)} numbers of the mix")
    else:
        reference = None
        row("phonenumbers geocoder", "-", "", "python3-phonenumbers not installed")

    # The floor of answer(): a bare ctypes call of the library function it
    # calls, on its own prototype and buffer, with and without the encode
    # and decode of the number and the answer.
    import ctypes
    from whereabouts import _library
    bare = ctypes.PyDLL(_library._details._name, handle=_library._details._handle).WhereaboutsGetAnswer
    bare.restype = ctypes.c_int
    bare.argtypes = (ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint, ctypes.c_char_p, ctypes.c_size_t,
                     ctypes.POINTER(ctypes.c_size_t))
    room = ctypes.create_string_buffer(_library.ANSWER_BYTES)

    def bare_answers():
        for n in numbers:
            data = n.encode()
            bare(data, len(data), 0, room, _library.ANSWER_BYTES, None)
            room.value.decode()
    encoded = [n.encode() for n in numbers]

    def bare_calls():
        for data in encoded:
            bare(data, len(data), 0, room, _library.ANSWER_BYTES, None)
    floor = fastest(bare_answers) / len(numbers) * 1e6
    calls = fastest(bare_calls) / len(numbers) * 1e6
    row("bare ctypes call of WhereaboutsGetAnswer, encode and decode included", f"{floor:.2f}", "µs/number")
    row("bare ctypes call of WhereaboutsGetAnswer alone", f"{calls:.2f}", "µs/number")

    answer = whereabouts.answer

    def answers():
        # Timed as the bare call is: each answer made and dropped. Keeping
        # 100,000 answers in a list costs about 80 ns each, which the bare
        # call's loop does not pay.
        for n in numbers:
            answer(n)
    plain = fastest(answers) / len(numbers) * 1e6
    factor = f"{reference / plain:.1f}x faster than the geocoder; " if reference else ""
    row("answer(), cleaned", f"{plain:.2f}", "µs/number", f"{factor}{plain / floor:.2f}x the bare call",
        "<= 1.3x the bare call")
    cleaned = fastest(lambda: [answer(n) for n in written]) / len(written) * 1e6
    row("answer(), written forms", f"{cleaned:.2f}", "µs/number", "the mix --written")
    raw = fastest(lambda: [answer(n, True) for n in numbers]) / len(numbers) * 1e6
    row("answer(), raw", f"{raw:.2f}", "µs/number")
    lookup = whereabouts.lookup
    single = fastest(lambda: [lookup(n) for n in numbers]) / len(numbers) * 1e6
    row("lookup()", f"{single:.2f}", "µs/number")

    rate = len(many) / fastest(lambda: drain(whereabouts.lookup_many(many))) / 1e6
    row("lookup_many()", f"{rate:.2f}", "M numbers/s", f"{len(many)} numbers", ">= 1 M/s")
    rate = len(many) / fastest(lambda: drain(whereabouts.lookup_many(iter(many)))) / 1e6
    row("lookup_many(), from an iterator", f"{rate:.2f}", "M numbers/s")

    from whereabouts import _lookup

    def one_thread():
        # lookup_many's steps for each chunk in turn, without its helper thread.
        for start in range(0, len(many), _lookup.CHUNK):
            plan = _lookup._plan(many[start:start + _lookup.CHUNK], 0)
            drain(_lookup._results(plan, _lookup._call(plan, 0), 0))
    rate = len(many) / fastest(one_thread) / 1e6
    row("lookup_many()'s steps on one thread", f"{rate:.2f}", "M numbers/s",
        "what the helper thread adds to", ">= 2 M/s")

    try:
        import pandas
        import whereabouts.pandas as enrichment
    except ImportError:
        row("enrich", "-", "", "pandas not installed")
        return
    frame = pandas.DataFrame({"id": range(len(many)), "number": many})
    rate = len(many) / fastest(lambda: enrichment.enrich(frame, "number")) / 1e6
    row("pandas enrich()", f"{rate:.2f}", "M rows/s", f"{len(many)} rows", ">= 1 M/s")
    rate = len(many) / fastest(lambda: enrichment.enrich(frame, "number", details=True)) / 1e6
    row("pandas enrich(details=True)", f"{rate:.2f}", "M rows/s")


main()
