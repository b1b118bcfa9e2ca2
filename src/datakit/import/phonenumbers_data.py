"""What the importer takes from Debian's python3-phonenumbers, the one
package that carries libphonenumber's carrier names and time-zone prefix
map: run by import-phonenumber-data with Debian's /usr/bin/python3.

    phonenumbers_data.py carriers      Chinese carrier names and their
                                       English names, "zh<TAB>en" per line
    phonenumbers_data.py write OUT     writes OUT/timezones.tsv and
                                       OUT/numberkinds.tsv
    phonenumbers_data.py version       the package's version

Number kinds of this country's numbers without a place:

- the national number types toll free, shared cost and premium rate, from
  the metadata's patterns, written out as prefixes of numbers of a given
  length (every pattern is a finite set of digit strings);
- valid short numbers and emergency numbers with their cost, found by
  asking ShortNumberInfo about every digit string of the lengths short
  numbers have.

Every record written is checked against the peer's own answers before
anything is written; a disagreement stops the import (exit status 1).
"""

import itertools
import os
import random
import sys

import phonenumbers
from phonenumbers import PhoneMetadata, PhoneNumberType, shortnumberinfo
from phonenumbers.tzdata import TIMEZONE_DATA

try:
    import re._parser as sre_parse  # Python 3.11 and later
    import re._constants as sre_constants
except ImportError:  # pragma: no cover - older interpreters
    import sre_constants
    import sre_parse

REGION = "CN"
CALLING_CODE = 86
ALL_DIGITS = frozenset("0123456789")

# Kinds and costs as the data set names them.
NATIONAL_TYPES = (
    ("premium_rate", PhoneNumberType.PREMIUM_RATE, "premium_rate"),
    ("toll_free", PhoneNumberType.TOLL_FREE, "toll_free"),
    ("shared_cost", PhoneNumberType.SHARED_COST, "shared_cost"),
)
COSTS = {
    shortnumberinfo.ShortNumberCost.TOLL_FREE: "toll_free",
    shortnumberinfo.ShortNumberCost.STANDARD_RATE: "standard_rate",
    shortnumberinfo.ShortNumberCost.PREMIUM_RATE: "premium_rate",
    shortnumberinfo.ShortNumberCost.UNKNOWN_COST: "",
}


class ImportError_(Exception):
    pass


# ---- Patterns as sets of digit strings -------------------------------------

def _digit_set(items):
    digits = set()
    for op, av in items:
        if op == sre_constants.LITERAL:
            digits.add(chr(av))
        elif op == sre_constants.RANGE:
            digits.update(chr(c) for c in range(av[0], av[1] + 1))
        elif op == sre_constants.CATEGORY and av == sre_constants.CATEGORY_DIGIT:
            digits.update(ALL_DIGITS)
        else:
            raise ImportError_(f"pattern item {op} {av} is not a digit class")
    if not digits <= ALL_DIGITS:
        raise ImportError_(f"digit class {sorted(digits)} holds a non-digit")
    return frozenset(digits)


def _expand(parsed):
    """The paths of a parsed pattern: tuples of digit sets, one per digit."""
    paths = [()]
    for op, av in parsed:
        if op == sre_constants.LITERAL:
            options = [(_digit_set([(op, av)]),)]
        elif op == sre_constants.IN:
            options = [(_digit_set(av),)]
        elif op == sre_constants.SUBPATTERN:
            options = _expand(av[-1])
        elif op == sre_constants.BRANCH:
            options = [path for branch in av[1] for path in _expand(branch)]
        elif op in (sre_constants.MAX_REPEAT, sre_constants.MIN_REPEAT):
            low, high, sub = av
            if high > 20:
                raise ImportError_("an unbounded repeat cannot be expanded")
            inner = _expand(sub)
            options = []
            for count in range(low, high + 1):
                for parts in itertools.product(inner, repeat=count):
                    options.append(tuple(d for part in parts for d in part))
        else:
            raise ImportError_(f"pattern element {op} cannot be expanded")
        paths = [p + o for p in paths for o in options]
    return paths


