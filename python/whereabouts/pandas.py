"""Enrichment of pandas data frames (needs pandas; ``import whereabouts``
does not).

>>> import pandas, whereabouts.pandas
>>> calls = pandas.DataFrame({"number": ["13812345678", None]})
>>> whereabouts.pandas.enrich(calls, "number")["answer"].tolist()
['江苏省，连云港市', '']
"""

from numbers import Integral
from typing import Any, List

import pandas

from . import _lookup
from ._result import Result

DETAIL_COLUMNS = ("kind", "province", "cities", "countries", "carrier", "card_type")
_NONE = Result("", 2, "", "none", "", (), (), "", "")


def _numbers(values: List[Any]) -> List[Any]:
    """The texts to look up: str as they are, integers as their digits,
    missing values (None, NaN, NA, NaT) as None."""
    if all(type(value) is str for value in values):
        return values
    texts = []
    for value in values:
        if isinstance(value, str):
            texts.append(value)
        elif isinstance(value, Integral) and not isinstance(value, bool):
            texts.append(str(int(value)))
        elif value is None or pandas.isna(value):
            texts.append(None)
        else:
            raise TypeError(f"a number must be a str, an integer or missing, not "
                            f"{type(value).__name__} ({value!r})")
    return texts


def enrich(frame: pandas.DataFrame, column: str, details: bool = False,
           raw: bool = False) -> pandas.DataFrame:
    """A copy of frame with the column ``answer`` for the numbers in column.

    With ``details``, also the columns ``kind``, ``province``, ``cities``,
    ``countries``, ``carrier`` and ``card_type`` (``cities`` and
    ``countries`` hold Python lists). Numbers are cleaned up first unless
    ``raw``. A missing number (None, NaN) gets the empty answer and the
    kind ``none``. Read number columns as text (``dtype=str``): as integers
    they lose a leading 0 or +.

    Usable as it is with Dask: ``frame.map_partitions(enrich, "number")``.
    """
    enriched = frame.copy()
    numbers = _numbers(frame[column].tolist())
    missing = {i for i, number in enumerate(numbers) if number is None}
    if missing:
        looked_up = [number for number in numbers if number is not None]
    else:
        looked_up = numbers
    if not details:
        found = _lookup.answers(looked_up, raw)
        if missing:
            found = iter(found)
            found = ["" if i in missing else next(found) for i in range(len(numbers))]
        enriched["answer"] = pandas.Series(found, index=frame.index, dtype=object)
        return enriched
    results = list(_lookup.lookup_many(looked_up, raw))
    if missing:
        results = iter(results)
        results = [_NONE if i in missing else next(results) for i in range(len(numbers))]
    enriched["answer"] = pandas.Series([r.answer for r in results], index=frame.index,
                                       dtype=object)
    for name in DETAIL_COLUMNS:
        values = [getattr(r, name) for r in results]
        if name in ("cities", "countries"):
            values = [list(value) for value in values]
        enriched[name] = pandas.Series(values, index=frame.index, dtype=object)
    return enriched
