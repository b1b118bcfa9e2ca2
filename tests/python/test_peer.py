"""English names, time zones and kinds of number against the peer: Debian's
python3-phonenumbers, libphonenumber 8.12.57 as it says it."""

import random

import pytest

phonenumbers = pytest.importorskip("phonenumbers")
from phonenumbers import (PhoneNumberType, carrier, geocoder,  # noqa: E402
                          shortnumberinfo, timezone)

import whereabouts  # noqa: E402

CHINA = 86


def _national(digits):
    return phonenumbers.PhoneNumber(country_code=CHINA, national_number=int(digits))


# Numbers of this country: the peer writes "City, Province" (cities of a
# shared area code joined by "/"), ours "Province, City" in the order of the
# Chinese answer.
PLACES = [
    ("13812345678", "Lianyungang, Jiangsu"),
    ("13000010000", "Changzhou, Jiangsu"),
    ("18912345678", None),
    ("15012345678", None),
    ("17712345678", None),
    ("14712345678", None),
    ("01012345678", "Beijing"),
    ("02423456789", "Shenyang/Tieling/Fushun, Liaoning"),
    ("075512345678", "Shenzhen, Guangdong"),
    ("09912345678", "Urumchi, Xinjiang"),
    ("085112345678", None),
    ("087112345678", None),
]


@pytest.mark.parametrize("number,peer_says", PLACES)
def test_english_places_are_the_peers(number, peer_says):
    parsed = phonenumbers.parse(number, "CN")
    description = geocoder.description_for_number(parsed, "en")
    if peer_says is not None:
        assert description == peer_says
    result = whereabouts.lookup(number, english=True, time_zones=True)
    assert result.result == 0
    city_part, _, province = description.rpartition(", ")
    cities = city_part.split("/") if city_part else [province]
    assert list(result.cities_en) == cities
    assert result.province_en == province
    expected = province if cities == [province] else ", ".join([province] + cities)
    assert result.answer_en == expected
    assert whereabouts.answer(number, lang="en") == expected
    if result.kind == "mobile":
        assert result.carrier_en == carrier.name_for_number(parsed, "en")


# From China, the peer describes a foreign number by its country; ours names
# every country of the calling code, the peer's among them.
COUNTRIES = [
    ("+12125551234", "United States"),
    ("+442079460000", "United Kingdom"),
    ("+33123456789", "France"),
    ("+81312345678", "Japan"),
    ("+4930123456", "Germany"),
    ("+6563123456", "Singapore"),
    ("+61212345678", "Australia"),
    ("+74951234567", "Russia"),
    ("+551133334444", "Brazil"),
    ("+27111234567", "South Africa"),
]


@pytest.mark.parametrize("number,country", COUNTRIES)
def test_english_countries_are_the_peers(number, country):
    assert geocoder.description_for_number(phonenumbers.parse(number), "en", region="CN") == country
    result = whereabouts.lookup(number, english=True, time_zones=True)
    assert country in result.countries_en
    assert whereabouts.answer(number, lang="en") == ", ".join(result.countries_en)


def test_names_the_peer_writes_otherwise():
    # ICU's English name, which the data set takes, against the peer's own.
    assert geocoder.description_for_number(phonenumbers.parse("+85221234567"), "en", region="CN") == "Hong Kong"
    assert whereabouts.lookup("+85221234567", english=True).countries_en == ("Hong Kong SAR China",)


TIME_ZONES = [
    "+8613812345678", "+862423456789", "+864008108888", "+8675512345678",
    "+12125551234", "+13105551234", "+16135551234", "+18085551234",
    "+442079460000", "+33123456789", "+81312345678", "+61212345678", "+61892345678",
    "+74951234567", "+73832123456", "+551133334444", "+27111234567", "+85221234567",
]


@pytest.mark.parametrize("number", TIME_ZONES)
def test_time_zones_are_the_peers(number):
    parsed = phonenumbers.parse(number)
    assert whereabouts.lookup(number, time_zones=True).time_zones == timezone.time_zones_for_number(parsed)


KINDS = [
    # number, kind, cost, the peer's number type (or None: a short number)
    ("4008108888", "shared_cost", "", PhoneNumberType.SHARED_COST),
    ("8008108888", "toll_free", "", PhoneNumberType.TOLL_FREE),
    ("16812345", "premium_rate", "", PhoneNumberType.PREMIUM_RATE),
    ("95588", "short", "standard_rate", None),
    ("10086", "short", "standard_rate", None),
    ("112", "short", "standard_rate", None),
    ("110", "emergency", "toll_free", None),
    ("119", "emergency", "toll_free", None),
    ("120", "emergency", "toll_free", None),
    # Not in the data as emergency numbers, nor valid short ones.
    ("122", "none", "", PhoneNumberType.UNKNOWN),
    ("12345", "none", "", PhoneNumberType.UNKNOWN),
    ("13812345678", "mobile", "", PhoneNumberType.MOBILE),
    ("02423456789", "landline", "", PhoneNumberType.FIXED_LINE),
]


@pytest.mark.parametrize("number,kind,cost,peer_type", KINDS)
def test_kinds_are_the_peers(number, kind, cost, peer_type):
    result = whereabouts.lookup(number, english=True, time_zones=True)
    assert (result.kind, result.cost) == (kind, cost)
    parsed = phonenumbers.parse(number, "CN")
    if peer_type is not None:
        assert phonenumbers.number_type(parsed) == peer_type
    else:
        assert shortnumberinfo.is_valid_short_number_for_region(parsed, "CN")
        assert shortnumberinfo.is_emergency_number(number, "CN") == (kind == "emergency")
        costs = {"toll_free": shortnumberinfo.ShortNumberCost.TOLL_FREE,
                 "standard_rate": shortnumberinfo.ShortNumberCost.STANDARD_RATE}
        assert shortnumberinfo.expected_cost_for_region(parsed, "CN") == costs[cost]


def _peer_kind(digits):
    """The kind the peer gives a national number without a place."""
    if shortnumberinfo.is_emergency_number(digits, "CN"):
        return "emergency"
    parsed = _national(digits)
    if shortnumberinfo.is_valid_short_number_for_region(parsed, "CN"):
        return "short"
    return {PhoneNumberType.TOLL_FREE: "toll_free", PhoneNumberType.SHARED_COST: "shared_cost",
            PhoneNumberType.PREMIUM_RATE: "premium_rate"}.get(phonenumbers.number_type(parsed), "none")


def test_kinds_of_many_numbers_are_the_peers():
    # Numbers near every kind the data has, of every length around them.
    rng = random.Random(25)
    heads = ["400", "800", "950", "95", "100", "1", "11", "12", "16", "160", "168", "10800", "21800",
             "2096", "7559", "57196", "9", "2", "3", "5"]
    numbers = set()
    for _ in range(6000):
        head = rng.choice(heads)
        length = rng.randint(max(3, len(head)), 12)
        numbers.add(head + "".join(rng.choice("0123456789") for _ in range(length - len(head))))
    compared = 0
    for number, result in zip(sorted(numbers), whereabouts.lookup_many(sorted(numbers))):
        if result.result == 0:
            continue  # a number with a place keeps its kind
        assert result.kind == _peer_kind(number), number
        compared += 1
    assert compared > 3000
