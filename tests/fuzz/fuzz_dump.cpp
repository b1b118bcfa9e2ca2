// Arbitrary data files through check and dump: a set that check finds sound
// and dump accepts dumps to a source that builds.
#include <cstdio>
#include <cstdlib>

#include "datakit/datakit.h"
#include "fuzz_region.h"

using namespace whereabouts::datakit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    whereabouts::fuzz::Files files, ignored;
    // Records whose choice byte has the top bit set land in the second map and play no part here.
    whereabouts::fuzz::SplitFiles(data, size, files, ignored);
    Diagnostics report;
    if (!CheckDataSet(files, report)) return 0;
    const DataSetTables decoded = DecodeDataSet(files);
    if (!SourceCanExpress(decoded, report)) return 0;
    const DataSetFiles source = DumpSource(decoded);
    auto text = [&](const char* name) {
        // at() throws when the dump lacks a table, so a missing file ends the run as a failure
        // instead of compiling as empty text.
        const auto& bytes = source.at(name);
        return std::string(bytes.begin(), bytes.end());
    };
    SourceSet set;
    set.Mobile = {"mobile.tsv", text("mobile.tsv")};
    set.AreaCodes = {"areacodes.tsv", text("areacodes.tsv")};
    set.CallingCodes = {"callingcodes.tsv", text("callingcodes.tsv")};
    // The optional English, time zone and number kind sources stay unset, as DumpSource is called
    // here without DumpOptionalSources.
    set.HasNames = true;
    set.Names = {"names.tsv", text("names.tsv")};
    DataSetTables tables;
    Diagnostics diagnostics;
    if (!CompileSource(set, tables, diagnostics)) {
        std::fprintf(stderr, "the dump of a sound data set does not build\n");
        for (const auto& e : diagnostics.Errors) std::fprintf(stderr, "  %s\n", e.c_str());
        // Aborting makes the fuzzer keep this input as a crash; returning would pass it over.
        std::abort();
    }
    return 0;
}
