/*
 * Describes the open data set as text for people. DescribeDataSet writes a one-line summary from
 * the query object's tables, ending in a checksum over their bytes. DescribeDataSetVersion puts
 * that summary on a labelled line and adds where the base and update folders' data came from. Both
 * write into the caller's buffer and return whether a data set is open.
 */
#include "details/data_set_description.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dataset/data_files.h"
#include "dataset/data_set_retry.h"
#include "details/data_set_provenance.h"
#include "query/query_object.h"

namespace whereabouts::details {

namespace {

// FNV-1a over every table as the region holds it: two data sets that
// answer alike have the same checksum, and a changed table changes it.
std::uint32_t TablesChecksum(const CQueryWhereabouts& query) {
    // The order of this list is part of the result: the tables feed one running hash, so moving an
    // entry changes the checksum.
    const struct {
        const void* Start;
        std::uint32_t Size;
    } tables[] = {
        {query.CountryCodeTable, query.CountryCodeSize},   {query.CountryNameTable, query.CountryNameSize},
        {query.CityCodeTable, query.CityCodeSize},         {query.ProvinceAndCityTable, query.ProvinceAndCitySize},
        {query.HandSetCodeTables, query.HandSetCodeSize},  {query.AllFileInfoTable, query.AllFileInfoSize},
        {query.CompanyAndCardTable, query.CompanyAndCardSize},
    };
    std::uint32_t hash = 2166136261u;
    for (const auto& table : tables) {
        const auto* bytes = static_cast<const unsigned char*>(table.Start);
        const auto* view = static_cast<const unsigned char*>(query.ViewBase);
        // A table not wholly inside the view is skipped and adds nothing to the hash: at offset
        // 900 with 200 bytes in a view of 1000, it would end at 1100.
        if (bytes == nullptr || view == nullptr || bytes < view ||
            static_cast<std::uint64_t>(bytes - view) + table.Size > query.ViewSize) {
            continue;
        }
        for (std::uint32_t i = 0; i < table.Size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    }
    return hash;
}

}  // namespace

bool DescribeDataSet(char* text, std::size_t room) {
    // Stands as the answer if the function returns early; otherwise it is overwritten below.
    std::snprintf(text, room, "none found (every number gets no answer)");
    const CQueryWhereabouts& query = AnsweringQueryObject();
    if (query.ViewBase == nullptr || query.AllFileInfoTable == nullptr) return false;
    const AllFileInfoRecord& info = *query.AllFileInfoTable;

    std::size_t at = 0;
    auto add = [&](const char* format, auto... values) {
        if (at >= room) return;
        int n = std::snprintf(text + at, room - at, format, values...);
        // Adds the full length wanted, even if cut. With room 10 and at 6, a piece of 8 leaves 3
        // characters and sets at to 14, so later pieces are skipped.
        if (n > 0) at += static_cast<std::size_t>(n);
    };
    at = 0;
    text[0] = 0;
    // The tag: printable ASCII at the start of the summary's spare bytes.
    char tag[sizeof info.Opaque + 1];
    std::size_t tagLength = 0;
    while (tagLength < sizeof info.Opaque && info.Opaque[tagLength] >= 0x20 && info.Opaque[tagLength] < 0x7F) {
        tag[tagLength] = static_cast<char>(info.Opaque[tagLength]);
        ++tagLength;
    }
    // The array is one longer than Opaque, so the terminator fits even when all its bytes are
    // printable.
    tag[tagLength] = 0;
    if (tagLength > 0) add("%s, ", tag);

    std::uint32_t blocks = 0;
    add("%s", "handset tables");
    for (int i = 0; i < query.HandSetDirectoryCount && i < HandSetDirectorySlots; ++i) {
        add(" %d", static_cast<int>(query.HandSetDirectory[i].Prefix));
        // Sizes are in bytes; dividing by the record size gives the blocks of each prefix.
        blocks += query.HandSetDirectory[i].Size / sizeof(HandSetCodeRecord);
    }
    add(", %u mobile blocks, %u area-code records, %u calling-code records", static_cast<unsigned>(blocks),
        static_cast<unsigned>(info.CityCodeCount), static_cast<unsigned>(info.CountryCodeCount));
    add(", checksum %08x", static_cast<unsigned>(TablesChecksum(query)));
    return true;
}

// Builds the text line by line. A line that does not fit is dropped whole, and a shorter one after
// it may still be added.
bool DescribeDataSetVersion(char* text, std::size_t room) {
    if (room == 0) return false;
    text[0] = 0;
    std::size_t at = 0;
    auto line = [&](const char* label, const char* value) {
        if (value[0] == 0) return;
        const int n = std::snprintf(text + at, room - at, "%s%s\n", label, value);
        // Equality also means cut, since the terminator needs a place: 20 characters do not fit in
        // 20 bytes.
        if (n < 0 || static_cast<std::size_t>(n) >= room - at) {
            text[at] = 0;  // whole lines only
            return;
        }
        at += static_cast<std::size_t>(n);
    };
    char description[256];
    // With no data set open, the description still says so and is printed; only the return value
    // is false.
    const bool open = DescribeDataSet(description, sizeof description);
    line("data set: ", description);
    char provenance[512];
    DescribeProvenance(BaseDataDir, provenance, sizeof provenance);
    line("data from: ", provenance);
    // The buffer can be reused because line has already copied the first text out.
    DescribeProvenance(UpdateDataDir, provenance, sizeof provenance);
    line("update data from: ", provenance);
    return open;
}

}  // namespace whereabouts::details
