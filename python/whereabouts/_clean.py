"""The clean-up of written numbers, as the library does it before a lookup."""

import ctypes

from . import _library as native

BAD_NUMBER = 4  # WHEREABOUTS_DETAILS_BAD_NUMBER


def clean(number: str) -> str:
    """The cleaned-up form of number, the one a lookup takes: blanks,
    hyphens, dots and brackets (ASCII and fullwidth) removed, fullwidth
    digits and plus made ASCII, a ``tel:`` prefix and a trailing extension
    dropped, and a landline written after +86, 0086 or 86 given its trunk 0.

    >>> clean("+86 (0)755-1234 5678 ext. 12")
    '+86075512345678'

    Needs no data set. Raises TypeError for what is no str, and ValueError
    for text that is no number the library takes (a NUL inside, a lone
    surrogate, more than 1,024 bytes as UTF-8).
    """
    if not isinstance(number, str):
        raise TypeError(f"a number must be a str, not {type(number).__name__}")
    data = number.encode("utf-8", "surrogatepass")
    out = ctypes.create_string_buffer(len(data) + 2)
    if native.clean_number(data, len(data), out, len(out), None) == BAD_NUMBER:
        raise ValueError(f"not a number the library takes: {number[:40]!r}")
    return out.value.decode("utf-8")
