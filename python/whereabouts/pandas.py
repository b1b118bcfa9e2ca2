"""Enrichment of pandas data frames (needs pandas; ``import whereabouts``
does not).

>>> import pandas, whereabouts.pandas
>>> calls = pandas.DataFrame({"number": ["13812345678", None]})
>>> whereabouts.pandas.enrich(calls, "number")["answer"].tolist()
['江苏省，连云港市', '']
"""

import os
from numbers import Integral
from operator import itemgetter
from typing import IO, Any, List, Set, Tuple, Union

import pandas

from . import _lookup
from ._progress import Progress
from ._result import Result

DETAIL_COLUMNS = ("kind", "province", "cities", "countries", "carrier", "card_type", "cost", "complete")
_NONE = Result("", 2, "", "none", "", (), (), "", "")
_LISTS = ("cities", "countries", "time_zones")
# The field each name column takes in English.
_ENGLISH = {"province": "province_en", "cities": "cities_en", "countries": "countries_en",
            "carrier": "carrier_en"}


def _numbers(values: List[Any]) -> Tuple[List[Any], Set[int]]:
    """The texts to look up and the positions of missing values (None,
    NaN, NA, NaT): str as they are, integers as their digits."""
    if set(map(type, values)) <= {str}:
        return values, set()
    texts = []
    missing = set()
    for position, value in enumerate(values):
        if isinstance(value, str):
            texts.append(value)
        elif isinstance(value, Integral) and not isinstance(value, bool):
            texts.append(str(int(value)))
        elif value is None or pandas.isna(value):
            missing.add(position)
        else:
            raise TypeError(f"a number must be a str, an integer or missing, not "
                            f"{type(value).__name__} ({value!r})")
    return texts, missing


def _with_missing(found: List[Any], missing: Set[int], empty: Any) -> List[Any]:
    """found, one per number looked up, with empty at the missing positions."""
    if not missing:
        return found
    values = iter(found)
    return [empty if i in missing else next(values) for i in range(len(found) + len(missing))]


def _in_english(chinese: Any, english: Any) -> Any:
    """An English name, or the Chinese one where the data set has none;
    lists name for name."""
    if isinstance(chinese, tuple):
        return tuple(e or c for c, e in zip(chinese, english))
    return english or chinese


def enrich(frame: pandas.DataFrame, column: str, details: bool = False,
           raw: bool = False, lang: str = "zh", time_zones: bool = False) -> pandas.DataFrame:
    """A copy of frame with the column ``answer`` for the numbers in column.

    With ``details``, also the columns ``kind``, ``province``, ``cities``,
    ``countries``, ``carrier``, ``card_type``, ``cost`` (``cities`` and
    ``countries`` hold Python lists) and ``complete`` (True, False, or None
    where a number is not judged); with ``time_zones`` the column
    ``time_zones`` (lists) too.
    With ``lang="en"`` the answer and the names are in English, as
    ``answer(number, lang="en")`` gives them: a name the data set has no
    English name for stays in Chinese. Numbers are cleaned up first unless
    ``raw``. A missing number (None, NaN) gets the empty answer and the
    kind ``none``. Read number columns as text (``dtype=str``): as integers
    they lose a leading 0 or +.

    Usable as it is with Dask: ``frame.map_partitions(enrich, "number")``.
    """
    english = _lookup._language(lang) != 0
    enriched = frame.copy()
    numbers, missing = _numbers(frame[column].tolist())

    def put(name: str, values: List[Any]) -> None:
        enriched[name] = pandas.Series(values, index=frame.index, dtype=object)

    if not details and not time_zones:
        put("answer", _with_missing(_lookup.answers(numbers, raw, lang), missing, ""))
        return enriched
    # The fields after the number, one tuple per distinct details: columns
    # are cut from them without a record per row.
    rests = _with_missing(list(_lookup.rests_many(numbers, raw, english, time_zones)), missing, _NONE[1:])
    field = {name: Result._fields.index(name) - 1 for name in Result._fields[1:]}
    if english:
        put("answer", [_in_english(rest[field["answer"]], rest[field["answer_en"]]) for rest in rests])
    else:
        put("answer", list(map(itemgetter(field["answer"]), rests)))
    for name in (DETAIL_COLUMNS if details else ()) + (("time_zones",) if time_zones else ()):
        if english and name in _ENGLISH:
            chinese, inEnglish = field[name], field[_ENGLISH[name]]
            values = [_in_english(rest[chinese], rest[inEnglish]) for rest in rests]
        else:
            values = list(map(itemgetter(field[name]), rests))
        # Every row its own list, so that changing one changes no other.
        put(name, list(map(list, values)) if name in _LISTS else values)
    return enriched


