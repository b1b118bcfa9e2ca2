#include "data_status.h"

#ifdef _WIN32

// The report works out the Linux library's folders; the Windows command has
// none of it.
namespace whereabouts::command {

int PrintDataStatus(std::FILE* out) {
    std::fputs("whereabouts: --data-status is not available in this build\n", out);
    return 1;
}

void WarnWhenNoDataSet(std::FILE*) {}

}  // namespace whereabouts::command

#else

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dataset/data_files.h"
#include "dataset/installed_data_dir.h"
#include "dataset/open_data_set.h"
#include "dataset/plan_data_set.h"
#include "platform/platform.h"
#include "query/query_object.h"
#include "query/table_records.h"
#include "utf_text.h"
#include "whereabouts.h"

#ifndef WHEREABOUTS_LIBRARY_SONAME
#error "WHEREABOUTS_LIBRARY_SONAME must name the library the command loads"
#endif

namespace whereabouts::command {
namespace {

std::string Utf8(const char16_t* text) {
    std::size_t n = 0;
    while (text[n] != 0) ++n;
    std::string bytes(3 * n + 1, '\0');
    bytes.resize(EncodeUtf8(text, bytes.data()));
    return bytes;
}

// An address inside the shared library that this process loaded: its
// folder decides where the library falls back to the installed data.
const void* LibraryCode() {
    if (void* library = ::dlopen(WHEREABOUTS_LIBRARY_SONAME, RTLD_NOW | RTLD_NOLOAD)) {
        const void* code = ::dlsym(library, "GetWhereabouts");
        ::dlclose(library);  // the process still holds it from its start
        if (code != nullptr) return code;
    }
    return reinterpret_cast<const void*>(&GetWhereabouts);
}

struct FixedTable {
    int Index;  // DataFileIndex of the base copy
    std::uint32_t RecordBytes;
};

// In the order in which the library plans them.
const FixedTable FixedTables[] = {
    {CompanyAndCardFile, sizeof(CompanyAndCardEntry)},   {CityCodeFile, sizeof(CityCodeRecord)},
    {CountryCodeFile, sizeof(CountryCodeRecord)},        {CountryNameFile, sizeof(CountryNameEntry)},
    {ProvinceAndCityFile, sizeof(ProvinceAndCityEntry)}, {AllFileInfoFile, sizeof(AllFileInfoRecord)},
};

std::string FileName(int index) {
    return Utf8(DataFileNames[index % UpdateIndexOffset]) + ".dat";
}

struct DataFile {
    std::string Folder;  // "base" or "update"
    std::string Name;
    std::uint32_t Size;
    std::uint32_t RecordBytes;
    bool Used;           // the copy the library takes
};

// Problem is empty when answers are possible, else the verdict: why not.
struct Findings {
    std::string Executable;   // folder of this command
    std::string Base;         // BaseDataDir as the library fills it
    bool BaseExists = false;
    bool BaseIsInstalled = false;
    bool UpdateExists = false;
    std::vector<DataFile> Files;
    std::vector<int> Prefixes;
    std::string Problem;
};

void AddHandSetFiles(const char16_t* folder, const char* which, std::vector<DataFile>* files) {
    struct Listing {
        const char16_t* Folder;
        const char* Which;
        std::vector<DataFile>* Files;
    } listing{folder, which, files};
    char16_t pattern[platform::MaxPathUnits];
    HandSetFileName(0, pattern);
    pattern[12] = 0;  // "HandSetCode_"
    platform::ListFolder(
        folder, pattern, DataFileExtension,
        [](const char16_t* name, void* context) {
            auto* l = static_cast<Listing*>(context);
            char16_t path[platform::MaxPathUnits];
            std::uint32_t size = 0;
            if (!ComposePath(path, l->Folder, name) || !FileSizeByPath(path, &size)) return;
            std::int32_t prefix = 0;
            l->Files->push_back({l->Which, Utf8(name), size, sizeof(HandSetCodeRecord),
                                 IsHandSetFileName(name, &prefix)});
        },
        &listing);
}

Findings Examine() {
    Findings f;
    char16_t exe[platform::MaxPathUnits];
    if (platform::ExecutableFolder(exe, platform::MaxPathUnits)) f.Executable = Utf8(exe);
    FillBaseDataDirFromExecutable();
    const std::string besideExecutable = Utf8(BaseDataDir);
    FillBaseDataDirFor(LibraryCode());
    f.Base = Utf8(BaseDataDir);
    f.BaseIsInstalled = f.Base != besideExecutable;
    f.BaseExists = BaseDataDir[0] != 0 && platform::FolderExists(BaseDataDir);
    f.UpdateExists = platform::FolderExists(UpdateDataDir);

    const std::uint32_t planned = PlanDataSet();
    for (int i = 0; i < QueryWhereabouts.HandSetDirectoryCount; ++i)
        f.Prefixes.push_back(QueryWhereabouts.HandSetDirectory[i].Prefix);

    // Every fixed table copy, and which one the plan takes.
    for (const FixedTable& t : FixedTables) {
        std::uint32_t updateSize = 0, baseSize = 0;
        const bool update = DataFileSize(t.Index + UpdateIndexOffset, &updateSize) == 1;
        const bool base = DataFileSize(t.Index, &baseSize) == 1;
        const bool updateUsed = update && updateSize != 0;
        if (base) f.Files.push_back({"base", FileName(t.Index), baseSize, t.RecordBytes, !updateUsed});
        if (update) f.Files.push_back({"update", FileName(t.Index), updateSize, t.RecordBytes, updateUsed});
        if (f.Problem.empty() && !updateUsed && !base)
            f.Problem = "no answers: a required file is missing: " + FileName(t.Index) + " is in neither folder";
    }
    std::uint32_t size = 0;
    if (f.Problem.empty() && DataFileSize(AllFileInfoFile, &size) == 0)
        f.Problem = "no answers: a required file is missing: the base folder has no AllFileInfo.dat";
    // A process that attaches to the region tests the base copy of every
    // fixed table, even where the update copy is the one loaded.
    for (const FixedTable& t : FixedTables)
        if (f.Problem.empty() && DataFileSize(t.Index, &size) == 0)
            f.Problem = "answers only in the process that loads the shared region: the base folder has no " +
                        FileName(t.Index) + ", which every process that attaches to the region needs";
    // Handset files and prefixes in order, whatever the listing order.
    const std::size_t fixedFiles = f.Files.size();
    AddHandSetFiles(BaseDataDir, "base", &f.Files);
    AddHandSetFiles(UpdateDataDir, "update", &f.Files);
    std::sort(f.Files.begin() + fixedFiles, f.Files.end(), [](const DataFile& a, const DataFile& b) {
        return a.Name != b.Name ? a.Name < b.Name : a.Folder < b.Folder;
    });
    std::sort(f.Prefixes.begin(), f.Prefixes.end());

    if (!f.BaseExists && f.Problem.rfind("no answers: a required file", 0) == 0)
        f.Problem = "no answers: no data folder: " + besideExecutable + " does not exist" +
                    (f.BaseIsInstalled ? ", nor does " + f.Base + " (installed with the library)" : "");
    if (f.Problem.empty() && planned == 0) f.Problem = "no answers: every table is empty";
    for (const DataFile& file : f.Files) {
        if (!f.Problem.empty()) break;
        if (!file.Used) continue;
        const bool allFileInfo = file.Name == "AllFileInfo.dat";
        if ((allFileInfo && file.Size != file.RecordBytes) || file.Size % file.RecordBytes != 0 ||
            (file.RecordBytes == sizeof(HandSetCodeRecord) && file.Size > MaxHandSetTableBytes))
            f.Problem = "answers missing or wrong: a file of a wrong size: " + file.Folder + " " + file.Name + " has " +
                        std::to_string(file.Size) + " bytes, " +
                        (allFileInfo ? "not one 352-byte record"
                                     : "not a whole number of " + std::to_string(file.RecordBytes) +
                                           "-byte records" +
                                           (file.Size > MaxHandSetTableBytes ? " up to 800000 bytes" : ""));
    }
    return f;
}

}  // namespace

int PrintDataStatus(std::FILE* out) {
    const Findings f = Examine();
    std::fprintf(out, "host folder:   %s\n", f.Executable.c_str());
    std::fprintf(out, "base folder:   %s (%s%s)\n", f.Base.c_str(),
                 f.BaseIsInstalled ? "installed with the library, as the host folder has no TelCodeData; "
                                   : "beside the host; ",
                 f.BaseExists ? "exists" : "does not exist");
    std::fprintf(out, "update folder: %s (%s)\n", Utf8(UpdateDataDir).c_str(),
                 f.UpdateExists ? "exists" : "does not exist");
    std::fprintf(out, "data files:\n");
    if (f.Files.empty()) std::fprintf(out, "  none\n");
    for (const DataFile& file : f.Files)
        std::fprintf(out, "  %-6s  %-20s %8u bytes %7u records%s\n", file.Folder.c_str(), file.Name.c_str(),
                     file.Size, file.Size / file.RecordBytes, file.Used ? "" : "  (not used)");
    std::fprintf(out, "handset prefixes:");
    if (f.Prefixes.empty()) std::fprintf(out, " none");
    for (int prefix : f.Prefixes) std::fprintf(out, " %d", prefix);
    std::fprintf(out, "\n");
    bool self = false;
    const int holders = platform::SectionHolders(MapDataSectionName, &self);
    const int others = holders - (self ? 1 : 0);
    if (holders < 0)
        std::fprintf(out, "shared region: cannot be told\n");
    else if (others > 0)
        std::fprintf(out,
                     "shared region: held by %d other process%s; new processes answer from it, not from "
                     "the files above, until its last holder ends\n",
                     others, others == 1 ? "" : "es");
    else
        std::fprintf(out, "shared region: held by no other process; a new process reads the files above\n");
    if (f.Problem.empty()) {
        std::fprintf(out, "verdict: answers possible\n");
        return 0;
    }
    std::fprintf(out, "verdict: %s\n", f.Problem.c_str());
    return 1;
}

void WarnWhenNoDataSet(std::FILE* err) {
    const Findings f = Examine();
    if (!f.Problem.empty())
        std::fprintf(err, "whereabouts: %s (see 'whereabouts --data-status')\n", f.Problem.c_str());
}

}  // namespace whereabouts::command

#endif  // _WIN32