def pattern_records(pattern, lengths):
    """(prefix, length) pairs that together hold exactly the national
    numbers of the pattern whose length is one of lengths."""
    records = set()
    for path in set(_expand(sre_parse.parse(pattern))):
        if len(path) not in lengths:
            continue
        last = max((i for i, d in enumerate(path) if d != ALL_DIGITS), default=0)
        for head in itertools.product(*(sorted(d) for d in path[:last + 1])):
            records.add(("".join(head), len(path)))
    return records


# ---- Records -----------------------------------------------------------------

def compress(records):
    """records: {(prefix, length): value}. Ten siblings of one value become
    their parent; a record that a shorter one of the same value covers goes."""
    records = dict(records)
    changed = True
    while changed:
        changed = False
        parents = {}
        for (prefix, length), value in records.items():
            if len(prefix) > 1:
                parents.setdefault((prefix[:-1], length, value), set()).add(prefix[-1])
        for (parent, length, value), last in parents.items():
            if len(last) == 10 and (parent, length) not in records:
                for d in last:
                    del records[(parent + d, length)]
                records[(parent, length)] = value
                changed = True
    for (prefix, length), value in list(records.items()):
        for cut in range(1, len(prefix)):
            if records.get((prefix[:cut], length)) == value:
                del records[(prefix, length)]
                break
    return records


def lookup(records, number):
    """The value of the longest prefix of number among records of its length."""
    for cut in range(len(number), 0, -1):
        value = records.get((number[:cut], len(number)))
        if value is not None:
            return value
    return None


def samples(prefix, length, rng):
    rest = length - len(prefix)
    if rest == 0:
        return [prefix]
    picks = {"0" * rest, "9" * rest, "5" * rest}
    picks.update("".join(rng.choice("0123456789") for _ in range(rest)) for _ in range(8))
    return [prefix + p for p in sorted(picks)]


def national_type_of(number):
    parsed = phonenumbers.PhoneNumber(country_code=CALLING_CODE, national_number=int(number))
    return phonenumbers.number_type(parsed)


def short_class(number):
    """(kind, cost) of a digit string as a short number of the country, or None."""
    parsed = phonenumbers.PhoneNumber(country_code=CALLING_CODE, national_number=int(number))
    if number.startswith("0"):
        parsed.italian_leading_zero = True
        parsed.number_of_leading_zeros = len(number) - len(number.lstrip("0")) or 1
    emergency = shortnumberinfo.is_emergency_number(number, REGION)
    valid = shortnumberinfo.is_valid_short_number_for_region(parsed, REGION)
    if not valid and not emergency:
        return None
    cost = COSTS[shortnumberinfo.expected_cost_for_region(parsed, REGION)]
    return ("emergency" if emergency else "short", cost)


def number_kinds():
    """{(prefix, length): (kind, cost)} for the country, checked against
    the peer."""
    rng = random.Random(86)
    metadata = PhoneMetadata.metadata_for_region(REGION)
    general = metadata.general_desc.possible_length
    kinds = {}
    for kind, number_type, field in NATIONAL_TYPES:
        desc = getattr(metadata, field)
        if desc is None or desc.national_number_pattern is None:
            continue
        lengths = set(desc.possible_length or general) & set(general)
        for record in pattern_records(desc.national_number_pattern, lengths):
            if record in kinds and kinds[record][0] != kind:
                raise ImportError_(f"{record[0]} ({record[1]} digits) is both {kinds[record][0]} and {kind}")
            kinds[record] = (kind, "")
    kinds = compress(kinds)
    expected = {kind: number_type for kind, number_type, _ in NATIONAL_TYPES}
    for (prefix, length), (kind, _) in sorted(kinds.items()):
        for number in samples(prefix, length, rng):
            if lookup(kinds, number) == (kind, "") and national_type_of(number) != expected[kind]:
                raise ImportError_(f"{number}: the data would say {kind}, "
                                   f"the metadata says type {national_type_of(number)}")

    short = PhoneMetadata.short_metadata_for_region(REGION)
    shorts = {}
    for length in short.general_desc.possible_length:
        for value in range(10 ** length):
            number = str(value).zfill(length)
            found = short_class(number)
            if found is not None:
                shorts[(number, length)] = found
    shorts = compress(shorts)
    for (prefix, length) in shorts:
        if any(k[1] == length for k in kinds):
            raise ImportError_(f"short numbers and number types share the length {length}")
    # Every string of the short lengths, once more, through the records.
    for length in short.general_desc.possible_length:
        for value in range(10 ** length):
            number = str(value).zfill(length)
            if lookup(shorts, number) != short_class(number):
                raise ImportError_(f"{number}: the records disagree with ShortNumberInfo")
    kinds.update(shorts)
    return kinds


