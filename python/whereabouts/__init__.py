"""Where a telephone number belongs.

The province and city of a mobile number's block, the province and cities
of a landline area code, or the countries of an international calling code,
from the data set the package carries. All processes of a user share one
read-only copy of the tables.

>>> import whereabouts
>>> whereabouts.answer("+86 755 1234 5678")
'广东省，深圳市'
"""

from . import _library
from ._clean import clean
from ._data_set import NoDataSet
from ._lookup import answer, lookup, lookup_many
from ._result import Result

__all__ = ["NoDataSet", "Result", "answer", "clean", "has_data_set", "lookup", "lookup_many",
           "library_version"]
__version__ = "0.1.0"


def has_data_set() -> bool:
    """True when the native library opened a data set, so numbers can be
    answered; False means every lookup raises :class:`NoDataSet`."""
    return bool(_library.has_data_set())


def library_version() -> str:
    """The version of the native details library the package loaded."""
    return _library.version().decode("ascii")
