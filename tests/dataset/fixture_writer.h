// Lays out data files for tests: records in the formats of the data set,
// written into temporary folders.
#pragma once

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "dataset/data_fingerprint.h"
#include "query/table_records.h"
#include "support/utf_text.h"

namespace whereabouts::fixture {

namespace fs = std::filesystem;
using testing::Utf16;

using Bytes = std::vector<unsigned char>;

template <typename Record>
Bytes BytesOf(const std::vector<Record>& records) {
    Bytes bytes(records.size() * sizeof(Record));
    if (!bytes.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
    return bytes;
}

inline Bytes Filled(std::size_t size, unsigned char value) { return Bytes(size, value); }

inline void WriteFile(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void SetName(char16_t* field, std::size_t units, const std::string& utf8) {
    const std::u16string name = Utf16(utf8);
    for (std::size_t i = 0; i < units; ++i) field[i] = i < name.size() ? name[i] : 0;
}

inline HandSetCodeRecord HandSet(std::int32_t key, std::uint8_t province = 0,
                                 std::uint8_t city = 0, std::uint8_t card = 0,
                                 std::uint8_t carrier = 0) {
    return HandSetCodeRecord{key, province, city, card, carrier};
}

struct Province {
    std::string Name;
    std::vector<std::string> Cities;
};

inline Bytes ProvinceAndCityTable(const std::vector<Province>& provinces) {
    std::vector<ProvinceAndCityEntry> entries(provinces.size());
    for (std::size_t p = 0; p < provinces.size(); ++p) {
        std::memset(&entries[p], 0, sizeof entries[p]);
        SetName(entries[p].ProvinceName, ShortNameUnits, provinces[p].Name);
        for (std::size_t c = 0; c < provinces[p].Cities.size(); ++c)
            SetName(entries[p].CityNames[c], ShortNameUnits, provinces[p].Cities[c]);
    }
    return BytesOf(entries);
}

inline Bytes CountryNameTable(const std::vector<std::string>& names) {
    std::vector<CountryNameEntry> entries(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        SetName(entries[i].Name, CountryNameUnits, names[i]);
    return BytesOf(entries);
}

inline Bytes CompanyAndCardTable(const std::vector<std::string>& carriers) {
    std::vector<CompanyAndCardEntry> entries(carriers.size());
    for (std::size_t i = 0; i < carriers.size(); ++i) {
        std::memset(&entries[i], 0, sizeof entries[i]);
        SetName(entries[i].CarrierName, ShortNameUnits, carriers[i]);
    }
    return BytesOf(entries);
}

// A summary record whose every byte is marked, so that tests see which
// bytes the loader leaves as the file holds them.
inline Bytes AllFileInfoTable(unsigned char mark) {
    Bytes bytes(sizeof(AllFileInfoRecord));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(mark + i);
    return bytes;
}

// A new temporary folder of this process alone, removed with everything in
// it. On POSIX mkdtemp makes it, open to its owner only; on Windows a folder
// of a random name is made in the user's temporary folder (GetTempPathW and
// CreateDirectoryW underneath), trying again while the name is taken.
class TempFolder {
public:
    TempFolder() {
#ifdef _WIN32
        std::random_device seed;
        std::mt19937_64 random(seed());
        const fs::path temp = fs::temp_directory_path();
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const fs::path candidate = temp / ("whereabouts-" + std::to_string(random() % 1000000000));
            std::error_code error;
            if (fs::create_directory(candidate, error)) path_ = candidate;
        }
        if (path_.empty()) std::abort();
#else
        std::string pattern = (fs::temp_directory_path() / "whereabouts-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
#endif
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// A folder as the library names it: UTF-16, ending with a separator.
inline std::u16string FolderText(const fs::path& folder) {
#ifdef _WIN32
    return fs::path(folder).make_preferred().u16string() + u"\\";
#else
    return Utf16(folder.string()) + u"/";
#endif
}

inline std::string HandSetFile(int prefix) {
    return "HandSetCode_" + std::to_string(prefix) + ".dat";
}

// The small data set that end-to-end tests answer from: two provinces, one
// handset table, a few area codes and calling codes.
struct SmallDataSet {
    static std::vector<Province> Provinces() {
        return {{"广东", {"广州", "深圳", "佛山"}}, {"北京", {"北京"}}};
    }
    static std::vector<CityCodeRecord> AreaCodes() {
        return {{10, 1, 0}, {20, 0, 0}, {755, 0, 1}, {757, 0, 2}};
    }
    static std::vector<std::string> Countries() { return {"美国", "加拿大", "英国"}; }
    static std::vector<CountryCodeRecord> CallingCodes() { return {{1, 0}, {1, 1}, {44, 2}}; }

    // Writes the six fixed tables into folder.
    static void WriteFixedTables(const fs::path& folder) {
        WriteFile(folder / "CompanyAndCard.dat", CompanyAndCardTable({"移动", "联通"}));
        WriteFile(folder / "CityCode.dat", BytesOf(AreaCodes()));
        WriteFile(folder / "CountryCode.dat", BytesOf(CallingCodes()));
        WriteFile(folder / "CountryName.dat", CountryNameTable(Countries()));
        WriteFile(folder / "ProvinceAndCity.dat", ProvinceAndCityTable(Provinces()));
        WriteFile(folder / "AllFileInfo.dat", Bytes(sizeof(AllFileInfoRecord), 0));
    }
};

// A folder's fingerprint as the data tool takes it, written out here on its
// own: the library's must be the same, or no update would ever match.
inline Fingerprint FolderPrintByConvention(const fs::path& folder) {
    static const std::pair<int, const char*> fixed[] = {
        {0, "AllFileInfo.dat"},     {2, "CityCode.dat"},    {3, "CountryCode.dat"},
        {4, "ProvinceAndCity.dat"}, {5, "CountryName.dat"}, {6, "CompanyAndCard.dat"}};
    FingerprintHasher hasher;
    for (const auto& [index, name] : fixed) {
        if (!fs::exists(folder / name)) continue;
        const Bytes bytes = ReadFile(folder / name);
        hasher.AddTable(FixedTableTag(index), bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    for (int prefix = 10; prefix <= 99; ++prefix) {
        if (!fs::exists(folder / HandSetFile(prefix))) continue;
        const Bytes bytes = ReadFile(folder / HandSetFile(prefix));
        hasher.AddTable(HandSetTableTag(prefix), bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    return hasher.Finish();
}

inline std::string Text(const Fingerprint& print) {
    char text[33];
    FingerprintText(print, text);
    return text;
}

}  // namespace whereabouts::fixture
