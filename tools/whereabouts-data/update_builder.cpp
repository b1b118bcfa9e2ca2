/*
 * Overlays changed blocks on what a base and its earlier update answer together, then keeps only
 * what differs from the base alone. Two sets of tables are therefore in play: the current ones
 * decide what counts as added or changed, the base ones decide what is written. Errors gather in
 * the caller's diagnostics, and each function judges only those added since it began.
 */
#include "update_builder.h"

#include <cstring>

#include "data_set_check.h"
#include "name_indexer.h"

namespace whereabouts::datatool {

namespace {

// Compares the whole record, key included, so it suits only records for the same key.
bool SameRecord(const HandSetCodeRecord& a, const HandSetCodeRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Lines of blocks with the same old and new answer, joined into ranges.
class OutcomeList {
public:
    // Keeps a reference, so the list must outlive this object. The last range is written by the
    // destructor; until then the list lacks it.
    explicit OutcomeList(std::vector<std::string>& list) : List(list) {}
    ~OutcomeList() { Flush(); }
    void Add(int prefix, int key, const std::string& old, const std::string& now) {
        // Only the next key with the same texts extends a range: keys 5, 6 and 8 give one line for
        // 5 to 6 and another for 8.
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
        // An empty old text marks a block that had no answer before, shown with "+"; a changed one
        // gets "~" and both texts.
        List.push_back(Old.empty() ? "+ " + blocks + " " + New : "~ " + blocks + " " + Old + " → " + New);
        Open = false;
    }
    std::vector<std::string>& List;
    bool Open = false;
    int Prefix = 0, First = 0, Last = 0;
    std::string Old, New;
};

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
    // Copied before blocks are placed, as that can append to names; old answers are described with
    // the names as they were.
    const NameTables oldNames = current.Names;
    NameIndexer indexer(names);

    std::set<int> prefixes;
    for (const auto& [prefix, records] : current.HandSets) prefixes.insert(prefix);

    std::size_t from = diagnostics.Errors.size();
    BlockSlots slots;
    PlaceBlocks(file, lines, indexer, prefixes, slots, diagnostics);
    diagnostics.SortErrorsByLine(from);
    diagnostics.CollapseNoRoom(from);
    // Leaves before anything is written, so update is still empty from the clear above.
    if (diagnostics.Errors.size() != from) return false;

    std::set<int> touched = prefixes;
    OutcomeList list(outcome.List);
    for (int prefix : touched) {
        // The table as it now stands: current records, overlaid by the changes.
        std::vector<HandSetCodeRecord> table(HandSetKeyCount);
        // Tells a real record from the blank ones that fill the table, which has a place for each
        // key so that it can be indexed directly.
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
                // Added means absent from base and earlier update together. A block that the
                // earlier update brought in counts as changed or unchanged.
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
        // Compared with the base, not with the current table. If the base has A, the earlier
        // update B and the changes A again, the record is dropped; an earlier change not touched
        // now is kept.
        for (int key = 0; key < HandSetKeyCount; ++key)
            if (used[key] && !(baseRecord[key] && SameRecord(*baseRecord[key], table[key])))
                records.push_back(table[key]);
        if (!records.empty()) update[HandSetFileName(prefix)] = EncodeHandSetTable(records);
    }

    // Names are only ever appended, so the base indexes keep their meaning;
    // a table is written when it differs from the base's.
    auto written = [&](const char* name, std::vector<std::uint8_t> bytes) {
        auto it = base.find(name);
        // Compared with the base as well, so names that the earlier update appended are written
        // again even when this run adds none.
        if (it == base.end() || it->second != bytes) update[name] = std::move(bytes);
    };
    written("ProvinceAndCity.dat", EncodeProvinceAndCity(names.Provinces));
    written("CompanyAndCard.dat", EncodeCompanyAndCard(names.Carriers));
    // Tables that changes of blocks never touch stay as the earlier update
    // folder held them.
    for (const char* name : {"AllFileInfo.dat", "CityCode.dat", "CountryCode.dat", "CountryName.dat"}) {
        auto it = previous.find(name);
        if (it != previous.end()) update[name] = it->second;
    }
    return true;
}

bool BuildUpdate(const DataSetFiles& base, const SourceFile& changes, DataSetFiles& update,
                 Diagnostics& diagnostics) {
    std::size_t from = diagnostics.Errors.size();
    std::vector<BlockLine> lines = ParseBlockLines(changes, diagnostics);
    UpdateOutcome outcome;
    // The result is not needed, as the count of errors below also covers those from parsing. It
    // runs even after parse errors, so that both kinds are reported together.
    BuildUpdate(base, {}, changes, lines, update, outcome, diagnostics);
    diagnostics.SortErrorsByLine(from);
    if (diagnostics.Errors.size() == from) return true;
    // Blocks that parsed may have filled update despite errors in other lines; a failed call must
    // not hand that over.
    update.clear();
    return false;
}

}  // namespace whereabouts::datatool
