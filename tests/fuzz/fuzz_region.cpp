/*
 * Loads a data set into the process's own memory and checks the query's answers for it. LoadRegion
 * plans the folders given to SetFolders, lays the tables and the answer index into one buffer and
 * points the shared QueryWhereabouts object at it; Ask then compares answers found through the
 * index with those of the searches. SplitFiles and WriteFolder turn fuzz bytes into files to load,
 * so folders must be set and filled before loading.
 */
#include "fuzz_region.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dataset/build_answer_index.h"
#include "dataset/data_files.h"
#include "dataset/load_table_region.h"
#include "dataset/plan_data_set.h"
#include "dataset/region_descriptor.h"
#include "platform/utf8_text.h"
#include "query/answer_number.h"
#include "query/optional_searches.h"
#include "query/query_object.h"
#include "query/text16.h"
#include "support/reset_query_object.h"
#include "whereabouts.h"

namespace whereabouts {

namespace fuzz {

namespace fs = std::filesystem;

namespace {

std::vector<std::uint64_t> region;

void SetFolder(char16_t* folder, const std::string& path) {
    if (!text::Utf8ToUtf16(path.c_str(), folder, platform::MaxPathUnits, text::IllFormed::Escape)) std::abort();
}

const char* const FixedNames[] = {"AllFileInfo.dat",     "CityCode.dat",    "CountryCode.dat",
                                  "ProvinceAndCity.dat", "CountryName.dat", "CompanyAndCard.dat"};
const char* const OptionalNames[] = {"ProvinceAndCityEn.dat", "CarrierNameEn.dat", "CountryNameEn.dat",
                                     "TimeZoneCode.dat",      "TimeZoneName.dat",  "NumberKind.dat"};

}  // namespace

void SetFolders(const std::string& base, const std::string& update) {
    SetFolder(BaseDataDir, base);
    SetFolder(UpdateDataDir, update);
}

void ForgetRegion() {
    // The query object lets go first, because its ViewBase points into the buffer that is cleared
    // next.
    testing::ResetQueryObject(testing::HeldRegion::Forget);
    region.clear();
}

bool LoadRegion() {
    ForgetRegion();
    if (PlanDataSet() == 0) return false;
    // The tables, and after them the answer index, as the creator lays them
    // out.
    const std::uint64_t tables = TableRegionBytes();
    const std::uint64_t indexAt = AnswerIndexStart(tables);
    const std::uint64_t room = AnswerIndexRoom();
    // Rounds the byte count up to whole 64-bit words, which also keep the base aligned for the
    // tables: 17 bytes give (17 + 7) / 8 = 3 words.
    region.assign((indexAt + room + 7) / 8, 0);
    QueryWhereabouts.ViewBase = region.data();
    // The view covers the tables alone; the index lies beyond it and is reached through Answers.
    QueryWhereabouts.ViewSize = tables;
    if (LoadTableRegion() == 1) {
        auto* index = reinterpret_cast<unsigned char*>(region.data()) + indexAt;
        const std::uint32_t bytes = BuildAnswerIndex(index, room);
        // Tables that do not load give false, but an index that fails in the room computed for it
        // aborts.
        if (bytes == 0 || !AdoptAnswerIndex(index, bytes, &QueryWhereabouts.Answers)) std::abort();
        return true;
    }
    ForgetRegion();
    return false;
}

int Ask(const char16_t* number) {
    constexpr WhereaboutsUnit Mark = 0xA5A5;
    WhereaboutsUnit answer[WHEREABOUTS_ANSWER_UNITS];
    for (auto& unit : answer) unit = Mark;
    const int result = GetWhereabouts(number, answer);
    // The answer index gives what the searches give.
    char16_t searched[WHEREABOUTS_ANSWER_UNITS];
    const AnswerIndexView index = QueryWhereabouts.Answers;
    // With an empty index view the next call must answer by the searches; the real view is put
    // back straight after, for later calls.
    QueryWhereabouts.Answers = AnswerIndexView{};
    const int expected = AnswerNumber(number, searched);
    QueryWhereabouts.Answers = index;
    if (result != expected || std::u16string(answer) != searched) std::abort();
    if (result != WHEREABOUTS_ANSWERED && result != WHEREABOUTS_NO_ANSWER) std::abort();
    int length = 0;
    while (length < WHEREABOUTS_MAX_WRITTEN_UNITS && answer[length] != 0) ++length;
    if (length == WHEREABOUTS_MAX_WRITTEN_UNITS) std::abort();  // no NUL within 520 units
    if (result == WHEREABOUTS_NO_ANSWER && length != 0) std::abort();
    // Starts after the NUL: an answer of 3 units fills 0 to 3, so units from 4 on must still hold
    // Mark.
    for (int i = length + 1; i < WHEREABOUTS_ANSWER_UNITS; ++i)
        if (answer[i] != Mark) std::abort();  // written beyond the answer

    // The optional tables: the English answer of the same records, within
    // the same bounds; the time zones and kind of the number's digits, found
    // inside their tables.
    for (auto& unit : answer) unit = Mark;
    char16_t* english = reinterpret_cast<char16_t*>(answer);
    if (AnswerNumberInEnglish(number, english) != result) std::abort();
    length = 0;
    while (length < WHEREABOUTS_MAX_WRITTEN_UNITS && english[length] != 0) ++length;
    if (length == WHEREABOUTS_MAX_WRITTEN_UNITS) std::abort();
    for (int i = length + 1; i < WHEREABOUTS_ANSWER_UNITS; ++i)
        if (answer[i] != Mark) std::abort();
    // The index's English answer is the searches' too.
    QueryWhereabouts.Answers = AnswerIndexView{};
    const int expectedEnglish = AnswerNumberInEnglish(number, searched);
    QueryWhereabouts.Answers = index;
    if (expectedEnglish != result || std::u16string(english) != searched) std::abort();
    const int digits = TextLengthUpTo16(number, 16);
    CodeRun run;
    if (FindTimeZoneRun(QueryWhereabouts, number, digits, &run)) {
        const auto records = QueryWhereabouts.TimeZoneCodeSize / sizeof(TimeZoneCodeRecord);
        // Negative values are ruled out before the 64-bit sum. With 8 records, First 5 and Length
        // 3 pass, while Length 4 reaches 9 and aborts.
        if (run.First < 0 || run.Length < 1 || static_cast<std::uint64_t>(run.First) + run.Length > records)
            std::abort();
        int units = 0;
        // The names are dropped; the lookups run for the reads they make.
        for (int i = 0; i < run.Length; ++i)
            TimeZoneNameOf(QueryWhereabouts, QueryWhereabouts.TimeZoneCodeTable[run.First + i].ZoneIndex, &units);
    }
    NumberKindRecord kind;
    FindNumberKind(QueryWhereabouts, number, digits, &kind);
    return result;
}

void WriteFolder(const std::string& folder, const Files& files) {
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    // Files left from an earlier input would otherwise join this data set.
    for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove(entry.path(), ignored);
    for (const auto& [name, bytes] : files) {
        std::ofstream out(folder + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

namespace {

// The process id keeps harnesses running side by side out of each other's folders.
std::string ProcessFolder() {
    return (fs::temp_directory_path() / ("whereabouts-fuzz-" + std::to_string(::getpid()))).string();
}

void RemoveProcessFolder() {
    std::error_code ignored;
    fs::remove_all(ProcessFolder(), ignored);
}

}  // namespace

std::string ScratchFolder(const char* name) {
    // A static initializer runs once, so the exit handler is registered once however many folders
    // are asked for.
    static const bool removedAtExit = std::atexit(RemoveProcessFolder) == 0;
    (void)removedAtExit;
    std::string folder = ProcessFolder() + "/" + name + "/";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder, ignored);
    return folder;
}

void SplitFiles(const std::uint8_t* data, std::size_t size, Files& first, Files& second) {
    std::size_t at = 0;
    // A tail of one or two bytes is too short for a record header and is dropped.
    while (at + 3 <= size) {
        const std::uint8_t choice = data[at];
        std::size_t length = data[at + 1] | (std::size_t{data[at + 2]} << 8);
        at += 3;
        if (length > size - at) length = size - at;
        const std::uint8_t which = choice & 0x7F;
        std::string name;
        if (which < 6) {
            name = FixedNames[which];
        } else if (which >= 100 && which < 106) {
            name = OptionalNames[which - 100];
        } else {
            char handSet[32];
            // Wraps the remaining choices into 10 to 99: 6 gives 10, 95 gives 99, 96 gives 10
            // again and 106 gives 20.
            std::snprintf(handSet, sizeof handSet, "HandSetCode_%02d.dat", 10 + (which - 6) % 90);
            name = handSet;
        }
        auto& files = choice & 0x80 ? second : first;
        // A later record with the same name in the same map replaces the earlier bytes.
        files[name].assign(data + at, data + at + length);
        at += length;
    }
}

}  // namespace fuzz
}  // namespace whereabouts
