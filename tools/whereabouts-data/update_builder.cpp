#include "update_builder.h"

#include <cstring>

#include "name_indexer.h"
#include "source_compiler.h"

namespace whereabouts::datatool {

bool BuildUpdate(const DataSetFiles& base, const SourceFile& changes, DataSetFiles& update,
                 Diagnostics& diagnostics) {
    update.clear();
    DataSetTables tables = DecodeDataSet(base);
    NameTables names = tables.Names;
    NameIndexer indexer(names);

    std::set<int> prefixes;
    for (const auto& [name, bytes] : base)
        if (name.compare(0, 12, "HandSetCode_") == 0) prefixes.insert(HandSetFilePrefix(name));

    std::size_t from = diagnostics.Errors.size();
    std::vector<BlockLine> lines = ParseBlockLines(changes, diagnostics);
    BlockSlots slots;
    PlaceBlocks(changes, lines, indexer, prefixes, slots, diagnostics);
    diagnostics.SortErrorsByLine(from);
    if (diagnostics.Errors.size() != from) return false;

    for (const auto& [prefix, table] : slots) {
        std::vector<const HandSetCodeRecord*> baseRecord(HandSetKeyCount, nullptr);
        auto it = tables.HandSets.find(prefix);
        if (it != tables.HandSets.end())
            for (const auto& r : it->second) baseRecord[r.Key] = &r;
        std::vector<HandSetCodeRecord> records;
        for (const BlockSlot& slot : table) {
            if (!slot.Used) continue;
            const HandSetCodeRecord* old = baseRecord[slot.Record.Key];
            if (old && std::memcmp(old, &slot.Record, sizeof *old) == 0) continue;
            records.push_back(slot.Record);
        }
        if (!records.empty()) update[HandSetFileName(prefix)] = EncodeHandSetTable(records);
    }

    // Names are only ever appended, so the base indexes keep their meaning;
    // the table is written when it grew.
    auto written = [&](const char* name, std::vector<std::uint8_t> bytes) {
        auto it = base.find(name);
        if (it == base.end() || it->second != bytes) update[name] = std::move(bytes);
    };
    written("ProvinceAndCity.dat", EncodeProvinceAndCity(names.Provinces));
    written("CompanyAndCard.dat", EncodeCompanyAndCard(names.Carriers));
    return true;
}

}  // namespace whereabouts::datatool
