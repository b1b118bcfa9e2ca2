/*
 * Loads three TAB-separated tables and answers the lookups that turn geocoder text into names that
 * fit the data set. Load reads each file through ReadTable, which checks the shape of the lines,
 * and then checks the meaning of the fields itself. The lookups work on what Load stored. Fit also
 * notes which shortenings it used, so UnusedShortenings tells something useful only after the
 * names have been fitted.
 */
#include "datakit/import/import_tables.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace whereabouts::datakit::importer {

// Counts lead bytes instead of decoding: "广东省" is nine bytes, of which six are continuation bytes,
// so it has 3 units. The text is taken to be valid UTF-8.
int Utf16Units(const std::string& utf8) {
    int units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue;       // continuation byte
        units += (c >= 0xF0) ? 2 : 1;           // four-byte forms need a surrogate pair
    }
    return units;
}

namespace {

bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads the data lines of a TAB-separated table: '#' comments and blank
// lines are skipped; every other line must have between minFields and
// maxFields fields, none of them empty.
bool ReadTable(const std::string& path, size_t minFields, size_t maxFields,
               std::vector<std::pair<int, std::vector<std::string>>>& rows, std::string& error) {
    // Binary mode leaves line ends as they are, and the '\r' of a CRLF file is removed below, so
    // it does not end up in the last field.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Skipped lines are counted as well, so that messages give the line number an editor
        // shows.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t')) fields.push_back(field);
        // getline yields no field after a final TAB. Adding it here makes "a\t" two fields, so a
        // two-column table reports an empty field and not a wrong count.
        if (!line.empty() && line.back() == '\t') fields.push_back("");
        if (fields.size() < minFields || fields.size() > maxFields) {
            error = path + ":" + std::to_string(number) + ": expected " + std::to_string(minFields) +
                    (minFields == maxFields ? "" : " to " + std::to_string(maxFields)) + " fields";
            return false;
        }
        for (const std::string& f : fields) {
            if (f.empty()) {
                error = path + ":" + std::to_string(number) + ": empty field";
                return false;
            }
        }
        rows.emplace_back(number, std::move(fields));
    }
    return true;
}

}  // namespace

// Meant for one call on a fresh object: it adds to the members without clearing them, so a second
// call would find its own shortenings as duplicates. After a failure the tables read so far stay
// filled.
bool ImportTables::Load(const std::string& dir, std::string& error) {
    std::vector<std::pair<int, std::vector<std::string>>> rows;

    // provinces.tsv: name, kind ("province" or "municipality").
    const std::string provincesPath = dir + "/provinces.tsv";
    if (!ReadTable(provincesPath, 2, 2, rows, error)) return false;
    for (auto& [line, f] : rows) {
        if (f[1] != "province" && f[1] != "municipality") {
            error = provincesPath + ":" + std::to_string(line) + ": kind must be province or municipality";
            return false;
        }
        // Checked here because province names are later stored without going through Fit.
        if (Utf16Units(f[0]) > ProvinceUnits) {
            error = provincesPath + ":" + std::to_string(line) + ": longer than 8 units";
            return false;
        }
        provinces_.push_back({f[0], f[1] == "municipality"});
    }
    // Longest names first, so that a description is split at the longest
    // province-level name that begins it.
    std::stable_sort(provinces_.begin(), provinces_.end(), [](const auto& a, const auto& b) {
        return a.Name.size() > b.Name.size();
    });

    // shortenings.tsv: long name, short name, reason.
    rows.clear();
    // The length of a short name is not checked here, since the permitted width depends on the
    // field; Fit checks it on use.
    const std::string shorteningsPath = dir + "/shortenings.tsv";
    if (!ReadTable(shorteningsPath, 3, 3, rows, error)) return false;
    for (auto& [line, f] : rows) {
        if (!shortenings_.emplace(f[0], Shortening{f[1], f[2]}).second) {
            error = shorteningsPath + ":" + std::to_string(line) + ": name given twice";
            return false;
        }
    }

    // carriers.tsv: prefix of three or four digits, carrier.
    rows.clear();
    const std::string carriersPath = dir + "/carriers.tsv";
    if (!ReadTable(carriersPath, 2, 2, rows, error)) return false;
    for (auto& [line, f] : rows) {
        const std::string where = carriersPath + ":" + std::to_string(line) + ": ";
        if (!AllDigits(f[0]) || f[0].size() < 3 || f[0].size() > 4) {
            error = where + "prefix must be three or four digits";
            return false;
        }
        if (Utf16Units(f[1]) > CarrierUnits) {
            error = where + "carrier longer than 8 units";
            return false;
        }
        if (!carriers_.emplace(f[0], f[1]).second) {
            error = where + "prefix given twice";
            return false;
        }
    }
    return true;
}

const ProvinceName* ImportTables::ProvinceOf(const std::string& description) const {
    for (const ProvinceName& p : provinces_) {
        // A description shorter than the name compares unequal, so it needs no check of its own.
        // The pointer returned refers into provinces_ and holds as long as that vector is
        // unchanged.
        if (description.compare(0, p.Name.size(), p.Name) == 0) return &p;
    }
    return nullptr;
}

const ProvinceName* ImportTables::MunicipalityByBareName(const std::string& text) const {
    for (const ProvinceName& p : provinces_) {
        // The whole text must be the bare name: "天津" matches "天津市", but "天津" followed by anything
        // else does not.
        if (p.Municipality && p.Name == text + "市") return &p;
    }
    return nullptr;
}

bool ImportTables::Fit(const std::string& name, int units, const char* what, std::string& fitted,
                       std::string& error) {
    // A name that fits is kept even when the table has a shortening for it, and that entry then
    // remains unused. With 8 units, a name of 8 passes and one of 9 needs an entry.
    if (Utf16Units(name) <= units) {
        fitted = name;
        return true;
    }
    auto found = shortenings_.find(name);
    if (found == shortenings_.end()) {
        error = std::string(what) + " \"" + name + "\" is longer than " + std::to_string(units) +
                " units and shortenings.tsv has no entry for it";
        return false;
    }
    if (Utf16Units(found->second.Short) > units) {
        error = std::string(what) + " \"" + name + "\": its shortening \"" + found->second.Short +
                "\" is still longer than " + std::to_string(units) + " units";
        return false;
    }
    // Recorded only after the shortening has proved short enough, under the long name that is the
    // key of shortenings_.
    usedShortenings_.insert(name);
    fitted = found->second.Short;
    return true;
}

std::string ImportTables::CarrierOf(const std::string& block) const {
    // Four digits are tried before three, so an entry "1349" overrides "134" for block 1349012,
    // while 1348012 falls back to "134". An empty result can only mean no match, because ReadTable
    // rejects empty carriers.
    for (size_t length = 4; length >= 3; --length) {
        auto found = carriers_.find(block.substr(0, length));
        if (found != carriers_.end()) return found->second;
    }
    return {};
}

std::vector<std::string> ImportTables::UnusedShortenings() const {
    std::vector<std::string> unused;
    for (const auto& [name, s] : shortenings_) {
        if (!usedShortenings_.count(name)) unused.push_back(name);
    }
    return unused;
}

}  // namespace whereabouts::datakit::importer
