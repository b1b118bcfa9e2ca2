"""Whether the native library has a data set to answer from, and the error
when it has none: without one every answer would be empty, which reads as
numbers without a place."""

import ctypes

from . import _library as native


class NoDataSet(RuntimeError):
    """The native library opened no data set, so it can answer no number.

    The message names the base and update folders it tried and where each
    came from (beside the interpreter, installed with the package, the
    environment variables ``WHEREABOUTS_DATA_DIR`` and
    ``WHEREABOUTS_UPDATE_DIR``, the default); ``whereabouts --data-status``
    tells why they gave no data set.
    """


# The library opens its data set once, when it is loaded: once found, it
# stays for the life of the process.
_found = False


def require() -> None:
    """Raises :class:`NoDataSet` unless the library has a data set."""
    global _found
    if _found:
        return
    if native.has_data_set():
        _found = True
        return
    raise NoDataSet(message())


def message() -> str:
    """The library's message for a missing data set ('' when it has one)."""
    text = ctypes.create_string_buffer(native.MESSAGE_BYTES)
    native.no_data_set_message(text, native.MESSAGE_BYTES, None)
    return text.value.decode("utf-8", "replace")
