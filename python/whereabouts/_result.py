"""The record of one number's lookup."""

from typing import NamedTuple, Optional, Tuple


class Result(NamedTuple):
    """What is known about one number: the fields of ``whereabouts --json``.

    An immutable record (a named tuple). Texts the number has no part for
    are empty: ``province`` and ``cities`` belong to mobile and landline
    numbers (a mobile number has one city), ``countries`` to international
    ones, ``carrier`` and ``card_type`` to mobile numbers whose block names
    them.
    """

    number: str
    """The number as given."""
    result: int
    """0 when answered, 2 when not (the result of ``GetWhereabouts``)."""
    answer: str
    """The answer text, ``''`` when there is none."""
    kind: str
    """``'mobile'``, ``'landline'``, ``'international'`` or ``'none'``."""
    province: str
    cities: Tuple[str, ...]
    countries: Tuple[str, ...]
    carrier: str
    card_type: str
    complete: Optional[bool]
    """Whether a mobile or landline number has all its digits (11 for a
    mobile number; the area code and 8 digits after 010 and 02x, 7 or 8
    after a code of four digits such as 0755); ``None`` for international
    numbers and numbers without an answer, which are not judged. The
    answer does not depend on it."""
