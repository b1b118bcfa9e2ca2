// Small sources and folders for the tests of whereabouts-data.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datakit/datakit.h"

namespace whereabouts::datakit::testing {

namespace fs = std::filesystem;

// A source set with the file names a build in folder "" would report.
inline SourceSet Source(std::string mobile, std::string areas, std::string calling, std::string names = {}) {
    SourceSet set;
    set.Mobile = {"mobile.tsv", std::move(mobile)};
    set.AreaCodes = {"areacodes.tsv", std::move(areas)};
    set.CallingCodes = {"callingcodes.tsv", std::move(calling)};
    set.HasNames = !names.empty();
    set.Names = {"names.tsv", std::move(names)};
    return set;
}

inline DataSetTables Compile(const SourceSet& source) {
    DataSetTables tables;
    Diagnostics diagnostics;
    bool ok = CompileSource(source, tables, diagnostics);
    EXPECT_TRUE(ok);
    for (const auto& e : diagnostics.Errors) ADD_FAILURE() << e;
    return tables;
}

// What the answer of a block holds: province, city, carrier and card type.
inline std::string Describe(const NameTables& names, const HandSetCodeRecord& r) {
    const auto& province = names.Provinces.at(r.ProvinceIndex);
    const auto& carrier = names.Carriers.at(r.CarrierIndex);
    return ToUtf8(province.Name) + "|" + ToUtf8(province.Cities.at(r.CityIndex)) + "|" + ToUtf8(carrier.Name) + "|" +
           (r.CardTypeIndex < carrier.CardTypes.size() ? ToUtf8(carrier.CardTypes[r.CardTypeIndex]) : "");
}

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder() {
        std::string templ = (fs::temp_directory_path() / "datakit-test-XXXXXX").string();
        Path = mkdtemp(templ.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(Path, ignored);
    }
    fs::path Path;
};

inline void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file of a folder with its contents.
inline std::map<std::string, std::string> FolderContents(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder))
        contents[entry.path().filename().string()] = ReadText(entry.path());
    return contents;
}

// A source folder and the output a build writes beside it, in a temporary
// folder of their own.
class BuildOutputTest : public ::testing::Test {
protected:
    fs::path Src() const { return temp.Path / "src"; }
    fs::path Out() const { return temp.Path / "out"; }
    int Build() { return RunBuild(Src().string(), Out().string(), err); }
    // The names in the temporary folder, sorted: the source, the output and
    // whatever else a build left beside them.
    std::vector<std::string> Beside() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp.Path)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder temp;
    std::ostringstream err;
};

}  // namespace whereabouts::datakit::testing

namespace whereabouts::datakit::testing {

// The data set that the library loads from a base folder and an update
// folder: an update handset record replaces the base record of its key or is
// added; the update copy of any other table replaces the base copy whole.
inline DataSetFiles MergeUpdate(DataSetFiles files, const DataSetFiles& update) {
    for (const auto& [name, bytes] : update) {
        if (HandSetFilePrefix(name) == 0) {
            files[name] = bytes;
            continue;
        }
        std::map<std::int32_t, HandSetCodeRecord> merged;
        const std::vector<std::uint8_t>* sources[] = {&files[name], &bytes};
        for (const std::vector<std::uint8_t>* source : sources)
            for (std::size_t at = 0; at + sizeof(HandSetCodeRecord) <= source->size(); at += sizeof(HandSetCodeRecord)) {
                HandSetCodeRecord r;
                std::memcpy(&r, source->data() + at, sizeof r);
                merged[r.Key] = r;
            }
        std::vector<HandSetCodeRecord> records;
        for (const auto& [key, r] : merged) records.push_back(r);
        files[name] = EncodeHandSetTable(records);
    }
    return files;
}

// Every block of a data set with what its answer holds, by seven-digit block.
inline std::map<std::string, std::string> BlockAnswers(const DataSetFiles& files) {
    DataSetTables tables = DecodeDataSet(files);
    std::map<std::string, std::string> answers;
    for (const auto& [prefix, records] : tables.HandSets)
        for (const auto& r : records) {
            char block[8];
            std::snprintf(block, sizeof block, "%02d%05d", prefix, r.Key);
            answers[block] = Describe(tables.Names, r);
        }
    return answers;
}

}  // namespace whereabouts::datakit::testing
