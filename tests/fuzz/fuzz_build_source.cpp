// Source lines through whereabouts-data build: whatever compiles gives a data
// set that check finds sound (but for the classes of answers that its source
// left without a record, which check names), and its dump builds the same
// files again.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "datakit/datakit.h"

using namespace whereabouts::datakit;

namespace {

[[noreturn]] void Fail(const char* what, const Diagnostics& diagnostics) {
    std::fprintf(stderr, "%s\n", what);
    for (const auto& e : diagnostics.Errors) std::fprintf(stderr, "  %s\n", e.c_str());
    std::abort();
}

SourceSet FromFiles(const DataSetFiles& files) {
    auto text = [&](const char* name) {
        auto it = files.find(name);
        return it == files.end() ? std::string() : std::string(it->second.begin(), it->second.end());
    };
    SourceSet set;
    set.Mobile = {"mobile.tsv", text("mobile.tsv")};
    set.AreaCodes = {"areacodes.tsv", text("areacodes.tsv")};
    set.CallingCodes = {"callingcodes.tsv", text("callingcodes.tsv")};
    set.HasNames = files.count("names.tsv") != 0;
    set.Names = {"names.tsv", text("names.tsv")};
    set.HasEnglish = files.count("english.tsv") != 0;
    set.English = {"english.tsv", text("english.tsv")};
    set.HasTimeZones = files.count("timezones.tsv") != 0;
    set.TimeZones = {"timezones.tsv", text("timezones.tsv")};
    set.HasNumberKinds = files.count("numberkinds.tsv") != 0;
    set.NumberKinds = {"numberkinds.tsv", text("numberkinds.tsv")};
    return set;
}

}  // namespace

// The input is the source files one after the other, each ended by a byte
// 01: mobile.tsv, areacodes.tsv, callingcodes.tsv and, when present,
// names.tsv, english.tsv, timezones.tsv and numberkinds.tsv.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string parts[7];
    int count = 0;
    for (; count < 7 && !input.empty(); ++count) {
        std::size_t end = input.find('\x01');
        parts[count] = std::string(input.substr(0, end));
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    }
    SourceSet set;
    set.Mobile = {"mobile.tsv", parts[0]};
    set.AreaCodes = {"areacodes.tsv", parts[1]};
    set.CallingCodes = {"callingcodes.tsv", parts[2]};
    set.HasNames = count >= 4;
    set.Names = {"names.tsv", parts[3]};
    set.HasEnglish = count >= 5;
    set.English = {"english.tsv", parts[4]};
    set.HasTimeZones = count >= 6;
    set.TimeZones = {"timezones.tsv", parts[5]};
    set.HasNumberKinds = count >= 7;
    set.NumberKinds = {"numberkinds.tsv", parts[6]};

    DataSetTables tables;
    Diagnostics diagnostics;
    if (!CompileSource(set, tables, diagnostics)) return 0;
    const DataSetFiles files = EncodeDataSet(tables);
    Diagnostics report;
    CheckDataSet(files, report);
    std::erase_if(report.Errors, [](const std::string& e) { return e.find(": no usable ") != std::string::npos; });
    if (!report.Errors.empty()) Fail("a built data set fails its check", report);

    DataSetTables again;
    Diagnostics rebuilt;
    const DataSetTables decoded = DecodeDataSet(files);
    DataSetFiles source = DumpSource(decoded);
    DumpOptionalSources(decoded, source);
    if (!CompileSource(FromFiles(source), again, rebuilt))
        Fail("the dump of a built data set does not build", rebuilt);
    if (EncodeDataSet(again) != files) Fail("the dump of a built data set builds other files", rebuilt);
    return 0;
}
