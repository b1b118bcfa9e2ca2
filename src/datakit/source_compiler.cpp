/*
 * Reads the source files line by line, gives the names they use their indexes and fills the record
 * tables, reporting a broken rule and going on, so that one run tells many errors. CompileSource
 * runs the steps in a fixed order: declared names first, then mobile blocks, area codes and
 * calling codes, which share one NameIndexer over the same name tables, and last the optional
 * sources. Mobile blocks take two steps: ParseBlockLines checks each line by itself, and
 * PlaceBlocks turns names into indexes and finds clashes between lines. A line with an error gives
 * no record, so the tables are complete only when CompileSource returns true.
 */
#include "datakit/source_compiler.h"

#include <algorithm>
#include <initializer_list>

#include "datakit/optional_sources.h"
#include "datakit/utf_text.h"

namespace whereabouts::datakit {

namespace {

std::string Fields(const char* expected, std::size_t found) {
    return std::string("expected ") + expected + " fields, found " + std::to_string(found);
}

// Reports a message once per file, whatever line it comes from: a full table
// is told for each name that finds no room, not for every line using it.
class OnceReporter {
public:
    OnceReporter(const SourceFile& file, Diagnostics& diagnostics) : File(file), Out(diagnostics) {}
    void Error(int line, const std::string& message) {
        // The text alone is the key, without the line, so the line reported is the first one that
        // ran into the problem.
        if (Seen.insert(message).second) Out.Error(File.Name, line, message);
    }

private:
    // Both are held by reference and must outlive the reporter.
    const SourceFile& File;
    Diagnostics& Out;
    std::set<std::string> Seen;
};

}  // namespace

// The checks run from empty to digits to length to prefix, and the first that fails is the only
// one reported. Field 1300012 gives prefix 13 and key 12.
bool ParseBlock(const std::string& field, const char* label, const SourceFile& file, int line,
                Diagnostics& diagnostics, int& prefix, int& key) {
    std::string what = label;
    if (field.empty()) {
        diagnostics.Error(file.Name, line, "empty " + what);
        return false;
    }
    if (!AllDigits(field)) {
        diagnostics.Error(file.Name, line, what + " " + Quoted(field) + " holds a non-digit");
        return false;
    }
    if (field.size() != 7) {
        diagnostics.Error(file.Name, line, what + " " + Quoted(field) + " is not seven digits");
        return false;
    }
    // The checks above leave exactly seven digits, so stoi can neither throw nor overflow here.
    prefix = std::stoi(field.substr(0, 2));
    key = std::stoi(field.substr(2));
    // This check comes after prefix and key are set, so on this failure they hold values although
    // the result is false.
    if (!IsReachablePrefix(prefix)) {
        diagnostics.Error(file.Name, line,
                          "prefix " + field.substr(0, 2) + " of block " + field + " can never be answered: " +
                              UnreachablePrefixReason);
        return false;
    }
    return true;
}

namespace {

// The reverse of ParseBlock: prefix 13 and key 12 give 1300012. The key may have at most five
// digits, as the unsigned 5 - digits.size() would wrap around for a longer one.
std::string BlockText(int prefix, int key) {
    std::string digits = std::to_string(key);
    return std::to_string(prefix) + std::string(5 - digits.size(), '0') + digits;
}

}  // namespace

// A line is checked to its end even after a field has failed, so that its other faults are told in
// the same run. Lines without a fault are returned in file order.
std::vector<BlockLine> ParseBlockLines(const SourceFile& file, Diagnostics& diagnostics) {
    std::vector<BlockLine> blocks;
    for (const SourceLine& line : SplitSourceLines(file, diagnostics)) {
        const auto& f = line.Fields;
        if (f.size() != 5 && f.size() != 6) {
            diagnostics.Error(file.Name, line.Number, Fields("5 or 6", f.size()));
            continue;
        }
        // The last three names, the English ones, stay empty, as this file has no columns for
        // them.
        BlockLine block{line.Number, 0, 0, 0, {}, {}, {}, {}, {}, {}, {}};
        bool ok = ParseBlock(f[0], "first block", file, line.Number, diagnostics, block.Prefix, block.FirstKey);
        // An empty last block means a range of this one block.
        block.LastKey = block.FirstKey;
        // A first block of a prefix that no number reaches is told once, not
        // again for the last block of its range.
        const bool unreachable = !ok && f[0].size() == 7 && AllDigits(f[0]);
        // A first block of seven digits that still failed can only have an unreachable prefix, as
        // ParseBlock has no other check left for it.
        if (!f[1].empty() && !unreachable) {
            int lastPrefix = 0, lastKey = 0;
            // The comparisons below ask for ok first, because a first block that failed leaves
            // nothing to compare with. A range stays within one prefix: 1399999 to 1400000 is
            // refused although the two are neighbours, since keys are counted per prefix.
            if (!ParseBlock(f[1], "last block", file, line.Number, diagnostics, lastPrefix, lastKey)) {
                ok = false;
            } else if (ok && lastPrefix != block.Prefix) {
                diagnostics.Error(file.Name, line.Number,
                                  "last block " + f[1] + " has another prefix than first block " + f[0]);
                ok = false;
            } else if (ok && lastKey < block.FirstKey) {
                diagnostics.Error(file.Name, line.Number,
                                  "last block " + f[1] + " is before first block " + f[0]);
                ok = false;
            }
            block.LastKey = lastKey;
        }
        // &= does not stop at a false left side as && would, so each name is parsed and reported
        // even when ok is already false.
        ok &= ParseName(f[2], "province", ShortNameUnits, false, file, line.Number, diagnostics, block.Province);
        ok &= ParseName(f[3], "city", ShortNameUnits, false, file, line.Number, diagnostics, block.City);
        ok &= ParseName(f[4], "carrier", ShortNameUnits, false, file, line.Number, diagnostics, block.Carrier);
        // Five fields leave the card type empty. It is the one name here that may be empty.
        if (f.size() == 6)
            ok &= ParseName(f[5], "card type", CardTypeNameUnits, true, file, line.Number, diagnostics,
                            block.CardType);
        if (ok) blocks.push_back(std::move(block));
    }
    return blocks;
}

namespace {

std::string Utf8(const std::u16string& name) {
    std::string text;
    EncodeUtf8(name, text);
    return text;
}

// The province and city indexes of a place, or false, reported.
bool IndexPlace(const std::u16string& province, const std::u16string& city, NameIndexer& indexer,
                OnceReporter& report, int line, int& p, int& c) {
    // A negative index means that the table is full. When the province finds no room, c is not set
    // at all, so callers may read p and c only after true.
    p = indexer.Province(province);
    if (p < 0) {
        report.Error(line, "more than 256 provinces: no room for " + Quoted(Utf8(province)));
        return false;
    }
    c = indexer.City(p, city);
    if (c < 0) {
        report.Error(line, "province " + Quoted(Utf8(province)) + " has more than 40 cities: no room for " +
                               Quoted(Utf8(city)));
        return false;
    }
    return true;
}

}  // namespace

// Works in two passes over the lines: the first collects what the indexer must know about
// carriers, the second gives indexes and fills the slots. A line whose names find no room is left
// out as a whole.
void PlaceBlocks(const SourceFile& file, const std::vector<BlockLine>& lines, NameIndexer& indexer,
                 std::set<int>& prefixes, BlockSlots& slots, Diagnostics& diagnostics) {
    OnceReporter report(file, diagnostics);
    // Carrier is asked at the first line of a carrier, when a later line may still be the one that
    // leaves the card type empty. So the carriers with such a line are collected before any index
    // is given.
    std::set<std::u16string> needEmptyCardType;
    for (const BlockLine& b : lines)
        if (b.CardType.empty()) needEmptyCardType.insert(b.Carrier);

    for (const BlockLine& b : lines) {
        int p, c;
        bool ok = IndexPlace(b.Province, b.City, indexer, report, b.Line, p, c);
        // Asked even if the place found no room, so that a full carrier table is reported from the
        // same line.
        int k = indexer.Carrier(b.Carrier, needEmptyCardType.count(b.Carrier) != 0);
        // Stays -1 when the carrier has no index; a full card type list gives a negative value
        // too, so one test below covers both.
        int t = -1;
        if (k < 0) {
            report.Error(b.Line, "more than 256 carriers: no room for " + Quoted(Utf8(b.Carrier)));
        } else {
            t = indexer.CardType(k, b.CardType);
            if (t < 0)
                report.Error(b.Line, "carrier " + Quoted(Utf8(b.Carrier)) +
                                         " has more than 120 card types: no room for " +
                                         Quoted(Utf8(b.CardType)));
        }
        if (!ok || t < 0) continue;
        // prefixes may arrive filled by the caller. Only a prefix not yet in it counts against the
        // limit, so lines of a known prefix are still taken when the set is full.
        if (!prefixes.count(b.Prefix)) {
            if (prefixes.size() >= static_cast<std::size_t>(MaxHandSetFiles)) {
                report.Error(b.Line, "more than 20 handset prefixes: no room for prefix " +
                                         std::to_string(b.Prefix));
                continue;
            }
            prefixes.insert(b.Prefix);
        }
        auto& table = slots[b.Prefix];
        // The table gets its full size on first use and is then indexed directly by key. A table
        // that the caller brings along already filled is kept as it is, with its records taking
        // part in the clash check.
        if (table.empty()) table.resize(HandSetKeyCount);
        // The key is a placeholder until the loop sets it for each block. Provinces and carriers
        // stop at 256 entries, cities at 40 and card types at 120, so each index fits into eight
        // bits.
        HandSetCodeRecord record{0, static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(c),
                                 static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(k)};
        std::set<int> clashes;
        for (int key = b.FirstKey; key <= b.LastKey; ++key) {
            BlockSlot& slot = table[key];
            record.Key = key;
            // The first line to give a block keeps it. A later line with the same four indexes is
            // accepted silently, and the slot still names the first line.
            if (!slot.Used) {
                slot = {true, record, b.Line};
            } else if ((slot.Record.ProvinceIndex != record.ProvinceIndex ||
                        slot.Record.CityIndex != record.CityIndex ||
                        slot.Record.CardTypeIndex != record.CardTypeIndex ||
                        slot.Record.CarrierIndex != record.CarrierIndex) &&
                       clashes.insert(slot.Line).second) {
                diagnostics.Error(file.Name, b.Line,
                                  "block " + BlockText(b.Prefix, key) + " given twice with different data (also at " +
                                      file.Name + ":" + std::to_string(slot.Line) + ")");
            }
        }
    }
}

namespace {

// The declared name tables of names.tsv, in index order.
void ReadNameDeclarations(const SourceFile& file, NameTables& names, Diagnostics& diagnostics) {
    // Position is what counts here: the first province line gets index 0, the next one 1. A city
    // belongs to the nearest accepted province above it and a card type to the nearest accepted
    // carrier.
    OnceReporter report(file, diagnostics);
    // These names are unique in the whole file. Cities and card types have no set here, because
    // they need to be unique only within their province or carrier and are searched for there.
    std::set<std::u16string> provinces, carriers, countries;
    for (const SourceLine& line : SplitSourceLines(file, diagnostics)) {
        const auto& f = line.Fields;
        const std::string& kind = f[0];
        bool cardType = kind == "cardtype";
        if (kind != "province" && kind != "city" && kind != "carrier" && kind != "cardtype" && kind != "country") {
            diagnostics.Error(file.Name, line.Number, "unknown kind " + Quoted(kind));
            continue;
        }
        // A cardtype line may consist of its kind alone, which declares an empty card type just as
        // an empty second field does. The other kinds need both fields.
        if (f.size() != 2 && !(cardType && f.size() == 1)) {
            diagnostics.Error(file.Name, line.Number, Fields(cardType ? "1 or 2" : "2", f.size()));
            continue;
        }
        std::string field = f.size() == 2 ? f[1] : std::string();
        std::u16string name;
        if (kind == "province") {
            if (!ParseName(field, "province", ShortNameUnits, false, file, line.Number, diagnostics, name)) continue;
            if (!provinces.insert(name).second)
                diagnostics.Error(file.Name, line.Number, "province " + Quoted(field) + " declared twice");
            else if (names.Provinces.size() >= static_cast<std::size_t>(MaxProvinces))
                report.Error(line.Number, "more than 256 provinces: no room for " + Quoted(field));
            else
                names.Provinces.push_back({name, {}});
        } else if (kind == "city") {
            // An empty city keeps its slot free.
            if (!ParseName(field, "city", ShortNameUnits, true, file, line.Number, diagnostics, name)) continue;
            // Without this check back() would be called on an empty vector.
            if (names.Provinces.empty()) {
                diagnostics.Error(file.Name, line.Number, "city before any province");
                continue;
            }
            ProvinceNames& province = names.Provinces.back();
            // Empty cities are left out of the search for duplicates, since each of them holds an
            // index of its own. The city lines X, empty, empty, Y give Y index 3.
            if (!name.empty() && std::find(province.Cities.begin(), province.Cities.end(), name) != province.Cities.end())
                diagnostics.Error(file.Name, line.Number, "city " + Quoted(field) + " declared twice in province " +
                                                              Quoted(Utf8(province.Name)));
            else if (province.Cities.size() >= static_cast<std::size_t>(CitiesPerProvince))
                report.Error(line.Number, "province " + Quoted(Utf8(province.Name)) +
                                              " has more than 40 cities: no room for " + Quoted(field));
            else
                province.Cities.push_back(name);
        } else if (kind == "carrier") {
            if (!ParseName(field, "carrier", ShortNameUnits, false, file, line.Number, diagnostics, name)) continue;
            if (!carriers.insert(name).second)
                diagnostics.Error(file.Name, line.Number, "carrier " + Quoted(field) + " declared twice");
            else if (names.Carriers.size() >= static_cast<std::size_t>(MaxCarriers))
                report.Error(line.Number, "more than 256 carriers: no room for " + Quoted(field));
            else
                names.Carriers.push_back({name, {}});
        } else if (kind == "cardtype") {
            if (!ParseName(field, "card type", CardTypeNameUnits, true, file, line.Number, diagnostics, name)) continue;
            // As with cities, back() below needs a carrier to be there.
            if (names.Carriers.empty()) {
                diagnostics.Error(file.Name, line.Number, "card type before any carrier");
                continue;
            }
            CarrierNames& carrier = names.Carriers.back();
            // Empty card types may repeat for the same reason as empty cities: each one takes up
            // an index.
            if (!name.empty() && std::find(carrier.CardTypes.begin(), carrier.CardTypes.end(), name) != carrier.CardTypes.end())
                diagnostics.Error(file.Name, line.Number, "card type " + Quoted(field) +
                                                              " declared twice for carrier " + Quoted(Utf8(carrier.Name)));
            else if (carrier.CardTypes.size() >= static_cast<std::size_t>(CardTypesPerCarrier))
                report.Error(line.Number, "carrier " + Quoted(Utf8(carrier.Name)) +
                                              " has more than 120 card types: no room for " + Quoted(field));
            else
                carrier.CardTypes.push_back(name);
        } else {
            if (!ParseName(field, "country", CountryNameUnits, false, file, line.Number, diagnostics, name)) continue;
            if (!countries.insert(name).second)
                diagnostics.Error(file.Name, line.Number, "country " + Quoted(field) + " declared twice");
            else
                names.Countries.push_back(name);
        }
    }
}

// Tracks that the lines of one code stand together and what the run holds.
struct CodeRuns {
    // Each code seen so far with the line that began its run. Entries are never replaced, so an
    // error can point back to the first run.
    std::map<std::uint32_t, int> FirstLine;
    std::uint32_t Current = 0;
    bool Any = false;

