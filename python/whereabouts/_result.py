"""The record of one number's lookup."""

from typing import NamedTuple, Optional, Tuple


class Result(NamedTuple):
    """What is known about one number: the fields of ``whereabouts --json``.

    An immutable record (a named tuple). Texts the number has no part for
    are empty: ``province`` and ``cities`` belong to mobile and landline
    numbers (a mobile number has one city), ``countries`` to international
    ones, ``carrier`` and ``card_type`` to mobile numbers whose block names
    them. The fields ending in ``_en`` hold the same parts in English, each
    ``''`` where the data set has no English name for it; ``answer_en`` is
    the English answer, with the Chinese name standing for such a part.
    """

    number: str
    """The number as given."""
    result: int
    """0 when answered, 2 when not (the result of ``GetWhereabouts``)."""
    answer: str
    """The answer text, ``''`` when there is none."""
    kind: str
    """``'mobile'``, ``'landline'`` or ``'international'`` for a number
    with an answer; for one without: ``'toll_free'``, ``'shared_cost'``,
    ``'premium_rate'``, ``'short'``, ``'emergency'`` or ``'none'``."""
    province: str
    cities: Tuple[str, ...]
    countries: Tuple[str, ...]
    carrier: str
    card_type: str
    cost: str = ""
    """What calling a short or emergency number costs: ``'toll_free'``,
    ``'standard_rate'``, ``'premium_rate'``, or ``''`` when not known."""
    answer_en: str = ""
    province_en: str = ""
    cities_en: Tuple[str, ...] = ()
    countries_en: Tuple[str, ...] = ()
    carrier_en: str = ""
    time_zones: Tuple[str, ...] = ()
    """The IANA time zones of the number (``('Asia/Shanghai',)``)."""
    complete: Optional[bool] = None
    """Whether a mobile or landline number has all its digits (11 for a
    mobile number; the area code and 8 digits after 010 and 02x, 7 or 8
    after a code of four digits such as 0755); ``None`` for the other
    kinds and numbers without an answer, which are not judged. The answer
    does not depend on it."""
