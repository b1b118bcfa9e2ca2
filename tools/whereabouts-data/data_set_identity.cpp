#include "data_set_identity.h"

#include <cstdlib>
#include <ctime>

#include "dataset/data_set_info.h"

namespace whereabouts::datatool {

namespace {

// File index of each fixed table, in the order the fingerprint takes them.
const struct {
    const char* Name;
    // The number handed to FixedTableTag; no row uses 1.
    int Index;
} FingerprintOrder[] = {{"AllFileInfo.dat", 0},     {"CityCode.dat", 2},    {"CountryCode.dat", 3},
                        {"ProvinceAndCity.dat", 4}, {"CountryName.dat", 5}, {"CompanyAndCard.dat", 6}};

}  // namespace

Fingerprint FolderFingerprint(const DataSetFiles& files) {
    FingerprintHasher hasher;
    for (const auto& table : FingerprintOrder) {
        auto it = files.find(table.Name);
        // An absent table is skipped, so a folder that holds just some tables still gets a
        // fingerprint. An empty file is present and is added with size 0.
        if (it == files.end()) continue;
        hasher.AddTable(FixedTableTag(table.Index), it->second.data(), static_cast<std::uint32_t>(it->second.size()));
    }
    // The map orders names as text; two-digit prefixes sort the same way.
    for (const auto& [name, bytes] : files) {
        // The English, time-zone and number-kind tables give 0 here as well, so changing them
        // leaves the fingerprint as it was.
        const int prefix = HandSetFilePrefix(name);
        if (prefix == 0) continue;
        hasher.AddTable(HandSetTableTag(prefix), bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    return hasher.Finish();
}

std::string FingerprintHex(const Fingerprint& fingerprint) {
    char text[33];
    FingerprintText(fingerprint, text);
    return text;
}

DataSetInfo ParseDataSetInfo(const std::vector<std::uint8_t>& bytes) {
    DataSetInfo info;
    if (bytes.size() > InfoFileMaxBytes) return info;
    const std::string text(bytes.begin(), bytes.end());
    bool seenBase = false, seenSource = false, seenDate = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == InfoKeyMadeForBase && !seenBase) {
            seenBase = true;
            Fingerprint parsed;
            if (ParseFingerprintText(value.data(), value.size(), &parsed)) info.MadeForBase = FingerprintHex(parsed);
        } else if (key == InfoKeySource && !seenSource) {
            seenSource = true;
            info.Source = value;
        } else if (key == InfoKeyDate && !seenDate) {
            seenDate = true;
            info.Date = value;
        } else if (key == InfoKeyFrom) {
            info.From.push_back(value);
        }
    }
    return info;
}

std::vector<std::uint8_t> FormatDataSetInfo(const DataSetInfo& info) {
    std::string text;
    auto line = [&](const char* key, const std::string& value) {
        // A value is one line; a line break in it would start another key.
        std::string clean;
        for (char c : value)
            if (c != '\n' && c != '\r') clean += c;
        if (!clean.empty()) text += std::string(key) + "=" + clean + "\n";
    };
    line(InfoKeyMadeForBase, info.MadeForBase);
    line(InfoKeySource, info.Source);
    line(InfoKeyDate, info.Date);
    for (const auto& from : info.From) line(InfoKeyFrom, from);
    return {text.begin(), text.end()};
}

DataSetInfo InfoOf(const DataSetFiles& files) {
    auto it = files.find(DataSetInfoFileNameUtf8);
    return it == files.end() ? DataSetInfo{} : ParseDataSetInfo(it->second);
}

std::string ProvenanceText(const DataSetInfo& info) {
    std::vector<std::string> items;
    if (!info.Source.empty()) items.push_back(info.Source);
    items.insert(items.end(), info.From.begin(), info.From.end());
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) text += (i ? " and " : "from ") + items[i];
    if (!info.Date.empty()) text += (text.empty() ? "made " : ", made ") + info.Date;
    return text;
}

std::string TodayText() {
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        const long long value = std::strtoll(epoch, &end, 10);
        // A value that is empty, negative or not wholly a number is ignored, and the clock's time
        // stays.
        if (end != epoch && *end == '\0' && value >= 0) now = static_cast<std::time_t>(value);
    }
    std::tm day{};
#if defined(_WIN32)
    // The two platforms take the same arguments in opposite order.
    gmtime_s(&day, &now);
#else
    gmtime_r(&now, &day);
#endif
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &day);
    return text;
}

}  // namespace whereabouts::datatool
