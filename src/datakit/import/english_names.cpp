/*
 * Pairs Chinese names with English ones in lists that keep the order of first mention. Mobile
 * blocks fill in province and city names at once, while area codes register their places and wait
 * in areas_ until Finish, which names cities that are still without English. Finish therefore has
 * to come after all the Add calls and SetCarriers, whose names it also checks for width. It
 * appends to areaDifferences_ without clearing it, so it is meant to run once per object.
 */
#include "datakit/import/english_names.h"

#include <algorithm>

namespace whereabouts::datakit::importer {

namespace {

// Yields at least one part: an empty text gives one empty string, and "A/B" gives "A" and "B". The
// separator must not be empty, since start would then stop advancing and the loop would not end.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + separator.size();
    }
}

// "City1/City2, Province" as its province and cities; a lone name is a
// province that is its own city.
void SplitDescription(const std::string& english, std::string& province, std::vector<std::string>& cities) {
    // The last comma divides, so "A, B, C" has the province "C" and the one city "A, B".
    const std::size_t comma = english.rfind(", ");
    if (comma == std::string::npos) {
        province = english;
        cities = {english};
    } else {
        province = english.substr(comma + 2);
        cities = Split(english.substr(0, comma), "/");
    }
}

// Finds the pair for a Chinese name or appends one with empty English. The reference points into
// the vector, so it holds only until the next name is appended to that list.
template <typename List>
auto& Entry(List& list, const std::string& chinese) {
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == chinese; });
    if (found != list.end()) return *found;
    list.push_back({chinese, ""});
    return list.back();
}

// The first English name given stays. An empty one changes nothing, the same one again is
// accepted, and a different one fails with both names in the message.
bool Pair(std::string& held, const std::string& english, const std::string& what, std::string& error) {
    if (english.empty() || held == english) return true;
    if (held.empty()) {
        held = english;
        return true;
    }
    error = what + " has two English names: \"" + held + "\" and \"" + english + "\"";
    return false;
}

// The limit counts UTF-16 units, not UTF-8 bytes: 32 units pass and 33 fail. An empty name fits.
bool Fits(const std::string& name, const std::string& what, std::string& error) {
    if (Utf16Units(name) <= EnglishNameUnits) return true;
    error = "English name \"" + name + "\" of " + what + " is longer than " + std::to_string(EnglishNameUnits) +
            " units";
    return false;
}

}  // namespace

// Looks the province up or appends it without English and without cities. Appending may move the
// vector's elements, so a reference from an earlier call must not be used after a new province is
// added.
EnglishNames::Province& EnglishNames::ProvinceOf(const std::string& chinese) {
    for (Province& p : provinces_)
        if (p.Chinese == chinese) return p;
    provinces_.push_back({chinese, "", {}});
    return provinces_.back();
}

std::string* EnglishNames::CityEnglish(const std::string& province, const std::string& city) {
    return &Entry(ProvinceOf(province).Cities, city).second;
}

bool EnglishNames::AddBlockPlace(const Place& place, const std::string& english, std::string& error) {
    Province& province = ProvinceOf(place.Province);
    // Registered before the empty description is let through, so that a city without English still
    // appears in the list and is counted by Missing. The place must have at least one city.
    Entry(province.Cities, place.Cities[0]);
    if (english.empty()) return true;
    std::string provinceEnglish;
    std::vector<std::string> cities;
    SplitDescription(english, provinceEnglish, cities);
    if (cities.size() != 1 || place.Cities.size() != 1) {
        error = "\"" + english + "\" does not name one city";
        return false;
    }
    // The province is paired first, and its name stays even if the city then fails. CityEnglish
    // adds nothing here, because both names were entered above.
    return Pair(province.English, provinceEnglish, "province " + place.Province, error) &&
           Pair(*CityEnglish(place.Province, place.Cities[0]), cities[0],
                "city " + place.Province + place.Cities[0], error);
}

void EnglishNames::AddAreaPlace(int code, const Place& place, const std::string& english) {
    Province& province = ProvinceOf(place.Province);
    // The cities are entered now, without English, so that the lookups in Finish find them and do
    // not grow the lists while references into them are held.
    for (const std::string& city : place.Cities) Entry(province.Cities, city);
    areas_.push_back({code, place, english});
}

// Regions that share one fitted Chinese name share one entry, so their English names must agree. A
// country without English is entered too, and a later call may still fill it.
bool EnglishNames::AddCountry(const std::string& chinese, const std::string& english, std::string& error) {
    return Pair(Entry(countries_, chinese).second, english, "country " + chinese, error);
}

