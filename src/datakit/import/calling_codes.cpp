#include "datakit/import/calling_codes.h"

#include <algorithm>
#include <map>

namespace whereabouts::datakit::importer {

namespace {

// Works out which regions of one shared calling code own numbers that begin
// with a national prefix, by asking the metadata about sample numbers:
// every example number of the code's regions, and numbers made from the
// prefix, every combination of the next few digits, and two fillers.
class PrefixOwners {
public:
    PrefixOwners(const GeocoderSource& source, int callingCode, std::vector<std::string> regions)
        : source_(source), callingCode_(callingCode), regions_(std::move(regions)) {
        for (const std::string& region : regions_) {
            for (const std::string& example : source_.ExampleNumbers(region)) {
                examples_.push_back(example);
                lengths_.insert(example.size());
            }
        }
    }

    // The owners of prefix, in the order of the code's regions.
    std::vector<std::string> Of(const std::string& prefix) const {
        std::set<std::string> found;
        for (const std::string& example : examples_) {
            if (example.compare(0, prefix.size(), prefix) == 0) {
                found.insert(source_.RegionOf(callingCode_, example));
            }
        }
        // Wide fans close to the code's start, narrow ones deeper down, where
        // owners are already few: three digits after a one-digit prefix,
        // two after a two-digit one, then one.
        const size_t fan = prefix.size() <= 1 ? 3 : prefix.size() == 2 ? 2 : 1;
        for (size_t length : lengths_) {
            if (length <= prefix.size()) continue;
            const size_t digits = std::min(fan, length - prefix.size());
            int combinations = 1;
            for (size_t i = 0; i < digits; ++i) combinations *= 10;
            for (int c = 0; c < combinations; ++c) {
                std::string head = std::to_string(c);
                head.insert(0, digits - head.size(), '0');
                for (const char* filler : {"5555555555555555", "2345678901234567"}) {
                    std::string number = prefix + head;
                    number.append(filler, length - number.size());
                    found.insert(source_.RegionOf(callingCode_, number));
                }
            }
        }
        std::vector<std::string> owners;
        for (const std::string& region : regions_) {
            if (found.count(region)) owners.push_back(region);
        }
        return owners;
    }

private:
    const GeocoderSource& source_;
    int callingCode_;
    std::vector<std::string> regions_;
    std::vector<std::string> examples_;
    std::set<size_t> lengths_;
};

struct Refinement {
    const PrefixOwners& Owners;
    size_t MaxPrefixDigits;
    // prefix -> owners, for the prefixes that answer differently from the
    // nearest shorter code above them.
    std::map<std::string, std::vector<std::string>> Split;

    void Visit(const std::string& prefix, const std::vector<std::string>& above) {
        const std::vector<std::string> owners = Owners.Of(prefix);
        if (owners.empty()) return;   // no number here: the code above answers
        if (owners != above) Split[prefix] = owners;
        if (owners.size() > 1 && prefix.size() < MaxPrefixDigits) {
            for (char d = '0'; d <= '9'; ++d) Visit(prefix + d, owners);
        }
    }
};

}  // namespace

bool ImportCallingCodes(const GeocoderSource& source, ImportTables& tables,
                        CallingCodeImport& result, EnglishNames& english, std::string& error) {
    result = CallingCodeImport{};
    std::map<std::string, std::string> names;   // region -> fitted name
    auto nameOf = [&](const std::string& region, std::string& name) {
        auto known = names.find(region);
        if (known != names.end()) {
            name = known->second;
            return true;
        }
        const std::string full = source.RegionName(region);
        if (full.empty() || full == region) {
            error = "region " + region + " has no Chinese name";
            return false;
        }
        if (!tables.Fit(full, CountryUnits, "country", name, error)) return false;
        std::string inEnglish = source.RegionNameInEnglish(region);
        if (inEnglish == region) inEnglish.clear();  // ICU's fallback: no English name
        if (!english.AddCountry(name, inEnglish, error)) return false;
        names[region] = name;
        return true;
    };
    auto add = [&](const std::string& code, const std::vector<std::string>& regions) {
        CallingCode entry{code, {}};
        for (const std::string& region : regions) {
            std::string name;
            if (!nameOf(region, name)) return false;
            entry.Countries.push_back(name);
            result.Countries.insert(name);
        }
        result.Codes.push_back(std::move(entry));
        return true;
    };

    for (int code : source.CallingCodes()) {
        const std::vector<std::string> regions = source.RegionsOf(code);
        if (regions.empty()) continue;
        const std::string digits = std::to_string(code);
        if (!add(digits, regions)) return false;
        ++result.PlainCodes;
        if (regions.size() == 1) continue;

        ++result.SharedCodes;
        PrefixOwners owners(source, code, regions);
        Refinement refinement{owners, MaxCallingCodeDigits - digits.size(), {}};
        for (char d = '0'; d <= '9'; ++d) refinement.Visit(std::string(1, d), regions);
        for (const auto& [prefix, prefixOwners] : refinement.Split) {
            if (!add(digits + prefix, prefixOwners)) return false;
            ++result.PrefixCodes;
        }
    }
    for (int code : source.GlobalNetworkCodes()) result.SkippedGlobalCodes.push_back(code);

    std::stable_sort(result.Codes.begin(), result.Codes.end(),
                     [](const CallingCode& a, const CallingCode& b) {
                         return std::stoul(a.Code) < std::stoul(b.Code);
                     });
    // Calling codes are prefix-free, so a national prefix never makes a code
    // that the metadata has already; a repeat would be a fault of the above.
    for (size_t i = 1; i < result.Codes.size(); ++i) {
        if (result.Codes[i].Code == result.Codes[i - 1].Code) {
            error = "calling code " + result.Codes[i].Code + " made twice";
            return false;
        }
    }
    return true;
}

}  // namespace whereabouts::datakit::importer
