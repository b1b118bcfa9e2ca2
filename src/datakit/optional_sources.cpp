/*
 * Turns the optional text sources (English names, time zones, number kinds) into tables, and turns
 * such tables back into text. Each compile function first resets its output, then reads line by
 * line, reporting a bad line and going on to the next, so one run shows many mistakes. They return
 * nothing: whether a source was good is known only from the errors in the diagnostics, and the
 * tables may be partly filled when there are some. The dump writes the same columns that the
 * compile functions read, and a separate check looks for English names that the text form can't
 * carry.
 */
#include "datakit/optional_sources.h"

#include <algorithm>
#include <map>
#include <set>

#include "datakit/utf_text.h"

namespace whereabouts::datakit {

namespace {

void Append(std::vector<std::uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

std::string Fields(const char* expected, std::size_t found) {
    return std::string("expected ") + expected + " fields, found " + std::to_string(found);
}

// Maps each name to its position. Empty entries are skipped, so an empty name is never found, and
// among equal names the first position stays because emplace doesn't overwrite.
template <typename List>
std::map<std::u16string, int> IndexOf(const List& names) {
    std::map<std::u16string, int> index;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty()) index.emplace(names[i], static_cast<int>(i));
    return index;
}

// A prefix field: 1 to 9 digits. leadingZero: whether it may begin with 0.
bool ParsePrefix(const std::string& field, bool leadingZero, const SourceFile& file, int line,
                 Diagnostics& diagnostics) {
    if (field.empty()) {
        diagnostics.Error(file.Name, line, "empty prefix");
        return false;
    }
    if (!AllDigits(field)) {
        diagnostics.Error(file.Name, line, "prefix " + Quoted(field) + " holds a non-digit");
        return false;
    }
    // Nine digits at most keep the value at or below 999,999,999, so the callers' std::stoul can't
    // throw and its result fits 32 bits.
    if (field.size() > 9) {
        diagnostics.Error(file.Name, line, "prefix " + Quoted(field) + " has more than nine digits");
        return false;
    }
    // Where only the numeric value is stored, 086 and 86 would become the same prefix, so a caller
    // that drops the digit count refuses the leading zero.
    if (!leadingZero && field[0] == '0') {
        diagnostics.Error(file.Name, line, "prefix " + Quoted(field) + " begins with 0");
        return false;
    }
    return true;
}

// Codes start at 1, which leaves 0 free to mean an unknown name.
int KindCode(const std::string& name) {
    for (int k = 1; k <= LastNumberKindCode; ++k)
        if (name == NumberKindName(k)) return k;
    return 0;
}

// Here 0 is a valid code, so an unknown name is -1 instead.
int CostCode(const std::string& name) {
    for (int c = 0; c <= LastNumberCostCode; ++c)
        if (name == NumberCostName(c)) return c;
    return -1;
}

// Restores the leading zeros that the numeric form loses: value 800 with 4 digits gives 0800. A
// value that already has enough digits is returned unpadded.
std::string Digits(std::uint32_t value, int digits) {
    std::string text = std::to_string(value);
    return std::string(digits > static_cast<int>(text.size()) ? digits - text.size() : 0, '0') + text;
}

}  // namespace

void CompileEnglish(const SourceFile& file, const NameTables& names, EnglishNameTables& english,
                    Diagnostics& diagnostics) {
    english = EnglishNameTables{};
    // The English tables get the same shape as the names, entry for entry, so one index serves
    // both. A name that no line translates keeps an empty English name.
    for (const ProvinceNames& p : names.Provinces) english.Provinces.push_back({u"", std::vector<std::u16string>(p.Cities.size())});
    english.Carriers.resize(names.Carriers.size());
    english.Countries.resize(names.Countries.size());

    std::map<std::u16string, int> provinces;
    for (std::size_t p = 0; p < names.Provinces.size(); ++p) provinces.emplace(names.Provinces[p].Name, static_cast<int>(p));
    std::map<std::u16string, int> carriers;
    for (std::size_t k = 0; k < names.Carriers.size(); ++k) carriers.emplace(names.Carriers[k].Name, static_cast<int>(k));
    const std::map<std::u16string, int> countries = IndexOf(names.Countries);

    // City lines don't name their province; they belong to the last province line, which makes the
    // order of lines in the file significant.
    int province = -1;  // of the last province line
    std::set<std::pair<std::string, std::u16string>> given;
    for (const SourceLine& line : SplitSourceLines(file, diagnostics)) {
        const auto& f = line.Fields;
        const std::string& kind = f[0];
        const bool city = kind == "city";
        if (kind != "province" && !city && kind != "carrier" && kind != "country") {
            diagnostics.Error(file.Name, line.Number, "unknown kind " + Quoted(kind));
            continue;
        }
        if (f.size() != 2 && f.size() != 3) {
            diagnostics.Error(file.Name, line.Number, Fields("2 or 3", f.size()));
            // Forgets the current province, so the cities below this broken line are reported
            // instead of being filed under the province before it.
            if (kind == "province") province = -1;
            continue;
        }
        std::u16string name, inEnglish;
        DecodeUtf8(f[1], name);
        // Checked before the name is looked up, so a bad English text is reported even when the
        // name itself is unknown. A line with two fields counts as having an empty English name.
        const bool ok = ParseName(f.size() == 3 ? f[2] : std::string(), "English", EnglishNameUnits, true, file,
                                  line.Number, diagnostics, inEnglish);
        std::u16string* slot = nullptr;
        std::u16string key = name;
        if (kind == "province") {
            auto found = provinces.find(name);
            // An unknown province also clears the current one, so its cities can't land in an
            // earlier province that has cities of the same name.
            province = found != provinces.end() ? found->second : -1;
            if (province < 0) {
                diagnostics.Error(file.Name, line.Number, "no province " + Quoted(f[1]) + " in the data set");
                continue;
            }
            slot = &english.Provinces[province].Name;
        } else if (city) {
            if (province < 0) {
                diagnostics.Error(file.Name, line.Number, "city before any province");
                continue;
            }
            const auto& cities = names.Provinces[province].Cities;
            auto found = std::find(cities.begin(), cities.end(), name);
            // A city slot may be empty in the tables, and an empty field would find it, so the
            // empty name is refused explicitly.
            if (name.empty() || found == cities.end()) {
                diagnostics.Error(file.Name, line.Number, "no city " + Quoted(f[1]) + " in province " +
                                                              Quoted(ToUtf8(names.Provinces[province].Name)));
                continue;
            }
            slot = &english.Provinces[province].Cities[found - cities.begin()];
            // The same city name may occur in several provinces, so the province is part of the
            // key. The tab can't be confused with text of a name, as it separates the fields of a
            // line.
            key = names.Provinces[province].Name + u"\t" + name;
        } else {
            const auto& index = kind == "carrier" ? carriers : countries;
            auto found = index.find(name);
            if (found == index.end()) {
                diagnostics.Error(file.Name, line.Number, "no " + kind + " " + Quoted(f[1]) + " in the data set");
                continue;
            }
            slot = kind == "carrier" ? &english.Carriers[found->second] : &english.Countries[found->second];
        }
        // Only names that were found get here, so unknown ones don't count as given. On a repeat
        // the slot keeps what it had. The kind is in the key because a carrier and a country may
        // share a name.
        if (!given.insert({kind, key}).second) {
            diagnostics.Error(file.Name, line.Number, "English name of " + kind + " " + Quoted(f[1]) + " given twice");
            continue;
        }
        // A rejected English text leaves the slot alone, though its name already counts as given.
        if (ok) *slot = inEnglish;
    }
}

void CompileTimeZones(const SourceFile& file, TimeZoneTables& zones, Diagnostics& diagnostics) {
    zones = TimeZoneTables{};
    // Ordered by numeric prefix, which later gives the records their order whatever the order of
    // the lines: 44 comes before 100.
    std::map<std::uint32_t, std::vector<std::u16string>> byPrefix;
    std::map<std::uint32_t, int> firstLine;
    std::set<std::u16string> names;
    std::size_t records = 0;
    for (const SourceLine& line : SplitSourceLines(file, diagnostics)) {
        const auto& f = line.Fields;
        if (f.size() < 2) {
            diagnostics.Error(file.Name, line.Number, Fields("2 or more", f.size()));
            continue;
        }
        if (!ParsePrefix(f[0], false, file, line.Number, diagnostics)) continue;
        const auto prefix = static_cast<std::uint32_t>(std::stoul(f[0]));
        // Entered before the zones are checked, so a prefix whose zones turn out to be bad is
        // still taken, and a second line for it is reported as a repeat.
        auto [at, inserted] = firstLine.emplace(prefix, line.Number);
        if (!inserted) {
            diagnostics.Error(file.Name, line.Number, "prefix " + f[0] + " given twice (also at " + file.Name + ":" +
                                                          std::to_string(at->second) + ")");
            continue;
        }
        std::vector<std::u16string> list;
        // One bad zone drops the whole line, but the loop goes on so that the line's other bad
        // zones are reported too.
        bool ok = true;
        for (std::size_t i = 1; i < f.size(); ++i) {
            std::u16string zone;
            DecodeUtf8(f[i], zone);
            if (!IsTimeZoneName(zone)) {
                diagnostics.Error(file.Name, line.Number,
                                  "time zone " + Quoted(f[i]) + " is not a zone name (1 to 32 ASCII letters, digits "
                                                                "and \"/_+-\")");
                ok = false;
            } else if (std::find(list.begin(), list.end(), zone) != list.end()) {
                diagnostics.Error(file.Name, line.Number, "time zone " + Quoted(f[i]) + " listed twice for prefix " + f[0]);
                ok = false;
            } else {
                list.push_back(zone);
            }
        }
        if (!ok) continue;
        // Only a warning: the full list is still stored, and the limit concerns how many zones an
        // answer names.
        if (list.size() > static_cast<std::size_t>(MaxShownTimeZones))
            diagnostics.Warning(file.Name, line.Number, "prefix " + f[0] + " has " + std::to_string(list.size()) +
                                                            " time zones; an answer names at most " +
                                                            std::to_string(MaxShownTimeZones));
        // Each pair of prefix and zone is one record, so a prefix with three zones counts three
        // times. The line that passes the limit is not stored, and reading stops there; the lines
        // before it are still compiled.
        records += list.size();
        if (records > static_cast<std::size_t>(MaxTimeZoneRecords)) {
            diagnostics.Error(file.Name, line.Number, "more than " + std::to_string(MaxTimeZoneRecords) + " time-zone records");
            break;
        }
        names.insert(list.begin(), list.end());
        byPrefix[prefix] = std::move(list);
    }
    if (names.size() > static_cast<std::size_t>(MaxTimeZoneNames)) {
        diagnostics.Error(file.Name, "more than " + std::to_string(MaxTimeZoneNames) + " time-zone names");
        // The tables were reset at the start and nothing has been put in them yet, so they stay
        // empty here.
        return;
    }
    // The set gives each zone once, in sorted order, and its position becomes its index. Lines "44
    // B" and "1 C A" give the names A, B, C and the records (1, 2), (1, 0), (44, 1).
    zones.Names.assign(names.begin(), names.end());
    std::map<std::u16string, std::uint16_t> index;
    for (std::size_t i = 0; i < zones.Names.size(); ++i) index[zones.Names[i]] = static_cast<std::uint16_t>(i);
    // All records of a prefix end up next to each other, with its zones in the order the line gave
    // them. DumpOptionalSources relies on this grouping.
    for (const auto& [prefix, list] : byPrefix)
        for (const auto& zone : list) zones.Codes.push_back({prefix, index[zone], 0});
}

void CompileNumberKinds(const SourceFile& file, std::vector<NumberKindRecord>& kinds, Diagnostics& diagnostics) {
    kinds.clear();
    std::map<std::uint64_t, int> firstLine;
    for (const SourceLine& line : SplitSourceLines(file, diagnostics)) {
        const auto& f = line.Fields;
        if (f.size() != 3 && f.size() != 4) {
            diagnostics.Error(file.Name, line.Number, Fields("3 or 4", f.size()));
            continue;
        }
        // A leading zero is allowed because the digit count is stored beside the value: 0800 is
        // kept as 800 with 4 digits, distinct from 800 with 3.
        if (!ParsePrefix(f[0], true, file, line.Number, diagnostics)) continue;
        const int prefixDigits = static_cast<int>(f[0].size());
        // The order of the tests matters: std::stoi runs only on one or two digits, so it can't
        // throw. The length is that of the whole number, so it can't be less than the prefix's own
        // digits.
        if (f[1].empty() || !AllDigits(f[1]) || f[1].size() > 2 || std::stoi(f[1]) < prefixDigits ||
            std::stoi(f[1]) > NumberKindMaxDigits) {
            diagnostics.Error(file.Name, line.Number, "length " + Quoted(f[1]) + " is not a count of digits from " +
                                                          std::to_string(prefixDigits) + " (the prefix's) to " +
                                                          std::to_string(NumberKindMaxDigits));
            continue;
        }
        const int kind = KindCode(f[2]);
        if (kind == 0) {
            diagnostics.Error(file.Name, line.Number, "unknown kind " + Quoted(f[2]) +
                                                          " (toll_free, shared_cost, premium_rate, short, emergency)");
            continue;
        }
        // Without a fourth field the cost is recorded as unknown, which is no error; a fourth
        // field that names no cost is one.
        const int cost = f.size() == 4 ? CostCode(f[3]) : UnknownCost;
        if (cost < 0) {
            diagnostics.Error(file.Name, line.Number,
                              "unknown cost " + Quoted(f[3]) + " (toll_free, standard_rate, premium_rate)");
            continue;
        }
        const NumberKindRecord record{static_cast<std::uint32_t>(std::stoul(f[0])), static_cast<std::uint8_t>(prefixDigits),
                                      static_cast<std::uint8_t>(std::stoi(f[1])), static_cast<std::uint8_t>(kind),
                                      static_cast<std::uint8_t>(cost)};
        // The same prefix may appear again with another number length, since the length is part of
        // what must be unique.
        const std::uint64_t key = NumberKindKey(record.NumberDigits, record.PrefixDigits, record.Prefix);
        auto [at, inserted] = firstLine.emplace(key, line.Number);
        if (!inserted) {
            diagnostics.Error(file.Name, line.Number, "prefix " + f[0] + " of length " + f[1] + " given twice (also at " +
                                                          file.Name + ":" + std::to_string(at->second) + ")");
            continue;
        }
        // Tested before the append, so the table never grows past the limit. Reading stops, and
        // the records gathered so far are still sorted below.
        if (kinds.size() >= static_cast<std::size_t>(MaxNumberKindRecords)) {
            diagnostics.Error(file.Name, line.Number, "more than " + std::to_string(MaxNumberKindRecords) + " records");
            break;
        }
        kinds.push_back(record);
    }
    // Sorts by the key that also detected repeats. No two records share a key, so the order
    // doesn't depend on the order of the lines.
    std::sort(kinds.begin(), kinds.end(), [](const NumberKindRecord& a, const NumberKindRecord& b) {
        return NumberKindKey(a.NumberDigits, a.PrefixDigits, a.Prefix) <
               NumberKindKey(b.NumberDigits, b.PrefixDigits, b.Prefix);
    });
}

// Expects tables whose parts agree: the English lists are indexed with the positions of the names,
// and each ZoneIndex must lie within the zone names. A file is added to the map only when its Has
// flag is set; one without records then holds just its header.
void DumpOptionalSources(const DataSetTables& tables, DataSetFiles& files) {
    const NameTables& names = tables.Names;
    if (tables.HasEnglish) {
        auto& out = files["english.tsv"];
        Append(out, "# English names, written by whereabouts-data dump (empty: none).\n# kind\tname\tEnglish name\n");
        const EnglishNameTables& english = tables.English;
        for (std::size_t p = 0; p < names.Provinces.size(); ++p) {
            Append(out, "province\t" + ToUtf8(names.Provinces[p].Name) + "\t" + ToUtf8(english.Provinces[p].Name) + "\n");
            // Empty city slots are left out, because CompileEnglish would refuse a city line
            // without a name.
            for (std::size_t c = 0; c < names.Provinces[p].Cities.size(); ++c)
                if (!names.Provinces[p].Cities[c].empty())
                    Append(out, "city\t" + ToUtf8(names.Provinces[p].Cities[c]) + "\t" +
                                    ToUtf8(english.Provinces[p].Cities[c]) + "\n");
        }
        for (std::size_t k = 0; k < names.Carriers.size(); ++k)
            Append(out, "carrier\t" + ToUtf8(names.Carriers[k].Name) + "\t" + ToUtf8(english.Carriers[k]) + "\n");
        for (std::size_t i = 0; i < names.Countries.size(); ++i)
            Append(out, "country\t" + ToUtf8(names.Countries[i]) + "\t" + ToUtf8(english.Countries[i]) + "\n");
    }
    if (tables.HasTimeZones) {
        auto& out = files["timezones.tsv"];
        Append(out, "# Time zones by number prefix, written by whereabouts-data dump.\n# prefix\ttime zones\n");
        const auto& codes = tables.TimeZones.Codes;
        // Each round writes one line for a run of records with equal prefix. The inner loop takes
        // at least the record at i, so i always advances. Records (1, 2), (1, 0), (44, 1) give two
        // lines, the first with two zones.
        for (std::size_t i = 0; i < codes.size();) {
            std::string line = std::to_string(codes[i].Prefix);
            std::size_t j = i;
            for (; j < codes.size() && codes[j].Prefix == codes[i].Prefix; ++j)
                line += "\t" + ToUtf8(tables.TimeZones.Names[codes[j].ZoneIndex]);
            Append(out, line + "\n");
            i = j;
        }
    }
    if (tables.HasNumberKinds) {
        auto& out = files["numberkinds.tsv"];
        Append(out, "# Kinds of numbers without a place, written by whereabouts-data dump.\n"
                    "# prefix\tlength\tkind\tcost\n");
        for (const NumberKindRecord& r : tables.NumberKinds) {
            // A cost without a name is written as no field at all, so the line has three fields
            // and reads back as an unknown cost.
            const std::string cost = NumberCostName(r.Cost);
            Append(out, Digits(r.Prefix, r.PrefixDigits) + "\t" + std::to_string(r.NumberDigits) + "\t" +
                            NumberKindName(r.Kind) + (cost.empty() ? "" : "\t" + cost) + "\n");
        }
    }
}

// Looks only at the English names, and only when the tables have them; the other optional tables
// add no errors here. Each name with a blank at either end is reported, not just the first.
bool OptionalSourcesCanExpress(const DataSetTables& tables, Diagnostics& report) {
    const std::size_t before = report.Errors.size();
    if (tables.HasEnglish) {
        auto blank = [](const std::u16string& name) {
            // Both the ASCII space and the ideographic space U+3000 count as blanks. The test for
            // an empty name must come first, as front() and back() need at least one character.
            auto isBlank = [](char16_t u) { return u == u' ' || u == u'\u3000'; };
            return !name.empty() && (isBlank(name.front()) || isBlank(name.back()));
        };
        auto check = [&](const char* file, const std::string& where, const std::u16string& name) {
            if (blank(name))
                report.Error(file, where + "English name " + Quoted(ToUtf8(name)) + ": begins or ends with a blank");
        };
        // Messages give the entry and city by position from 0, so a name can be traced to its
        // place in the binary file named with it.
        for (std::size_t p = 0; p < tables.English.Provinces.size(); ++p) {
            const std::string where = "entry " + std::to_string(p) + ": ";
            check("ProvinceAndCityEn.dat", where, tables.English.Provinces[p].Name);
            for (std::size_t c = 0; c < tables.English.Provinces[p].Cities.size(); ++c)
                check("ProvinceAndCityEn.dat", where + "city " + std::to_string(c) + ": ",
                      tables.English.Provinces[p].Cities[c]);
        }
        for (std::size_t k = 0; k < tables.English.Carriers.size(); ++k)
            check("CarrierNameEn.dat", "entry " + std::to_string(k) + ": ", tables.English.Carriers[k]);
        for (std::size_t i = 0; i < tables.English.Countries.size(); ++i)
            check("CountryNameEn.dat", "entry " + std::to_string(i) + ": ", tables.English.Countries[i]);
    }
    // Compares with the count on entry, so errors that the report already held don't turn the
    // answer to false.
    return report.Errors.size() == before;
}

}  // namespace whereabouts::datakit