# ---- Carriers ------------------------------------------------------------------

def carrier_names():
    """{Chinese name: English name} of the country's carriers."""
    from phonenumbers.carrierdata import CARRIER_DATA
    names = {}
    for prefix, by_language in CARRIER_DATA.items():
        if not prefix.startswith(str(CALLING_CODE)):
            continue
        chinese, english = by_language.get("zh"), by_language.get("en")
        if not chinese or not english:
            continue
        if names.setdefault(chinese, english) != english:
            raise ImportError_(f"carrier {chinese} has two English names: {names[chinese]} and {english}")
    return names


# ---- Files -----------------------------------------------------------------------

HEADER = """# Whereabouts default data set: {what}.
# Written by import-phonenumber-data from python3-phonenumbers {version}:
# {source} of libphonenumber, Apache License 2.0
# (see README.md in this folder). Not to be edited by hand: run the
# importer again.
#
# {columns}
"""


def package_version():
    import subprocess
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "python3-phonenumbers"],
                             capture_output=True, text=True, check=True).stdout.strip()
        return out or phonenumbers.__version__
    except (OSError, subprocess.CalledProcessError):
        return phonenumbers.__version__


def write_atomically(path, text):
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)
    os.replace(temporary, path)


def time_zones_text(version):
    lines = [HEADER.format(what="time zones by number prefix", version=version,
                           source="the time-zone prefix map", columns="prefix\ttime zones")]
    for prefix in sorted(TIMEZONE_DATA, key=lambda p: (len(p), p)):
        zones = TIMEZONE_DATA[prefix]
        if not prefix.isdigit() or prefix.startswith("0") or not zones:
            raise ImportError_(f"time-zone prefix {prefix!r} is not a calling-code prefix with zones")
        lines.append(prefix + "\t" + "\t".join(zones) + "\n")
    return "".join(lines)


def number_kinds_text(version, kinds):
    lines = [HEADER.format(what="kinds of numbers without a place", version=version,
                           source="the number types and short numbers of " + REGION,
                           columns="prefix\tlength\tkind\tcost")]
    for (prefix, length), (kind, cost) in sorted(kinds.items(), key=lambda r: (r[0][1], r[0][0])):
        lines.append(f"{prefix}\t{length}\t{kind}" + (f"\t{cost}" if cost else "") + "\n")
    return "".join(lines)


def main(argv):
    if len(argv) == 2 and argv[1] == "version":
        print(package_version())
        return 0
    if len(argv) == 2 and argv[1] == "carriers":
        for chinese, english in sorted(carrier_names().items()):
            print(f"{chinese}\t{english}")
        return 0
    if len(argv) == 3 and argv[1] == "write":
        version = package_version()
        zones = time_zones_text(version)
        kinds = number_kinds()
        write_atomically(os.path.join(argv[2], "timezones.tsv"), zones)
        write_atomically(os.path.join(argv[2], "numberkinds.tsv"), number_kinds_text(version, kinds))
        print(f"time zones: {len(TIMEZONE_DATA)} prefixes", file=sys.stderr)
        print(f"number kinds: {len(kinds)} records", file=sys.stderr)
        return 0
    print("usage: phonenumbers_data.py carriers | write OUT_DIR | version", file=sys.stderr)
    return 2


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except ImportError_ as error:
        print(f"phonenumbers_data.py: {error}", file=sys.stderr)
        sys.exit(1)
