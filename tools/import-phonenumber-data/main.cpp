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

#include "datakit/import/area_codes.h"
#include "datakit/import/calling_codes.h"
#include "datakit/import/geocoder_source.h"
#include "datakit/import/import_tables.h"
#include "datakit/import/import_limits.h"
#include "datakit/import/mobile_blocks.h"
#include "datakit/import/python_source.h"
#include "datakit/import/source_writer.h"

namespace whereabouts::datakit::importer {
namespace {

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
    if (!ImportMobileBlocks(source, tables, result.Mobile, result.English, error) ||
        !ImportAreaCodes(source, tables, result.AreaCodes, result.RepeatedAreaCities, result.English, error) ||
        !ImportCallingCodes(source, tables, result.CallingCodes, result.English, error) ||
        !CheckLimits(result, provinces, areaRecords, callingRecords, error) ||
        !ImportCarrierNames(result.Mobile, result.English, error) ||
        !RunPython({"version"}, pythonVersion, error)) {
        std::fprintf(stderr, "import-phonenumber-data: %s\n", error.c_str());
        return 1;
    }
    while (!pythonVersion.empty() && pythonVersion.back() == '\n') pythonVersion.pop_back();
    result.PythonSource = "python3-phonenumbers " + pythonVersion;
    // The time zones and number kinds are checked and written by the
    // script, before the files of this program.
    if (!RunPython({"write", outDir}, pythonSummary, error) || !WriteSourceFiles(outDir, result, error)) {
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
    for (int code : calling.SkippedGlobalCodes) skipped += " " + std::to_string(code);
    std::fprintf(stderr, "skipped non-geographic calling codes:%s\n", skipped.c_str());
    for (const std::string& name : tables.UnusedShortenings()) {
        std::fprintf(stderr, "note: shortening of \"%s\" not needed\n", name.c_str());
    }
    std::fprintf(stderr, "English: %d names without an English name in the source\n", result.English.Missing());
    for (const std::string& difference : result.English.AreaDifferences())
        std::fprintf(stderr, "English of area code, ours and the geocoder's: %s\n", difference.c_str());
    std::fprintf(stderr, "time: %.1f s\n", seconds);
    return 0;
}

}  // namespace
}  // namespace whereabouts::datakit::importer

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: import-phonenumber-data TABLES_DIR OUT_DIR\n");
        return 2;
    }
    return whereabouts::datakit::importer::Run(argv[1], argv[2]);
}