    // False when code was seen before, in an earlier run; firstLine receives
    // the line that began it.
    bool Continue(std::uint32_t code, int line, bool& newRun, int& firstLine) {
        // newRun is set even when the result is false, so callers must look at the result first.
        newRun = !Any || code != Current;
        // emplace leaves an existing entry alone, so it still refers to the first line of the
        // code.
        auto [it, inserted] = FirstLine.emplace(code, line);
        firstLine = it->second;
        // A refused line does not change Current, so the run it interrupts goes on. For the codes
        // 21, 22, 21, 22 only the third line is refused; the fourth continues the run of 22.
        if (newRun && !inserted) return false;
        Any = true;
        Current = code;
        return true;
    }
};

// A line passes three stages: its fields alone, its place in the run of its code, and then its
// name indexes and the record limit. Runs may come in any order of codes, as the records are
// sorted at the end.
void CompileAreaCodes(const SourceFile& file, NameIndexer& indexer, std::vector<CityCodeRecord>& records, Diagnostics& diagnostics) {
    OnceReporter report(file, diagnostics);
    CodeRuns runs;
    // Codes already reported as split, so that a long stray run gives one error and not one per
    // line.
    std::set<std::string> splitCodes;
    // The province and the cities of the current run, both started anew with each new code.
    std::u16string runProvince;
    std::vector<std::u16string> runCities;
    std::vector<std::pair<std::uint16_t, int>> runSizes;  // code, cities (for the warning)
    int count = 0;
    for (const SourceLine& line : SplitSourceLines(file, diagnostics)) {
        const auto& f = line.Fields;
        if (f.size() != 3) {
            diagnostics.Error(file.Name, line.Number, Fields("3", f.size()));
            continue;
        }
        const std::string& text = f[0];
        bool ok = true;
        // The order of this chain matters: text[0] is read only once the text is known not to be
        // empty, and text[1] only after the length check.
        if (text.empty()) {
            diagnostics.Error(file.Name, line.Number, "empty area code");
            ok = false;
        } else if (!AllDigits(text)) {
            diagnostics.Error(file.Name, line.Number, "area code " + Quoted(text) + " holds a non-digit");
            ok = false;
        } else if (text[0] != '0') {
            diagnostics.Error(file.Name, line.Number, "area code " + Quoted(text) + " does not begin with the trunk 0");
            ok = false;
        } else if (text.size() < 3 || text.size() > 5) {
            diagnostics.Error(file.Name, line.Number,
                              "area code " + Quoted(text) + " has not 2 to 4 digits after the trunk 0");
            ok = false;
        } else if (text[1] == '0') {
            // Codes are stored as numbers, so 0057 and 057 would both become 57.
            diagnostics.Error(file.Name, line.Number,
                              "area code " + Quoted(text) + ": the digits after the trunk 0 may not begin with 0");
            ok = false;
        }
        std::u16string province, city;
        ok &= ParseName(f[1], "province", ShortNameUnits, false, file, line.Number, diagnostics, province);
        ok &= ParseName(f[2], "city", ShortNameUnits, false, file, line.Number, diagnostics, city);
        // A line dropped here never reaches runs, so a faulty line neither begins a run nor breaks
        // one.
        if (!ok) continue;

        // The trunk 0 is not stored: 0571 becomes 571. At most four digits are left, so the value
        // is at most 9999 and fits into 16 bits.
        std::uint16_t code = static_cast<std::uint16_t>(std::stoi(text.substr(1)));
        bool newRun;
        int firstLine;
        if (!runs.Continue(code, line.Number, newRun, firstLine)) {
            if (splitCodes.insert(text).second)
                diagnostics.Error(file.Name, line.Number, "lines of area code " + text + " are not together (first at " +
                                                              file.Name + ":" + std::to_string(firstLine) + ")");
            continue;
        }
        if (newRun) {
            runProvince = province;
            runCities.clear();
            runSizes.push_back({code, 0});
        } else if (province != runProvince) {
            // Every city of a code is named under the province of its first line.
            diagnostics.Error(file.Name, line.Number, "area code " + text + " names province " + Quoted(f[1]) +
                                                          ", but its first line names " + Quoted(Utf8(runProvince)));
            continue;
        }
        // Comparing the city alone is enough, because the lines that get here all name the
        // province of the run.
        if (std::find(runCities.begin(), runCities.end(), city) != runCities.end()) {
            diagnostics.Error(file.Name, line.Number, "city " + Quoted(f[2]) + " listed twice for area code " + text);
            continue;
        }
        runCities.push_back(city);
        int p, c;
        if (!IndexPlace(province, city, indexer, report, line.Number, p, c)) continue;
        // Counts the records of the whole file, not of one code. Lines dropped before this point
        // do not use up any of the limit.
        if (++count > MaxCityCodeRecords) {
            report.Error(line.Number, "more than 16383 area-code records");
            continue;
        }
        // The run's entry was added at its first line, so back() is the current code. Only cities
        // that got a record are counted.
        ++runSizes.back().second;
        records.push_back({code, static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(c)});
    }
    // Brings the codes into ascending order. The sort has to be stable so that the cities of a
    // code keep their order from the file.
    std::stable_sort(records.begin(), records.end(),
                     [](const CityCodeRecord& a, const CityCodeRecord& b) { return a.AreaCode < b.AreaCode; });
    // One slot fewer than for calling codes: twelve cities pass and thirteen give a warning. The
    // compile still succeeds, and the file can accept the warning with a mark that
    // DropExpectedWarnings reads.
    for (const auto& [code, cities] : runSizes)
        if (cities > AnswerSlotCount - 1)
            diagnostics.Warning(file.Name, "area code 0" + std::to_string(code) + " serves " + std::to_string(cities) +
                                               " cities; an answer names at most 12");
}

// Follows the steps of CompileAreaCodes, with no province to compare and no trunk 0. A leading 0
// is refused, so that each code has one spelling.
void CompileCallingCodes(const SourceFile& file, NameIndexer& indexer, std::vector<CountryCodeRecord>& records,
                         Diagnostics& diagnostics) {
    OnceReporter report(file, diagnostics);
    CodeRuns runs;
    std::set<std::string> splitCodes;
    std::vector<std::u16string> runCountries;
    std::vector<std::pair<std::uint32_t, int>> runSizes;
    int count = 0;
    for (const SourceLine& line : SplitSourceLines(file, diagnostics)) {
        const auto& f = line.Fields;
        if (f.size() != 2) {
            diagnostics.Error(file.Name, line.Number, Fields("2", f.size()));
            continue;
        }
        const std::string& text = f[0];
        bool ok = true;
        // As for area codes, the test for an empty text must come before text[0] is read, and only
        // the first fault of the code is reported.
        if (text.empty()) {
            diagnostics.Error(file.Name, line.Number, "empty calling code");
            ok = false;
        } else if (!AllDigits(text)) {
            diagnostics.Error(file.Name, line.Number, "calling code " + Quoted(text) + " holds a non-digit");
            ok = false;
        } else if (text[0] == '0') {
            diagnostics.Error(file.Name, line.Number, "calling code " + Quoted(text) + " begins with 0");
            ok = false;
        } else if (text.size() > 6) {
            diagnostics.Error(file.Name, line.Number, "calling code " + Quoted(text) + " has more than six digits");
            ok = false;
        }
        std::u16string country;
        ok &= ParseName(f[1], "country", CountryNameUnits, false, file, line.Number, diagnostics, country);
        if (!ok) continue;

        // Six digits at most, so the value stays below 1000000 and stoul cannot fail.
        std::uint32_t code = static_cast<std::uint32_t>(std::stoul(text));
        bool newRun;
        int firstLine;
        if (!runs.Continue(code, line.Number, newRun, firstLine)) {
            if (splitCodes.insert(text).second)
                diagnostics.Error(file.Name, line.Number, "lines of calling code " + text +
                                                              " are not together (first at " + file.Name + ":" +
                                                              std::to_string(firstLine) + ")");
            continue;
        }
        if (newRun) {
            runCountries.clear();
            runSizes.push_back({code, 0});
        }
        // A country may stand under several codes; only a repetition within one code is an error.
        if (std::find(runCountries.begin(), runCountries.end(), country) != runCountries.end()) {
            diagnostics.Error(file.Name, line.Number, "country " + Quoted(f[1]) + " listed twice for calling code " + text);
            continue;
        }
        runCountries.push_back(country);
        if (++count > MaxCountryCodeRecords) {
            report.Error(line.Number, "more than 8191 calling-code records");
            continue;
        }
        ++runSizes.back().second;
        // The country index is asked for only here, so a line refused above asks for none.
        records.push_back({code, static_cast<std::uint32_t>(indexer.Country(country))});
    }
    // Stable for the same reason as for area codes: the countries of a code stay in file order.
    std::stable_sort(records.begin(), records.end(), [](const CountryCodeRecord& a, const CountryCodeRecord& b) {
        return a.CallingCode < b.CallingCode;
    });
    // Countries may fill all the slots, so the limit is one higher than for cities.
    for (const auto& [code, countries] : runSizes)
        if (countries > AnswerSlotCount)
            diagnostics.Warning(file.Name, "calling code " + std::to_string(code) + " has " + std::to_string(countries) +
                                               " countries; an answer names at most 13");
}

// A comment "# expected warning: MESSAGE" in a source file says that the
// file's warning MESSAGE is known and accepted: it is not reported. One that
// no warning matches any more is reported itself, so it cannot go stale.
void DropExpectedWarnings(std::initializer_list<const SourceFile*> files, std::size_t from,
                          Diagnostics& diagnostics) {
    // A mark must begin its line and be spelled exactly like this, with the message right behind
    // it.
    static const std::string Mark = "# expected warning: ";
    for (const SourceFile* file : files) {
        std::size_t at = 0;
        int lineNumber = 0;
        // Walks the raw text, because the marks stand in comment lines. A last line without a line
        // break is read too.
        while (at < file->Text.size()) {
            std::size_t end = file->Text.find('\n', at);
            if (end == std::string::npos) end = file->Text.size();
            std::string line = file->Text.substr(at, end - at);
            at = end + 1;
            ++lineNumber;
            // With CRLF line ends the \r would become part of the message, and no warning would
            // match.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.compare(0, Mark.size(), Mark) != 0) continue;
            // Has to be the exact form in which Diagnostics keeps a warning without a line number,
            // as the whole string is compared. "# expected warning: area code 0999 serves 13
            // cities; an answer names at most 12" drops just that one; with 14 cities it matches
            // no more.
            const std::string warning = file->Name + ": warning: " + line.substr(Mark.size());
            auto& warnings = diagnostics.Warnings;
            // The search starts at from, so warnings that were there earlier are left alone. One
            // mark removes one warning.
            const auto found = std::find(warnings.begin() + static_cast<std::ptrdiff_t>(from), warnings.end(), warning);
            if (found != warnings.end())
                warnings.erase(found);
            else
                diagnostics.Warning(file->Name, lineNumber, "expected warning that does not occur: " +
                                                                line.substr(Mark.size()));
        }
    }
}

}  // namespace

bool CompileSource(const SourceSet& source, DataSetTables& tables, Diagnostics& diagnostics) {
    // Whatever the caller had in tables is gone, even if the compile then fails.
    tables = DataSetTables{};
    // Must come before any other source is read, so that declared names hold their declared
    // indexes when the lines below ask for them.
    if (source.HasNames) ReadNameDeclarations(source.Names, tables.Names, diagnostics);
    NameIndexer indexer(tables.Names);

    // Marks where the mobile errors begin, so that the sort below leaves those of names.tsv in
    // place.
    std::size_t mobileErrors = diagnostics.Errors.size();
    std::vector<BlockLine> blocks = ParseBlockLines(source.Mobile, diagnostics);
    std::set<int> prefixes;
    BlockSlots slots;
    PlaceBlocks(source.Mobile, blocks, indexer, prefixes, slots, diagnostics);
    diagnostics.SortErrorsByLine(mobileErrors);
    // The map goes through prefixes in ascending order and each table through its keys, so the
    // records come out sorted by key with no key twice. DumpSource relies on this to join blocks
    // into ranges.
    for (auto& [prefix, table] : slots) {
        auto& records = tables.HandSets[prefix];
        for (const BlockSlot& slot : table)
            if (slot.Used) records.push_back(slot.Record);
    }
    // Taken after the mobile blocks, so that the marks in the two code files apply only to
    // warnings from compiling those files.
    const std::size_t warningsBefore = diagnostics.Warnings.size();
    CompileAreaCodes(source.AreaCodes, indexer, tables.CityCodes, diagnostics);
    CompileCallingCodes(source.CallingCodes, indexer, tables.CountryCodes, diagnostics);
    DropExpectedWarnings({&source.AreaCodes, &source.CallingCodes}, warningsBefore, diagnostics);
    diagnostics.CollapseNoRoom(0);
    // The English names refer to the names the tables now hold.
    tables.HasEnglish = source.HasEnglish;
    if (source.HasEnglish) CompileEnglish(source.English, tables.Names, tables.English, diagnostics);
    // Time zones and number kinds do not use the name tables, so their results do not depend on
    // the steps above.
    tables.HasTimeZones = source.HasTimeZones;
    if (source.HasTimeZones) CompileTimeZones(source.TimeZones, tables.TimeZones, diagnostics);
    tables.HasNumberKinds = source.HasNumberKinds;
    if (source.HasNumberKinds) CompileNumberKinds(source.NumberKinds, tables.NumberKinds, diagnostics);
    // Each step has run by now even if an earlier one reported errors, so the caller gets the
    // errors of all the sources at once.
    return !diagnostics.Failed();
}

}  // namespace whereabouts::datakit
