/*
 * Describes the data in use as short texts: a summary of the loaded tables with a checksum, and a
 * line on where the data of a folder came from. The summary is read from the query object once
 * OpenDetails has succeeded, the origin from a small key=value file in the folder. Both write into
 * a buffer of the caller, which must have room for at least the terminator. The origin file is
 * read into one static buffer, so those calls must not overlap.
 */
#include "data_set_version.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dataset/data_files.h"
#include "dataset/data_set_info.h"
#include "number_details.h"
#include "platform/platform.h"
#include "query/query_object.h"

namespace whereabouts::command {

namespace {

// FNV-1a over every table as the region holds it: two data sets that
// answer alike have the same checksum, and a changed table changes it.
std::uint32_t TablesChecksum(const CQueryWhereabouts& query) {
    // The order of this list is part of the checksum, since the hash runs on from one table to the
    // next: moving an entry changes the result for the same data.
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
        // A table that is absent or not wholly inside the view is left out of the hash rather than
        // read. The sum is made in 64 bits so that a large size cannot wrap back into range.
        if (bytes == nullptr || view == nullptr || bytes < view ||
            static_cast<std::uint64_t>(bytes - view) + table.Size > query.ViewSize) {
            continue;
        }
        for (std::uint32_t i = 0; i < table.Size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    }
    return hash;
}

}  // namespace

void DescribeDataSet(char* text, std::size_t room) {
    // Written first, so that each early return below leaves this text as the answer.
    std::snprintf(text, room, "none found (every number gets no answer)");
    if (!OpenDetails()) return;
    const CQueryWhereabouts& query = QueryWhereabouts;
    if (query.AllFileInfoTable == nullptr) return;
    const AllFileInfoRecord& info = *query.AllFileInfoTable;

    std::size_t at = 0;
    // snprintf returns the length the whole piece would have had, so after a cut at can reach or
    // pass room. The test then drops all later pieces and keeps room - at from wrapping.
    auto add = [&](const char* format, auto... values) {
        if (at >= room) return;
        int n = std::snprintf(text + at, room - at, format, values...);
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
    // The array has one byte more than Opaque, so the terminator fits even when all of Opaque is
    // printable.
    tag[tagLength] = 0;
    if (tagLength > 0) add("%s, ", tag);

    std::uint32_t blocks = 0;
    add("handset tables");
    for (int i = 0; i < query.HandSetDirectoryCount && i < HandSetDirectorySlots; ++i) {
        add(" %d", static_cast<int>(query.HandSetDirectory[i].Prefix));
        // Size counts bytes; dividing by the record size gives the records, each counted as one
        // block.
        blocks += query.HandSetDirectory[i].Size / sizeof(HandSetCodeRecord);
    }
    add(", %u mobile blocks, %u area-code records, %u calling-code records", static_cast<unsigned>(blocks),
        static_cast<unsigned>(info.CityCodeCount), static_cast<unsigned>(info.CountryCodeCount));
    add(", checksum %08x", static_cast<unsigned>(TablesChecksum(query)));
}

void DescribeProvenance(const char16_t* folder, char* text, std::size_t room) {
    // An empty text is the answer whenever the file cannot be found, opened or read, or is too
    // large.
    text[0] = 0;
    char16_t path[platform::MaxPathUnits];
    if (!ComposePath(path, folder, DataSetInfoFileName, u"")) return;
    const platform::FileHandle file = platform::OpenFileForReading(path);
    if (file == platform::InvalidFile) return;
    static char bytes[InfoFileMaxBytes + 1];
    std::uint32_t size = 0, done = 0;
    // An empty file skips the read and leaves done at 0, so it is parsed as having no lines.
    const bool read = platform::SizeOfFile(file, &size) && size <= InfoFileMaxBytes &&
                      (size == 0 || platform::ReadFromFile(file, bytes, size, &done));
    platform::CloseFile(file);
    if (!read) return;
    // The extra byte of the buffer holds this terminator, which the string searches below rely on
    // to stop.
    bytes[done] = 0;
    // The lines "key=value" of source, from (repeatable) and date, in the
    // order "SOURCE and FROM and FROM, made DATE"; the first of a key counts.
    std::size_t at = 0;
    bool any = false;
    auto add = [&](const char* piece, std::size_t n) {
        // A piece goes in whole or not at all, counting its terminator: with room 512 the text
        // holds at most 511 bytes.
        if (at + n + 1 > room) return;
        std::memcpy(text + at, piece, n);
        at += n;
        text[at] = 0;
    };
    const char* date = nullptr;
    std::size_t dateLength = 0;
    bool sourceSeen = false;
    // The first pass adds the source and remembers the date, the second adds the from lines, so
    // the order in the file does not matter.
    for (int pass = 0; pass < 2; ++pass)
        for (const char* line = bytes; *line != 0;) {
            const char* end = std::strchr(line, '\n');
            if (end == nullptr) end = line + std::strlen(line);
            std::size_t n = static_cast<std::size_t>(end - line);
            if (n > 0 && line[n - 1] == '\r') --n;
            auto is = [&](const char* key) {
                const std::size_t k = std::strlen(key);
                // Requiring n > k keeps the look at line[k] inside the line. A key with nothing
                // after its equals sign still matches, with a value of length 0.
                return n > k && std::strncmp(line, key, k) == 0 && line[k] == '=';
            };
            auto value = [&](const char* key) { return line + std::strlen(key) + 1; };
            // Valid only once is() has matched the same key; on a shorter line the subtraction
            // would wrap.
            auto length = [&](const char* key) { return n - std::strlen(key) - 1; };
            if (pass == 0 && is(InfoKeySource) && !sourceSeen) {
                sourceSeen = any = true;
                add(value(InfoKeySource), length(InfoKeySource));
            } else if (pass == 1 && is(InfoKeyFrom)) {
                if (any) add(" and ", 5);
                any = true;
                add(value(InfoKeyFrom), length(InfoKeyFrom));
            } else if (pass == 0 && is(InfoKeyDate) && date == nullptr) {
                date = value(InfoKeyDate);
                dateLength = length(InfoKeyDate);
            }
            // A last line without a line feed ends at the terminator, and stepping beyond that
            // would leave the text.
            line = *end == 0 ? end : end + 1;
        }
    // A date alone gives no text; it is added only after a source or from line.
    if (!any) {
        text[0] = 0;
        return;
    }
    if (date != nullptr) {
        add(", made ", 7);
        add(date, dateLength);
    }
}

void PrintProvenance(std::FILE* out) {
    char text[512];
    DescribeProvenance(BaseDataDir, text, sizeof text);
    if (text[0] != 0) std::fprintf(out, "data from: %s\n", text);
    DescribeProvenance(UpdateDataDir, text, sizeof text);
    if (text[0] != 0) std::fprintf(out, "update data from: %s\n", text);
}

}  // namespace whereabouts::command
