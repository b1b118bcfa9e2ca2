/*
 * Turns the TAB-separated tables of a data folder into the vectors and maps the tests look names
 * up in. ReadTsv splits a file into rows of fields; BundledData::Read runs it on one table after
 * another and stops at the first row with a wrong field count. Rows are added to what the object
 * already holds, so Read belongs on a fresh object.
 */
#include "bundled_data.h"

#include <fstream>
#include <sstream>

namespace whereabouts::testing {

std::vector<std::vector<std::string>> ReadTsv(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        // Only decides whether the line counts: a leading TAB on a data line still yields an empty
        // first field.
        if (first == std::string::npos || line[first] == '#') continue;
        std::vector<std::string> fields;
        size_t start = 0;
        while (true) {
            const size_t tab = line.find('\t', start);
            // Empty fields are kept: "130\t" gives {"130", ""}, so callers can rely on column
            // positions.
            fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

bool BundledData::Read(const std::string& dataDir) {
    for (const auto& f : ReadTsv(dataDir + "/mobile.tsv")) {
        if (f.size() < 5) return false;
        const int first = std::stoi(f[0]);
        // An empty second field means a range of one block; 1300000 to 1300003 adds four.
        const int last = f[1].empty() ? first : std::stoi(f[1]);
        for (int block = first; block <= last; ++block) MobileBlocks.push_back(block);
    }
    for (const auto& f : ReadTsv(dataDir + "/areacodes.tsv")) {
        if (f.size() != 3) return false;
        // Compares with the previous code only, so rows of one area code must stand together.
        if (AreaCodes.empty() || AreaCodes.back() != f[0]) AreaCodes.push_back(f[0]);
    }
    for (const auto& f : ReadTsv(dataDir + "/callingcodes.tsv")) {
        if (f.size() != 2) return false;
        CallingCodes[f[0]].push_back(f[1]);
    }
    for (const auto& f : ReadTsv(dataDir + "/import/shortenings.tsv")) {
        if (f.size() != 3) return false;
        Shortenings.emplace_back(f[0], f[1]);
    }
    for (const auto& f : ReadTsv(dataDir + "/known-differences.tsv")) {
        if (f.size() != 5) return false;
        Differences[{f[0], f[1]}] = {f[2], f[3]};
    }
    std::string province;
    for (const auto& f : ReadTsv(dataDir + "/english.tsv")) {
        if (f.size() < 2 || f.size() > 3) return false;
        const std::string english = f.size() == 3 ? f[2] : "";
        if (f[0] == "province") {
            // Later city rows take this province as half of their key, so row order matters.
            province = f[1];
            EnglishProvinces[f[1]] = english;
        } else if (f[0] == "city") {
            EnglishCities[{province, f[1]}] = english;
        } else if (f[0] == "carrier") {
            EnglishCarriers[f[1]] = english;
        } else if (f[0] == "country") {
            EnglishCountries[f[1]] = english;
        }
    }
    // An unreadable file looks like an empty one; this catches it for these four tables.
    return !MobileBlocks.empty() && !AreaCodes.empty() && !CallingCodes.empty() && !EnglishProvinces.empty();
}

std::string Without(std::string text, const std::string& part) {
    // Resumes where the text closed up, so adjacent occurrences are found too; part must not be
    // empty, or the search would match forever.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
        text.erase(at, part.size());
    }
    return text;
}

}  // namespace whereabouts::testing
