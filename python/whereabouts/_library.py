"""Loads the native libraries the package carries and declares the
functions of the details library that the package calls."""

import ctypes
import os
from pathlib import Path

from . import _native

# Values of whereabouts_details.h.
ABI_VERSION = 3
ANSWERED = 0
NO_ANSWER = 2
RAW = 1
BATCH_JSON = 2
ENGLISH = 4
TIME_ZONES = 8
ANSWER_BYTES = 1560
NAME_BYTES = 120
ZONE_BYTES = 40
JSON_BYTES = 32768
MESSAGE_BYTES = 32768
MAX_NUMBER_BYTES = 1024
MAX_CITIES = 12
MAX_COUNTRIES = 13
MAX_TIME_ZONES = 48
KIND_NAMES = ("none", "mobile", "landline", "international", "toll_free", "shared_cost",
              "premium_rate", "short", "emergency")
COST_NAMES = ("", "toll_free", "standard_rate", "premium_rate")
COMPLETE_NOT_JUDGED = -1


class Details(ctypes.Structure):
    _fields_ = [
        ("result", ctypes.c_int32),
        ("kind", ctypes.c_int32),
        ("city_count", ctypes.c_int32),
        ("country_count", ctypes.c_int32),
        ("answer", ctypes.c_char * ANSWER_BYTES),
        ("province", ctypes.c_char * NAME_BYTES),
        ("cities", (ctypes.c_char * NAME_BYTES) * MAX_CITIES),
        ("countries", (ctypes.c_char * NAME_BYTES) * MAX_COUNTRIES),
        ("carrier", ctypes.c_char * NAME_BYTES),
        ("card_type", ctypes.c_char * NAME_BYTES),
        ("cost", ctypes.c_int32),
        ("time_zone_count", ctypes.c_int32),
        ("filled", ctypes.c_uint32),
        ("answer_en", ctypes.c_char * ANSWER_BYTES),
        ("province_en", ctypes.c_char * NAME_BYTES),
        ("cities_en", (ctypes.c_char * NAME_BYTES) * MAX_CITIES),
        ("countries_en", (ctypes.c_char * NAME_BYTES) * MAX_COUNTRIES),
        ("carrier_en", ctypes.c_char * NAME_BYTES),
        ("time_zones", (ctypes.c_char * ZONE_BYTES) * MAX_TIME_ZONES),
        ("complete", ctypes.c_int32),
    ]


assert ctypes.sizeof(Details) == 11672, "the layout of WhereaboutsDetails"


def _load():
    # By its full path: the library finds the data set from its own folder.
    # A bare name is a library of the system's (a system package of this
    # package), which the dynamic loader finds.
    folder = Path(_native.__file__).resolve().parent
    (details,) = _native.LIBRARIES
    return ctypes.CDLL(details if "/" not in details else os.fspath(folder / details))


_details = _load()
# The same library without releasing the GIL around a call: for the single
# lookups, whose call is shorter than a release and reacquire of the lock.
_details_gil = ctypes.PyDLL(_details._name, handle=_details._handle)

_size_p = ctypes.POINTER(ctypes.c_size_t)


def _declare(library, name, restype, *argtypes):
    function = getattr(library, name)
    function.restype = restype
    function.argtypes = argtypes
    return function


abi_version = _declare(_details, "WhereaboutsDetailsAbiVersion", ctypes.c_int)
if abi_version() != ABI_VERSION:
    raise ImportError(
        f"the details library speaks ABI {abi_version()}, this package {ABI_VERSION}")

version = _declare(_details, "WhereaboutsDetailsVersion", ctypes.c_char_p)
has_data_set = _declare(_details, "WhereaboutsDetailsHasDataSet", ctypes.c_int)
# Arguments: text, its size, written (may be None).
no_data_set_message = _declare(_details, "WhereaboutsNoDataSetMessage", ctypes.c_int,
                               ctypes.c_char_p, ctypes.c_size_t, _size_p)

# Arguments: number, its bytes, out, out size, written (may be None).
clean_number = _declare(_details_gil, "WhereaboutsCleanNumber", ctypes.c_int,
                        ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_size_t, _size_p)
# Arguments: number, its bytes, flags, out, out size, written (may be None).
get_answer = _declare(_details_gil, "WhereaboutsGetAnswer", ctypes.c_int,
                      ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint,
                      ctypes.c_char_p, ctypes.c_size_t, _size_p)
get_details = _declare(_details_gil, "WhereaboutsGetDetails", ctypes.c_int,
                       ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint,
                       ctypes.POINTER(Details))

try:
    # Arguments: text, its bytes, count, flags, out, out size, ends, consumed.
    look_up_batch = _declare(_details, "WhereaboutsLookUpBatch", ctypes.c_size_t,
                             ctypes.c_void_p, ctypes.c_size_t, ctypes.c_size_t,
                             ctypes.c_uint, ctypes.c_void_p, ctypes.c_size_t,
                             ctypes.c_void_p, _size_p)
except AttributeError:
    look_up_batch = None
