#include "datakit/data_set_identity.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "dataset/data_set_info.h"

namespace whereabouts::datakit {

namespace {

// File index of each fixed table, in the order the fingerprint takes them.
const struct {
    const char* Name;
    int Index;
} FingerprintOrder[] = {{"AllFileInfo.dat", 0},     {"CityCode.dat", 2},    {"CountryCode.dat", 3},
                        {"ProvinceAndCity.dat", 4}, {"CountryName.dat", 5}, {"CompanyAndCard.dat", 6}};

}  // namespace

Fingerprint FolderFingerprint(const DataSetFiles& files) {
    FingerprintHasher hasher;
    for (const auto& table : FingerprintOrder) {
        auto it = files.find(table.Name);
        if (it == files.end()) continue;
        hasher.AddTable(FixedTableTag(table.Index), it->second.data(), static_cast<std::uint32_t>(it->second.size()));
    }
    // The map orders names as text; two-digit prefixes sort the same way.
    for (const auto& [name, bytes] : files) {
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
    const char* text = reinterpret_cast<const char*>(bytes.data());
    const std::size_t size = bytes.size() < InfoFileMaxBytes ? bytes.size() : InfoFileMaxBytes;
    Fingerprint base;
    switch (ReadInfoBinding(text, size, size == bytes.size(), &base)) {
        case InfoBinding::Base: info.MadeForBase = FingerprintHex(base); break;
        case InfoBinding::Unreadable:
            info.BindingProblem = size == bytes.size() ? "its made-for-base is no fingerprint"
                                                       : std::to_string(bytes.size()) + " bytes, more than " +
                                                             std::to_string(InfoFileMaxBytes) +
                                                             ", with no made-for-base line in the first " +
                                                             std::to_string(InfoFileMaxBytes);
            break;
        case InfoBinding::None: break;
    }
    bool seenSource = false, seenDate = false, seenEarlier = false;
    std::size_t at = 0;
    InfoLine line;
    while (NextInfoLine(text, size, &at, &line)) {
        const std::string value = line.Value != nullptr ? std::string(line.Value, line.ValueBytes) : "";
        if (InfoKeyIs(line, InfoKeySource) && !seenSource) {
            seenSource = true;
            info.Source = value;
        } else if (InfoKeyIs(line, InfoKeyDate) && !seenDate) {
            seenDate = true;
            info.Date = value;
        } else if (InfoKeyIs(line, InfoKeyFrom)) {
            info.From.push_back(value);
        } else if (InfoKeyIs(line, InfoKeyFromEarlier) && !seenEarlier) {
            seenEarlier = true;
            char* end = nullptr;
            const unsigned long long n = std::strtoull(value.c_str(), &end, 10);
            if (!value.empty() && *end == '\0') info.FromEarlier = static_cast<std::size_t>(n);
        }
    }
    return info;
}

namespace {

// A value as one line of at most MaxInfoValueBytes: a line break in it would
// start another key, and it is cut where a UTF-8 sequence begins.
std::string InfoValue(const std::string& value) {
    std::string clean;
    for (char c : value)
        if (c != '\n' && c != '\r') clean += c;
    if (clean.size() <= MaxInfoValueBytes) return clean;
    std::size_t cut = MaxInfoValueBytes;
    while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80) --cut;
    return clean.substr(0, cut);
}

}  // namespace

std::vector<std::uint8_t> FormatDataSetInfo(const DataSetInfo& info) {
    std::string text;
    auto line = [&](const char* key, const std::string& value) {
        const std::string clean = InfoValue(value);
        if (!clean.empty()) text += std::string(key) + "=" + clean + "\n";
    };
    line(InfoKeyMadeForBase, info.MadeForBase);
    line(InfoKeySource, info.Source);
    line(InfoKeyDate, info.Date);
    // The latest sources; of the others only their count.
    const std::size_t dropped = info.From.size() > MaxInfoSources ? info.From.size() - MaxInfoSources : 0;
    if (info.FromEarlier + dropped != 0) line(InfoKeyFromEarlier, std::to_string(info.FromEarlier + dropped));
    for (std::size_t i = dropped; i < info.From.size(); ++i) line(InfoKeyFrom, info.From[i]);
    return {text.begin(), text.end()};
}

DataSetInfo InfoOf(const DataSetFiles& files) {
    auto it = files.find(DataSetInfoFileNameUtf8);
    return it == files.end() ? DataSetInfo{} : ParseDataSetInfo(it->second);
}

std::string ProvenanceText(const DataSetInfo& info) {
    std::vector<std::string> items;
    if (!info.Source.empty()) items.push_back(info.Source);
    if (info.FromEarlier != 0)
        items.push_back(std::to_string(info.FromEarlier) + " earlier file" + (info.FromEarlier == 1 ? "" : "s"));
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
        if (end != epoch && *end == '\0' && value >= 0) now = static_cast<std::time_t>(value);
    }
    std::tm day{};
#if defined(_WIN32)
    gmtime_s(&day, &now);
#else
    gmtime_r(&now, &day);
#endif
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &day);
    return text;
}

}  // namespace whereabouts::datakit
