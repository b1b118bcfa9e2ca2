/*
 * Overlays changed mobile blocks on the state that the base and an earlier update give together,
 * then writes out what differs from the base alone. Blocks are placed first, which turns names
 * into indexes; any error there ends the work before a file is made. Each prefix is then compared
 * twice: with the current state for the outcome's counts and list, and with the base for the
 * records to write. Name tables, English names and tables carried over from the earlier update
 * follow, in that order.
 */
#include "datakit/update_builder.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "datakit/source_lines.h"
#include "datakit/utf_text.h"

#include "datakit/data_set_check.h"
#include "datakit/name_indexer.h"

namespace whereabouts::datakit {

namespace {

// Compares whole records byte for byte, key included, so a difference in any index counts as a
// change.
bool SameRecord(const HandSetCodeRecord& a, const HandSetCodeRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Lines of blocks with the same old and new answer, joined into ranges.
class OutcomeList {
public:
    explicit OutcomeList(std::vector<std::string>& list) : List(list) {}
    // The last range is still open when the final Add returns, so the list is complete only once
    // this object is gone. The vector it refers to must outlive it.
    ~OutcomeList() { Flush(); }
    void Add(int prefix, int key, const std::string& old, const std::string& now) {
        // Extends the open range only for the very next key: 5, 6 and 8 with equal answers give
        // two entries, 5 to 6 and 8.
        if (Open && prefix == Prefix && key == Last + 1 && old == Old && now == New) {
            Last = key;
            return;
        }
        Flush();
        Open = true;
        Prefix = prefix;
        First = Last = key;
        Old = old;
        New = now;
    }

private:
    void Flush() {
        if (!Open) return;
        std::string blocks = BlockDigits(Prefix, First);
        if (Last != First) blocks += "-" + BlockDigits(Prefix, Last);
        List.push_back(Old.empty() ? "+ " + blocks + " " + New : "~ " + blocks + " " + Old + " → " + New);
        Open = false;
    }
    std::vector<std::string>& List;
    bool Open = false;
    int Prefix = 0, First = 0, Last = 0;
    std::string Old, New;
};

// The English names that lines give, for the names the tables now hold:
// a name the base (or an earlier update) names in English keeps that name;
// a name without one takes the one given. True when any was taken.
bool TakeEnglish(const SourceFile& file, const std::vector<BlockLine>& lines, const NameTables& names,
                 EnglishNameTables& english, Diagnostics& diagnostics) {
    // Brings the English tables to the shape of the names so that one index serves both. A slot
    // added here is empty, which means no English name yet.
    english.Provinces.resize(names.Provinces.size());
    for (std::size_t p = 0; p < names.Provinces.size(); ++p)
        english.Provinces[p].Cities.resize(std::max(english.Provinces[p].Cities.size(), names.Provinces[p].Cities.size()));
    english.Carriers.resize(names.Carriers.size());
    english.Countries.resize(names.Countries.size());
    // The English each name had before these lines, and the line that
    // first gave one.
    const EnglishNameTables before = english;
    // Keyed by kind (0 province, 1 city, 2 carrier) and name. A city's key includes its province,
    // since two provinces may hold cities of the same name.
    std::map<std::pair<int, std::u16string>, int> givenAt;
    bool taken = false;
    auto take = [&](std::u16string& slot, const std::u16string& had, const std::u16string& given, int kind,
                    const std::u16string& key, const char* what, const std::u16string& name, int line) {
        if (given.empty()) return;
        if (!had.empty()) {
            if (had != given)
                diagnostics.Warning(file.Name, line, std::string("English ") + what + " name " + Quoted(ToUtf8(given)) +
                                                         " for " + Quoted(ToUtf8(name)) + " not taken: it is " +
                                                         Quoted(ToUtf8(had)) + " already");
            return;
        }
        auto [at, first] = givenAt.emplace(std::make_pair(kind, key), line);
        if (!first && slot != given) {
            diagnostics.Error(file.Name, line, std::string("English ") + what + " name " + Quoted(ToUtf8(given)) +
                                                   " for " + Quoted(ToUtf8(name)) + ", but " + file.Name + ":" +
                                                   std::to_string(at->second) + " gives " + Quoted(ToUtf8(slot)));
            return;
        }
        slot = given;
        taken = true;
    };
    for (const BlockLine& b : lines) {
        if (b.ProvinceEn.empty() && b.CityEn.empty() && b.CarrierEn.empty()) continue;
        for (std::size_t p = 0; p < names.Provinces.size(); ++p) {
            if (names.Provinces[p].Name != b.Province) continue;
            take(english.Provinces[p].Name, before.Provinces[p].Name, b.ProvinceEn, 0, b.Province, "province",
                 b.Province, b.Line);
            const auto& cities = names.Provinces[p].Cities;
            for (std::size_t c = 0; c < cities.size(); ++c)
                if (cities[c] == b.City)
                    take(english.Provinces[p].Cities[c], before.Provinces[p].Cities[c], b.CityEn, 1,
                         b.Province + u"\t" + b.City, "city", b.City, b.Line);
        }
        for (std::size_t k = 0; k < names.Carriers.size(); ++k)
            if (names.Carriers[k].Name == b.Carrier)
                take(english.Carriers[k], before.Carriers[k], b.CarrierEn, 2, b.Carrier, "carrier", b.Carrier, b.Line);
    }
    return taken;
}

}  // namespace

bool BuildUpdate(const DataSetFiles& base, const DataSetFiles& previous, const SourceFile& file,
                 const std::vector<BlockLine>& lines, DataSetFiles& update, UpdateOutcome& outcome,
                 Diagnostics& diagnostics) {
    update.clear();
    outcome = UpdateOutcome{};
    const DataSetTables baseTables = DecodeDataSet(base);
    // What base with the earlier update answers: the starting point.
    Diagnostics ignored;
    const DataSetTables current =
        previous.empty() ? baseTables : DecodeDataSet(CombineWithUpdate(base, previous, "", "", ignored).Files);
    NameTables names = current.Names;
    // Old answers are described with this copy, new ones with names, which may grow while the
    // blocks are placed.
    const NameTables oldNames = current.Names;
    NameIndexer indexer(names);

    std::set<int> prefixes;
    for (const auto& [prefix, records] : current.HandSets) prefixes.insert(prefix);

    // Marks where this call's errors begin, so that earlier ones in the same diagnostics are not
    // sorted and do not make the build fail.
    std::size_t from = diagnostics.Errors.size();
    BlockSlots slots;
    PlaceBlocks(file, lines, indexer, prefixes, slots, diagnostics);
    diagnostics.SortErrorsByLine(from);
    diagnostics.CollapseNoRoom(from);
    if (diagnostics.Errors.size() != from) return false;

    std::set<int> touched = prefixes;
    OutcomeList list(outcome.List);
    for (int prefix : touched) {
        // The table as it now stands: current records, overlaid by the changes.
        std::vector<HandSetCodeRecord> table(HandSetKeyCount);
        // The table has an entry for every possible key, so this flag is what tells a real record
        // from an empty entry. Keys index both directly and must lie in 0 to HandSetKeyCount - 1.
        std::vector<bool> used(HandSetKeyCount, false);
        auto it = current.HandSets.find(prefix);
        if (it != current.HandSets.end())
            for (const auto& r : it->second) {
                table[r.Key] = r;
                used[r.Key] = true;
            }
        auto changed = slots.find(prefix);
        if (changed != slots.end()) {
            UpdateOutcome::Counts& counts = outcome.ByPrefix[prefix];
            for (const BlockSlot& slot : changed->second) {
                if (!slot.Used) continue;
                const int key = slot.Record.Key;
                // The test is against the current state, not the base, and must come before the
                // overwrite below, which loses the old answer.
                if (!used[key]) {
                    ++counts.Added;
                    list.Add(prefix, key, "", DescribeBlock(names, slot.Record));
                } else if (SameRecord(table[key], slot.Record)) {
                    ++counts.Unchanged;
                } else {
                    ++counts.Changed;
                    list.Add(prefix, key, DescribeBlock(oldNames, table[key]), DescribeBlock(names, slot.Record));
                }
                table[key] = slot.Record;
                used[key] = true;
            }
        }
        // The update holds what differs from the base.
        std::vector<const HandSetCodeRecord*> baseRecord(HandSetKeyCount, nullptr);
        auto b = baseTables.HandSets.find(prefix);
        if (b != baseTables.HandSets.end())
            for (const auto& r : b->second) baseRecord[r.Key] = &r;
        std::vector<HandSetCodeRecord> records;
        // Walking the keys upwards puts the records in rising key order. A block that the earlier
        // update moved from A to B and a line moves back to A counts as changed, yet it equals the
        // base and leaves no record.
        for (int key = 0; key < HandSetKeyCount; ++key)
            if (used[key] && !(baseRecord[key] && SameRecord(*baseRecord[key], table[key])))
                records.push_back(table[key]);
        if (!records.empty()) update[HandSetFileName(prefix)] = EncodeHandSetTable(records);
    }

    // Names are only ever appended, so the base indexes keep their meaning;
    // a table is written when it differs from the base's.
    auto written = [&](const char* name, std::vector<std::uint8_t> bytes) {
        auto it = base.find(name);
        if (it == base.end() || it->second != bytes) update[name] = std::move(bytes);
    };
    written("ProvinceAndCity.dat", EncodeProvinceAndCity(names.Provinces));
    written("CompanyAndCard.dat", EncodeCompanyAndCard(names.Carriers));
    // English names for the names: the whole English tables as they now
    // stand, when the lines gave any that were taken.
    EnglishNameTables english = current.English;
    // TakeEnglish returns whether a name was taken, not whether it failed, so failure is read from
    // the error count.
    const std::size_t errors = diagnostics.Errors.size();
    const bool englishTaken = TakeEnglish(file, lines, names, english, diagnostics);
    if (diagnostics.Errors.size() != errors) return false;
    if (englishTaken) {
        // Only the province and carrier tables are used from this result, because lines give no
        // English country names.
        DataSetFiles tables = EncodeEnglishTables(names, english);
        update["ProvinceAndCityEn.dat"] = std::move(tables["ProvinceAndCityEn.dat"]);
        update["CarrierNameEn.dat"] = std::move(tables["CarrierNameEn.dat"]);
    }
    // Tables that changes of blocks never touch stay as the earlier update
    // folder held them.
    for (const char* name : {"AllFileInfo.dat", "CityCode.dat", "CountryCode.dat", "CountryName.dat",
                             "CountryNameEn.dat", "TimeZoneCode.dat", "TimeZoneName.dat", "NumberKind.dat",
                             "ProvinceAndCityEn.dat", "CarrierNameEn.dat"}) {
        // English tables written above win over the earlier copies. Handset, province and carrier
        // files are not in this list because they were rebuilt from the combined state, which
        // already holds the earlier changes.
        auto it = previous.find(name);
        if (it != previous.end() && !update.count(name)) update[name] = it->second;
    }
    return true;
}

bool BuildUpdate(const DataSetFiles& base, const SourceFile& changes, DataSetFiles& update,
                 Diagnostics& diagnostics) {
    std::size_t from = diagnostics.Errors.size();
    std::vector<BlockLine> lines = ParseBlockLines(changes, diagnostics);
    UpdateOutcome outcome;
    // The result is not used: errors from ParseBlockLines must fail the build as well, so the
    // count since from decides. Going on after parse errors lets one run report both kinds, and
    // the sort puts them in line order.
    BuildUpdate(base, {}, changes, lines, update, outcome, diagnostics);
    diagnostics.SortErrorsByLine(from);
    if (diagnostics.Errors.size() == from) return true;
    // A conflict of English names is found after handset files were put into update, so they are
    // dropped here.
    update.clear();
    return false;
}

}  // namespace whereabouts::datakit