# How the detail columns are written as text: the lists joined as the
# command joins them, complete as the command's --details writes it.
_NAME_SEPARATOR = "\uff0c"
_COMPLETE_TEXT = {True: "true", False: "false", None: ""}


def _as_text(enriched: pandas.DataFrame) -> pandas.DataFrame:
    for name in ("cities", "countries"):
        enriched[name] = [_NAME_SEPARATOR.join(names) for names in enriched[name]]
    enriched["complete"] = [_COMPLETE_TEXT[value] for value in enriched["complete"]]
    return enriched


def enrich_csv(source: Union[str, os.PathLike, IO[str]], target: Union[str, os.PathLike, IO[str]],
               column: str, chunksize: int = 100_000, details: bool = False, raw: bool = False,
               progress: bool = True, sep: str = ",", lang: str = "zh") -> int:
    """Enriches a CSV file of any size into target, chunk by chunk, in
    bounded memory: each record with the columns of :func:`enrich` appended
    (with ``details``, ``cities`` and ``countries`` joined by ``，`` and
    ``complete`` as ``true``, ``false`` or empty, as the command writes
    them; the command has no ``cost`` column). Returns the number of
    records.

    Every field is read as text, as written (an empty field stays empty);
    quoted fields may hold the delimiter and line breaks. The first line
    names the columns; column is the name of the one with the numbers.
    source and target are paths or open text files. A target path is
    written whole or not at all: into a new file beside it, which takes its
    place at the end. With
    ``progress``, a terminal shows the records done and the rate (through
    tqdm where it is installed, else one line on stderr).
    """
    if chunksize < 1:
        raise ValueError("chunksize must be at least 1")
    reader = pandas.read_csv(source, sep=sep, dtype=str, keep_default_na=False, chunksize=chunksize)
    rows = 0
    with reader, _opened(target) as out, Progress(progress) as shown:
        header = True
        for chunk in reader:
            if column not in chunk.columns:
                raise KeyError(f"no column {column!r} in the source (its columns: {list(chunk.columns)})")
            enriched = enrich(chunk, column, details=details, raw=raw, lang=lang)
            if details:
                enriched = _as_text(enriched)
            enriched.to_csv(out, sep=sep, header=header, index=False)
            header = False
            rows += len(chunk)
            shown.add(len(chunk))
    return rows


class _opened:
    """target as an open text file. A path gets a new file beside it, which
    replaces it when all went well and is removed otherwise."""

    def __init__(self, target) -> None:
        self._target = target
        self._file = None
        self._temporary = None

    def __enter__(self):
        if hasattr(self._target, "write"):
            return self._target
        import secrets
        folder, name = os.path.split(os.path.abspath(self._target))
        # Made new, with the modes the umask leaves, as the target would be.
        self._temporary = os.path.join(folder, f".{name}.{secrets.token_hex(8)}.tmp")
        handle = os.open(self._temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666)
        self._file = open(handle, "w", newline="", encoding="utf-8")
        return self._file

    def __exit__(self, failed, *exc) -> None:
        if self._file is None:
            return
        try:
            self._file.close()
            if failed is None:
                os.replace(self._temporary, self._target)
                return
        except BaseException:
            os.unlink(self._temporary)
            raise
        os.unlink(self._temporary)