// Replaces the earlier list. A used carrier that the map lacks gets an empty English name and
// counts as missing; map entries that are not in used are ignored.
void EnglishNames::SetCarriers(const std::vector<std::string>& used,
                               const std::map<std::string, std::string>& carriers) {
    carriers_.clear();
    for (const std::string& chinese : used) {
        auto found = carriers.find(chinese);
        carriers_.push_back({chinese, found != carriers.end() ? found->second : ""});
    }
}

bool EnglishNames::Finish(std::string& error) {
    // The province of an area code, and the cities that no block names and
    // whose English the code's description gives city for city: those named
    // by a block are matched by their English name, and what is left pairs
    // only when exactly one city is left on each side.
    for (const AreaPlace& area : areas_) {
        if (area.English.empty()) continue;
        std::string provinceEnglish;
        std::vector<std::string> cities;
        SplitDescription(area.English, provinceEnglish, cities);
        Province& province = ProvinceOf(area.Chinese.Province);
        if (!Pair(province.English, provinceEnglish, "province " + area.Chinese.Province, error)) return false;
        std::vector<std::string> leftChinese;
        std::vector<std::string> leftEnglish = cities;
        for (const std::string& city : area.Chinese.Cities) {
            const std::string& known = *CityEnglish(area.Chinese.Province, city);
            auto match = std::find(leftEnglish.begin(), leftEnglish.end(), known);
            // A city whose known name is absent from the description is dropped here, but the
            // unmatched English name stays in leftEnglish. With one such city and one unnamed city
            // against "Yuci/B", one Chinese name faces two English ones, and nothing is paired.
            if (!known.empty() && match != leftEnglish.end()) {
                leftEnglish.erase(match);
            } else if (known.empty()) {
                leftChinese.push_back(city);
            }
        }
        // The name is stored straight away, so area codes further down the list see this city as
        // known.
        if (leftChinese.size() == 1 && leftEnglish.size() == 1)
            *CityEnglish(area.Chinese.Province, leftChinese[0]) = leftEnglish[0];
    }
    // What each code answers in English, against what the geocoder says.
    for (const AreaPlace& area : areas_) {
        // The comparison has its own pass because a city may have got its name from an area code
        // later in the list. A code without a description has nothing to compare.
        if (area.English.empty()) continue;
        const Province& province = ProvinceOf(area.Chinese.Province);
        std::string cities;
        std::vector<std::string> seen;
        for (const std::string& city : area.Chinese.Cities) {
            // A city repeated in the Chinese place is answered once, and seen then also gives the
            // true number of cities for the municipality test below.
            if (std::find(seen.begin(), seen.end(), city) != seen.end()) continue;
            seen.push_back(city);
            if (!cities.empty()) cities += "/";
            const std::string& english = *CityEnglish(area.Chinese.Province, city);
            cities += english.empty() ? "?" : english;
        }
        // A municipality is its own city, and named once.
        const bool municipality = seen.size() == 1 && seen[0] == area.Chinese.Province;
        const std::string answered = municipality ? cities : cities + ", " + province.English;
        // A difference is recorded for the summary and does not make Finish fail. The text must
        // match exactly, so the same cities in another order count as different.
        if (answered != area.English)
            areaDifferences_.push_back("0" + std::to_string(area.Code) + "\t" + answered + "\t" + area.English);
    }
    // Widths are checked last, when the names taken from area codes are in place as well.
    for (const Province& p : provinces_) {
        if (!Fits(p.English, "province " + p.Chinese, error)) return false;
        for (const auto& [chinese, english] : p.Cities)
            if (!Fits(english, "city " + p.Chinese + chinese, error)) return false;
    }
    for (const auto& [chinese, english] : countries_)
        if (!Fits(english, "country " + chinese, error)) return false;
    for (const auto& [chinese, english] : carriers_)
        if (!Fits(english, "carrier " + chinese, error)) return false;
    return true;
}

int EnglishNames::Missing() const {
    int missing = 0;
    for (const Province& p : provinces_) {
        // Each empty() adds 0 or 1. A municipality is listed both as a province and as its own
        // city, so one without English counts twice.
        missing += p.English.empty();
        for (const auto& c : p.Cities) missing += c.second.empty();
    }
    for (const auto& c : countries_) missing += c.second.empty();
    for (const auto& c : carriers_) missing += c.second.empty();
    return missing;
}

}  // namespace whereabouts::datakit::importer
