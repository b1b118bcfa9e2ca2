// import-phonenumber-data TABLES OUT
//
// Writes mobile.tsv, areacodes.tsv, callingcodes.tsv and english.tsv into
// OUT from the data of libphonenumber and its offline geocoder, in Chinese
// and English, and timezones.tsv and numberkinds.tsv (with the English
// carrier names) from Debian's python3-phonenumbers, through
// phonenumbers_data.py. TABLES holds the reviewed tables provinces.tsv,
// shortenings.tsv and carriers.tsv.
// Prints what it counted on standard error. Exit status 0 on success, 1 on
// an import error (nothing is written), 2 on a usage error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "area_codes.h"
#include "calling_codes.h"
#include "geocoder_source.h"
#include "import_tables.h"
#include "mobile_blocks.h"
#include "source_writer.h"

namespace importer {
namespace {

// Limits of the data model that the imported data must keep.
constexpr size_t MaxProvinces = 256;
// The error texts in CheckLimits write these limits out as digits, so a change here needs the same
// change there.
constexpr size_t MaxCitiesPerProvince = 40;
constexpr size_t MaxHandSetTables = 20;
constexpr size_t MaxAreaCodeRecords = 16383;
constexpr size_t MaxCallingCodeRecords = 8191;

// Sets the three counts, which Run also prints in its summary, and then fails on the first limit
// that is exceeded. A count equal to its limit passes.
bool CheckLimits(const ImportResult& result, size_t& provinces, size_t& areaRecords,
                 size_t& callingRecords, std::string& error) {
    // Provinces and their cities in order of first appearance, as the data
    // set derives them: mobile blocks first, then area codes.
    std::map<std::string, std::set<std::string>> cities;
    std::set<int> prefixes;
    for (const MobileRange& r : result.Mobile.Ranges) {
        cities[r.Province].insert(r.City);
        // First is a block of seven digits, so the division leaves the first two: 1349000 gives
        // 13.
        prefixes.insert(r.First / 100000);
    }
    areaRecords = 0;
    for (const AreaCode& code : result.AreaCodes) {
        for (const std::string& city : code.Cities) cities[code.Province].insert(city);
        // A code with three cities needs three records, and a city under several codes counts for
        // each of them, whereas the set above holds it once per province.
        areaRecords += code.Cities.size();
    }
    callingRecords = 0;
    for (const CallingCode& code : result.CallingCodes.Codes) callingRecords += code.Countries.size();
    provinces = cities.size();

    if (provinces > MaxProvinces) {
        error = std::to_string(provinces) + " provinces, more than 256";
        return false;
    }
    for (const auto& [province, names] : cities) {
        if (names.size() > MaxCitiesPerProvince) {
            error = province + " has " + std::to_string(names.size()) + " cities, more than 40";
            return false;
        }
    }
    if (prefixes.size() > MaxHandSetTables) {
        error = std::to_string(prefixes.size()) + " handset prefixes, more than 20";
        return false;
    }
    for (int prefix : prefixes) {
        // A First with fewer than seven digits gives less than 10 and one with more gives over 99,
        // so this also catches blocks of the wrong length: 999999 gives 9 and 10000000 gives 100.
        if (prefix < 10 || prefix > 99) {
            error = "handset prefix " + std::to_string(prefix) + " outside 10 to 99";
            return false;
        }
    }
    if (areaRecords > MaxAreaCodeRecords) {
        error = std::to_string(areaRecords) + " area-code records, more than 16383";
        return false;
    }
    if (callingRecords > MaxCallingCodeRecords) {
        error = std::to_string(callingRecords) + " calling-code records, more than 8191";
        return false;
    }
    return true;
}

// Runs phonenumbers_data.py with Debian's Python; its standard output.
bool RunPython(const std::string& arguments, std::string& output, std::string& error) {
    // arguments goes to the shell unchanged, with the quotes it carries; the script path gets its
    // single quotes here.
    const std::string command = std::string(PHONENUMBERS_PYTHON) + " '" + PHONENUMBERS_DATA_SCRIPT + "' " + arguments;
    // popen starts a shell, so a null pipe means that this start failed. A missing interpreter or
    // script shows up later, as a non-zero status from pclose. Standard error is not captured and
    // goes where this program's own goes.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        error = "cannot run " + command;
        return false;
    }
    char chunk[4096];
    // Reading to the end before pclose lets the script finish writing. The text is appended to
    // output, so the caller passes an empty string to get this run's text alone.
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    // A non-zero value covers a script that fails, one ended by a signal and an error of pclose
    // itself. output may then hold part of the text.
    if (pclose(pipe) != 0) {
        error = command + " failed (is Debian's python3-phonenumbers installed?)";
        return false;
    }
    return true;
}

// The English names of the carriers, "zh<TAB>en" lines of the script.
bool ReadCarrierNames(std::map<std::string, std::string>& names, std::string& error) {
    std::string text;
    if (!RunPython("carriers", text, error)) return false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // A last line without a line break ends with the text; at then becomes the size plus 1 and
        // the loop stops.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        // When a Chinese name comes twice, the later line replaces the earlier one.
        names[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return true;
}

// Collects the carriers in the order in which the ranges first name them, without repeats. It also
// calls Finish, so it must run after the blocks, area codes and countries have been added to
// english.
bool ImportCarrierNames(const MobileImport& mobile, EnglishNames& english, std::string& error) {
    std::map<std::string, std::string> names;
    if (!ReadCarrierNames(names, error)) return false;
    std::vector<std::string> used;
    for (const MobileRange& r : mobile.Ranges)
        if (std::find(used.begin(), used.end(), r.Carrier) == used.end()) used.push_back(r.Carrier);
    english.SetCarriers(used, names);
    return english.Finish(error);
}

int Run(const std::string& tablesDir, const std::string& outDir) {
    const auto started = std::chrono::steady_clock::now();
    ImportTables tables;
    std::string error;
    if (!tables.Load(tablesDir, error)) {
        std::fprintf(stderr, "import-phonenumber-data: %s\n", error.c_str());
        return 1;
    }

    GeocoderSource source;
    ImportResult result;
    size_t provinces = 0, areaRecords = 0, callingRecords = 0;
    std::string pythonVersion, pythonSummary;
    // The steps run in this order and stop at the first failure, whose message is then in error.
    // CheckLimits and ImportCarrierNames read the results of the imports before them. The script's
    // write command and WriteSourceFiles come after this chain, so a failure here comes before
    // either has run.
    if (!ImportMobileBlocks(source, tables, result.Mobile, result.English, error) ||
        !ImportAreaCodes(source, tables, result.AreaCodes, result.RepeatedAreaCities, result.English, error) ||
        !ImportCallingCodes(source, tables, result.CallingCodes, result.English, error) ||
        !CheckLimits(result, provinces, areaRecords, callingRecords, error) ||
        !ImportCarrierNames(result.Mobile, result.English, error) ||
        !RunPython("version", pythonVersion, error)) {
        std::fprintf(stderr, "import-phonenumber-data: %s\n", error.c_str());
        return 1;
    }
    while (!pythonVersion.empty() && pythonVersion.back() == '\n') pythonVersion.pop_back();
    // The line break that ends the script's answer has been removed, since the version becomes
    // part of a longer text.
    result.PythonSource = "python3-phonenumbers " + pythonVersion;
    // The time zones and number kinds are checked and written by the
    // script, before the files of this program.
    if (!RunPython("write '" + outDir + "'", pythonSummary, error) || !WriteSourceFiles(outDir, result, error)) {
        std::fprintf(stderr, "import-phonenumber-data: %s\n", error.c_str());
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const CallingCodeImport& calling = result.CallingCodes;
    std::fprintf(stderr,
                 "source: %s\n"
                 "mobile: %d blocks in %zu ranges (%d blocks named by a bare municipality name)\n"
                 "area codes: %zu codes, %zu records (%d repeated cities dropped)\n"
                 "calling codes: %d codes (%d shared), %d national-prefix codes, %zu records, "
                 "%zu countries and regions\n"
                 "provinces: %zu\n",
                 PHONENUMBER_SOURCE_VERSION, result.Mobile.Blocks, result.Mobile.Ranges.size(),
                 result.Mobile.BareMunicipalityBlocks, result.AreaCodes.size(), areaRecords, result.RepeatedAreaCities,
                 calling.PlainCodes, calling.SharedCodes, calling.PrefixCodes, callingRecords,
                 calling.Countries.size(), provinces);
    std::string skipped;
    // Each code brings its own leading space: 800 and 808 print as "codes: 800 808", and an empty
    // list leaves nothing after the colon.
    for (int code : calling.SkippedGlobalCodes) skipped += " " + std::to_string(code);
    std::fprintf(stderr, "skipped non-geographic calling codes:%s\n", skipped.c_str());
    // This is asked after the imports because Fit notes a shortening as used while they run.
    for (const std::string& name : tables.UnusedShortenings()) {
        std::fprintf(stderr, "note: shortening of \"%s\" not needed\n", name.c_str());
    }
    // The English names are final here, since Finish ran inside ImportCarrierNames.
    std::fprintf(stderr, "English: %d names without an English name in the source\n", result.English.Missing());
    for (const std::string& difference : result.English.AreaDifferences())
        std::fprintf(stderr, "English of area code, ours and the geocoder's: %s\n", difference.c_str());
    std::fprintf(stderr, "time: %.1f s\n", seconds);
    return 0;
}

}  // namespace
}  // namespace importer

int main(int argc, char** argv) {
    // argc counts the program name too, so 3 means two arguments.
    if (argc != 3) {
        std::fprintf(stderr, "usage: import-phonenumber-data TABLES_DIR OUT_DIR\n");
        return 2;
    }
    return importer::Run(argv[1], argv[2]);
}
