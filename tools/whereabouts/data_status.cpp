#include "data_status.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "datakit/datakit.h"
#include "dataset/data_files.h"
#include "dataset/data_set_info.h"
#include "dataset/open_data_set.h"
#include "dataset/plan_data_set.h"
#include "platform/platform.h"
#include "platform/program_place.h"
#include "platform/utf8_text.h"
#include "query/query_object.h"
#include "query/table_records.h"
#include "whereabouts_details.h"

#ifndef _WIN32
#include "dataset/installed_data_dir.h"
#ifndef WHEREABOUTS_LIBRARY_SONAME
#error "WHEREABOUTS_LIBRARY_SONAME must name the library the command loads"
#endif
#endif

namespace whereabouts::command {
namespace {

std::string Utf8(const char16_t* units) {
    std::size_t n = 0;
    while (units[n] != 0) ++n;
    std::string bytes(3 * n + 1, '\0');
    bytes.resize(text::EncodeUtf8(units, bytes.data()));
    return bytes;
}

#ifndef _WIN32
// An address inside the shared library that this process loaded: its
// folder decides where the library falls back to the installed data.
const void* LibraryCode() {
    if (const void* code = platform::LoadedLibrarySymbol(WHEREABOUTS_LIBRARY_SONAME, "WhereaboutsGetAnswer"))
        return code;
    return reinterpret_cast<const void*>(&WhereaboutsGetAnswer);
}
#endif

// The folder of this program as the system names it, whatever its length,
// and whether the library's path limit cuts it off. The library itself
// gets no folder at all from a path past its limit.
struct HostFolder {
    std::string Text;
    bool PastLimit = false;
    std::size_t Units = 0;
};

HostFolder FindHostFolder() {
    HostFolder host;
    char16_t folder[platform::MaxPathUnits];
    if (platform::ExecutableFolder(folder, platform::MaxPathUnits)) {
        host.Text = Utf8(folder);
        while (folder[host.Units] != 0) ++host.Units;
        return host;
    }
    if (platform::WholeExecutableFolder(host.Text, host.Units)) host.PastLimit = true;
    return host;
}

// The host folder given (--host-folder), made absolute as the system would
// name the folder of an executable in it, without a separator at its end.
HostFolder GivenHostFolder(const std::string& given) {
    HostFolder host;
    std::u16string wide;
    text::Utf8ToUtf16(given, wide, text::IllFormed::Replace);
    std::error_code failed;
#ifdef _WIN32
    std::filesystem::path path(std::wstring(wide.begin(), wide.end()));
#else
    std::filesystem::path path(given);
#endif
    path = std::filesystem::absolute(path, failed).lexically_normal();
    if (failed) return host;
    if (path.has_relative_path() && !path.has_filename()) path = path.parent_path();
#ifdef _WIN32
    const std::wstring native = path.native();
    wide.assign(native.begin(), native.end());
    host.Text = Utf8(wide.c_str());
#else
    host.Text = path.native();
    text::Utf8ToUtf16(host.Text, wide, text::IllFormed::Replace);
#endif
    host.Units = wide.size();
    return host;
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

// The optional tables, which a data set may lack.
const FixedTable OptionalTables[] = {
    {ProvinceAndCityEnFile, sizeof(ProvinceAndCityEnEntry)}, {CarrierNameEnFile, sizeof(CarrierNameEnEntry)},
    {CountryNameEnFile, sizeof(CountryNameEnEntry)},         {TimeZoneCodeFile, sizeof(TimeZoneCodeRecord)},
    {TimeZoneNameFile, sizeof(TimeZoneNameEntry)},           {NumberKindFile, sizeof(NumberKindRecord)},
};

std::string FileName(int index) { return Utf8(DataFileNames[index % UpdateIndexOffset]) + ".dat"; }

// Larger files are no data files of any kind; they are not read whole.
constexpr std::uint32_t MaxReadBytes = 64u * 1024 * 1024;

// One data file of either folder, as this process can read it.
struct DataFile {
    std::string Folder;  // "base" or "update"
    std::string Name;
    bool Readable = false;
    std::uint32_t Size = 0;
    std::uint32_t RecordBytes = 0;
    bool HandSet = false;
    bool Used = false;   // the copy the library takes
    std::string Note;    // why it is not used, when that is not plain
    std::vector<std::uint8_t> Bytes;
};

// Opens, sizes and reads the file by the library's own file rules (path
// limit, regular files only).
DataFile ReadFile(const char16_t* path, const char* folder, const std::string& name, std::uint32_t recordBytes) {
    DataFile file;
    file.Folder = folder;
    file.Name = name;
    file.RecordBytes = recordBytes;
    std::uint32_t size = 0;
    if (!FileSizeByPath(path, &size)) return file;
    file.Size = size;
    if (size > MaxReadBytes) {
        file.Note = "larger than 64 MiB";
        return file;
    }
    file.Bytes.resize(size);
    std::uint32_t read = 0;
    file.Readable = ReadWholeFile(path, &read, file.Bytes.data(), size) == 1 && read == size;
    if (!file.Readable) file.Bytes.clear();
    return file;
}

// True when a file of this name lies in folder, whether or not it opens.
bool NameListed(const char16_t* folder, const std::u16string& name) {
    struct Search {
        const std::u16string* Name;
        bool Found;
    } search{&name, false};
    if (folder[0] == 0) return false;
    platform::ListFolder(
        folder, name.c_str(), u"",
        [](const char16_t* found, void* context) {
            auto* s = static_cast<Search*>(context);
            if (*s->Name == found) s->Found = true;
        },
        &search);
    return search.Found;
}

template <std::size_t N>
void AddFixedFiles(const char16_t* folder, int offset, const char* which, const FixedTable (&tables)[N],
                   std::vector<DataFile>* files) {
    for (const FixedTable& t : tables) {
        char16_t path[platform::MaxPathUnits];
        if (!DataFilePath(t.Index + offset, path)) continue;
        const std::string name = FileName(t.Index);
        DataFile file = ReadFile(path, which, name, t.RecordBytes);
        std::u16string wide = DataFileNames[t.Index];
        wide += DataFileExtension;
        if (file.Readable || NameListed(folder, wide)) files->push_back(std::move(file));
    }
}

void AddHandSetFiles(const char16_t* folder, const char* which, std::vector<DataFile>* files) {
    if (folder[0] == 0) return;
    std::vector<std::u16string> names;
    platform::ListFolder(
        folder, HandSetNameStart, DataFileExtension,
        [](const char16_t* name, void* context) { static_cast<std::vector<std::u16string>*>(context)->emplace_back(name); },
        &names);
    for (const std::u16string& name : names) {
        char16_t path[platform::MaxPathUnits];
        if (!ComposePath(path, folder, name.c_str())) continue;
        files->push_back(ReadFile(path, which, Utf8(name.c_str()), sizeof(HandSetCodeRecord)));
        files->back().HandSet = true;
    }
}

int HandSetPrefixOf(const std::string& name) { return datakit::HandSetFilePrefix(name); }

// The kinds of number that the bits of datakit::LostAnswers name.
std::string LostText(unsigned lost) {
    std::vector<std::string> kinds;
    if (lost & datakit::LostMobile) kinds.push_back("mobile");
    if (lost & datakit::LostLandline) kinds.push_back("landline");
    if (lost & datakit::LostInternational) kinds.push_back("international");
    std::string text;
    for (std::size_t i = 0; i < kinds.size(); ++i)
        text += (i == 0 ? "" : i + 1 == kinds.size() ? " and " : ", ") + kinds[i];
    return text + " numbers";
}

// A folder's name in messages: its path without the separator at its end.
std::string FolderName(const char16_t* folder) {
    std::string name = Utf8(folder);
    if (name.size() > 1 && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    return name;
}

// The folder's information file, read by the library's file rules; empty
// when it has none, or when it cannot be read: *problem then says so.
std::vector<std::uint8_t> ReadInfoFile(const char16_t* folder, std::string* problem) {
    problem->clear();
    char16_t path[platform::MaxPathUnits];
    if (folder[0] == 0 || !ComposePath(path, folder, DataSetInfoFileName)) return {};
    DataFile file = ReadFile(path, "", DataSetInfoFileNameUtf8, 1);
    if (file.Readable) return file.Bytes;
    if (NameListed(folder, DataSetInfoFileName))
        *problem = "cannot be read" + (file.Note.empty() ? std::string(" (no regular file the library can read)")
                                                         : ": " + file.Note);
    return {};
}

struct Findings {
    HostFolder Host;
    std::string Base;         // BaseDataDir as the library fills it
    std::string BesideHost;   // the folder beside the host, used or not
    bool BaseExists = false;
    DataDirOrigin BaseOrigin = DataDirOrigin::None;
    DataDirOrigin UpdateOrigin = DataDirOrigin::None;
    bool UpdateExists = false;
    std::vector<DataFile> Files;
    std::vector<int> Prefixes;  // the handset directory of the plan
    std::string Problem;        // why there are no answers at all, if so
    std::vector<std::string> Lost;      // "ANSWERS: why", answers lost or wrong
    std::vector<std::string> Problems;  // problems of the data that cost no answer
    std::vector<std::string> Warnings;  // what the check warns of
    bool UpdateSetAside = false;        // made for another base: not used at all
    bool UpdateVouchesForNoBase = false;  // set aside as its binding cannot be read
    std::string BaseData, UpdateData;   // where the data came from, when known
};

// Leaves the query object unplanned again, so that the command's own
// opening of the data set (for the parts of an answer) plans afresh rather
// than on top of this plan.
void ForgetPlan() {
    CQueryWhereabouts& q = QueryWhereabouts;
    for (auto& entry : q.HandSetDirectory) entry = HandSetDirectoryEntry{0, 0};
    q.HandSetDirectoryCount = 0;
    q.CountryCodeSize = q.CountryNameSize = q.CityCodeSize = q.ProvinceAndCitySize = 0;
    q.HandSetCodeSize = q.AllFileInfoSize = q.CompanyAndCardSize = 0;
}

// The longest path the library takes, in units (without its NUL).
constexpr std::size_t PathLimitUnits = platform::MaxPathUnits - 1;

std::size_t Units(const std::string& utf8) {
    std::u16string wide;
    text::Utf8ToUtf16(utf8, wide, text::IllFormed::Replace);
    return wide.size();
}

// Whether the path of name in folder (which ends with a separator) is too
// long for the library, and what to say of it.
bool PathPastLimit(const char16_t* folder, const std::string& name) {
    return folder[0] != 0 && Units(Utf8(folder)) + Units(name) > PathLimitUnits;
}

std::string PastLimitText(const char16_t* folder, const std::string& name, const HostFolder& host) {
    const std::string path = Utf8(folder) + name;
    const std::size_t over = Units(path) - PathLimitUnits;
    return "the path of " + name + ", " + path + ", is " + std::to_string(Units(path)) +
           " units long, past the limit of " + std::to_string(PathLimitUnits) +
           " units the library takes for a path (the host folder is " + std::to_string(host.Units) +
           " units long; at most " + std::to_string(host.Units > over ? host.Units - over : 0) + " would do)";
}

// The folders, the plan and what keeps the library from any answer: no
// data folder, a required file missing. Reads no table.
Findings ExamineFolders(const std::string& hostFolder) {
    Findings f;
    std::u16string given;
    if (hostFolder.empty()) {
        f.Host = FindHostFolder();
        FillBaseDataDirFromExecutable();
    } else {
        f.Host = GivenHostFolder(hostFolder);
        text::Utf8ToUtf16(f.Host.Text, given, text::IllFormed::Replace);
        FillBaseDataDirFromFolder(given.c_str());
    }
    f.BesideHost = Utf8(BaseDataDir);
    // A host folder that fits, but not with TelCodeData after it.
    if (f.BesideHost.empty() && !f.Host.Text.empty()) f.Host.PastLimit = true;
#ifndef _WIN32
    FillDataDirsFor(LibraryCode(), hostFolder.empty() ? nullptr : given.c_str());
#endif
    f.Base = Utf8(BaseDataDir);
    f.BaseOrigin = BaseDataDirOrigin;
    f.UpdateOrigin = UpdateDataDirOrigin;
    f.BaseExists = BaseDataDir[0] != 0 && platform::FolderExists(BaseDataDir);
    f.UpdateExists = platform::FolderExists(UpdateDataDir);

    const std::uint32_t planned = PlanDataSet();
    for (int i = 0; i < QueryWhereabouts.HandSetDirectoryCount; ++i)
        f.Prefixes.push_back(QueryWhereabouts.HandSetDirectory[i].Prefix);
    std::sort(f.Prefixes.begin(), f.Prefixes.end());
    ForgetPlan();

    std::uint32_t size = 0;
    for (const FixedTable& t : FixedTables) {
        std::uint32_t updateSize = 0;
        const bool update = DataFileSize(t.Index + UpdateIndexOffset, &updateSize) == 1 && updateSize != 0;
        if (f.Problem.empty() && !update && DataFileSize(t.Index, &size) == 0)
            f.Problem = PathPastLimit(BaseDataDir, FileName(t.Index))
                            ? "no answers: " + PastLimitText(BaseDataDir, FileName(t.Index), f.Host)
                            : "no answers: a required file is missing: " + FileName(t.Index) + " is in neither folder";
    }
    if (f.Problem.empty() && DataFileSize(AllFileInfoFile, &size) == 0)
        f.Problem = "no answers: a required file is missing: the base folder has no AllFileInfo.dat";
    // A process that attaches to the region tests the base copy of every
    // fixed table, even where the update copy is the one loaded.
    for (const FixedTable& t : FixedTables)
        if (f.Problem.empty() && DataFileSize(t.Index, &size) == 0)
            f.Problem = "answers only in the process that loads the shared region: the base folder has no " +
                        FileName(t.Index) + ", which every process that attaches to the region needs";
    if (!f.BaseExists && (f.Problem.empty() || f.Problem.rfind("no answers: a required file", 0) == 0)) {
        const std::string origin = DataDirOriginText(f.BaseOrigin, false);
        if (f.BaseOrigin == DataDirOrigin::Environment || f.BaseOrigin == DataDirOrigin::HostSetting) {
            f.Problem = "no answers: no data folder: " +
                        (f.Base.empty() ? "the folder " + origin + " is too long for a path"
                                        : f.Base + " (" + origin + ") does not exist");
        } else if (f.Host.PastLimit) {
            const std::string separator = Utf8(std::u16string(1, platform::PathSeparator).c_str());
            f.Problem = "no answers: no data folder: the folder beside the host, " + f.Host.Text + separator +
                        "TelCodeData" + separator + ", is longer than the " + std::to_string(PathLimitUnits) +
                        " units the library takes for a path (the host folder is " +
                        std::to_string(f.Host.Units) + " units long)";
        } else
            f.Problem = "no answers: no data folder: " +
                        (f.BesideHost.empty() ? std::string("the folder beside the host cannot be had")
                                              : f.BesideHost + " does not exist") +
                        (f.BaseOrigin == DataDirOrigin::Installed ? ", nor does " + f.Base + " (" + origin + ")" : "");
    }
    if (f.Problem.empty() && planned == 0) f.Problem = "no answers: every table is empty";
    return f;
}

// Reads every data file of both folders, marks the copies the library
// takes, and checks the data set they make as the data tool checks it.
void ExamineFiles(Findings& f) {
    AddFixedFiles(BaseDataDir, 0, "base", FixedTables, &f.Files);
    AddFixedFiles(UpdateDataDir, UpdateIndexOffset, "update", FixedTables, &f.Files);
    AddFixedFiles(BaseDataDir, 0, "base", OptionalTables, &f.Files);
    AddFixedFiles(UpdateDataDir, UpdateIndexOffset, "update", OptionalTables, &f.Files);
    const std::size_t fixedFiles = f.Files.size();
    AddHandSetFiles(BaseDataDir, "base", &f.Files);
    AddHandSetFiles(UpdateDataDir, "update", &f.Files);
    std::sort(f.Files.begin() + static_cast<std::ptrdiff_t>(fixedFiles), f.Files.end(),
              [](const DataFile& a, const DataFile& b) {
                  return a.Name != b.Name ? a.Name < b.Name : a.Folder < b.Folder;
              });

    // Which copies the library takes: a fixed table's update copy when it
    // is not empty, else the base copy; a handset file when its prefix is
    // in the directory.
    for (DataFile& file : f.Files) {
        if (!file.HandSet) {
            bool updateServes = false;
            for (const DataFile& other : f.Files)
                if (other.Folder == "update" && other.Name == file.Name && other.Readable && other.Size != 0)
                    updateServes = true;
            file.Used = file.Folder == "update" ? updateServes : !updateServes;
            if (file.Folder == "update" && !updateServes && file.Readable) file.Note = "empty";
        } else {
            const int prefix = HandSetPrefixOf(file.Name);
            const bool planned = std::find(f.Prefixes.begin(), f.Prefixes.end(), prefix) != f.Prefixes.end();
            file.Used = planned;
            if (prefix == 0)
                file.Note = "not a handset file name the library reads";
            else if (!planned)
                file.Note = "beyond the " + std::to_string(HandSetDirectorySlots) +
                            " handset tables the library takes";
        }
        if (file.Used && !file.Readable) {
            file.Used = false;
            if (file.Note.empty()) file.Note = "cannot be read";
        }
    }

    // Files the library cannot read are lost to it whatever they hold.
    for (const DataFile& file : f.Files)
        if (!file.Readable && file.Note != "empty") {
            const std::string text = datakit::InFolder(FolderName(file.Folder == "base" ? BaseDataDir : UpdateDataDir),
                                                        file.Name) +
                                     ": cannot be read" +
                                     (file.Note.empty() || file.Note == "cannot be read" ? "" : ": " + file.Note);
            const unsigned lost = datakit::LostOf(file.Name + ": missing");
            if (lost == datakit::LostNone)
                f.Problems.push_back(text);  // an optional table: no answer is lost
            else
                f.Lost.push_back(LostText(lost) + ": " + text);
        }

    // The data set as loaded, checked by the data tool's own check.
    datakit::DataSetFiles base, update;
    for (const DataFile& file : f.Files)
        if (file.Readable) (file.Folder == "base" ? base : update)[file.Name] = file.Bytes;
    std::string baseInfoProblem, updateInfoProblem;
    if (auto info = ReadInfoFile(BaseDataDir, &baseInfoProblem); !info.empty()) base[DataSetInfoFileNameUtf8] = info;
    if (auto info = ReadInfoFile(UpdateDataDir, &updateInfoProblem); !info.empty())
        update[DataSetInfoFileNameUtf8] = info;
    const datakit::DataSetCheck check =
        datakit::CheckDataFiles(base, f.UpdateExists ? &update : nullptr, FolderName(BaseDataDir),
                                 FolderName(UpdateDataDir), updateInfoProblem);
    for (const datakit::CheckFinding& finding : check.Findings) {
        if (!finding.Problem)
            f.Warnings.push_back(finding.Text);
        else if (finding.Lost != datakit::LostNone)
            f.Lost.push_back(LostText(finding.Lost) + ": " + finding.Text);
        else
            f.Problems.push_back(finding.Text);
    }
    f.UpdateSetAside = check.UpdateIgnored;
    f.UpdateVouchesForNoBase = f.UpdateSetAside && check.UpdateInfo.MadeForBase.empty();
    if (f.UpdateSetAside)
        for (DataFile& file : f.Files)
            if (file.Folder == "update") {
                file.Used = false;
                file.Note = f.UpdateVouchesForNoBase ? "the update folder vouches for no base"
                                                     : "the update folder was made for another base";
            }
    f.BaseData = datakit::ProvenanceText(check.BaseInfo);
    f.UpdateData = datakit::ProvenanceText(check.UpdateInfo);
    if (!check.UpdateInfo.MadeForBase.empty())
        f.UpdateData += std::string(f.UpdateData.empty() ? "" : ", ") +
                        (f.UpdateSetAside ? "made for another base" : "made for this base");
}

// " (held by N other processes)" where the platform can tell, else "".
std::string OtherHolders(const char16_t* name) {
#ifdef _WIN32
    (void)name;
    return "";
#else
    bool self = false;
    const int holders = platform::SectionHolders(name, &self);
    if (holders < 0) return "";
    const int others = holders - (self ? 1 : 0);
    return " (held by " + std::to_string(others) + " other process" + (others == 1 ? "" : "es") + ")";
#endif
}

// Opens the data set as the library does in a process here, and tells
// which region the region under the primary name is and which one this
// program answers from. Says why there is no region at all, if so.
void PrintRegion(std::FILE* out, Findings& f) {
    OpenDataSet();
    const DataSetIdentity& identity = CurrentDataSetIdentity();
    const std::string primary = Utf8(MapDataSectionName);
    if (identity.Fingerprinted) {
        char data[33];
        FingerprintText(identity.Data, data);
        std::fprintf(out, "data set:      fingerprint %s%s\n", data,
                     identity.UpdateInUse ? "" : " (the base folder alone)");
    }
    switch (identity.Primary) {
    case PrimaryRegion::Absent:
        std::fprintf(out, "shared region: %s was free: this program loaded it with the data of the files above\n",
                     primary.c_str());
        break;
    case PrimaryRegion::SameData:
        std::fprintf(out, "shared region: %s holds the data of the files above%s\n", primary.c_str(),
                     OtherHolders(MapDataSectionName).c_str());
        break;
    case PrimaryRegion::OtherData:
        std::fprintf(out,
                     "shared region: %s holds other data than the files above%s; processes with these files "
                     "share a region of their own\n",
                     primary.c_str(), OtherHolders(MapDataSectionName).c_str());
        break;
    case PrimaryRegion::Unusable:
        std::fprintf(out, "shared region: %s cannot be used (failed, unfinished in time or not to be trusted)%s\n",
                     primary.c_str(), OtherHolders(MapDataSectionName).c_str());
        break;
    case PrimaryRegion::NotSeen:
        std::fprintf(out, "shared region: not looked at, as the data set cannot be opened\n");
        break;
    }
    switch (identity.Role) {
    case DataSetRole::Creator:
    case DataSetRole::Attached:
        std::fprintf(out, "this program:  answers from %s%s\n", Utf8(identity.SectionName).c_str(),
                     identity.OnPrimarySection ? "" : OtherHolders(identity.SectionName).c_str());
        break;
    case DataSetRole::Private:
        std::fprintf(out, "this program:  answers from a private copy of the tables, in memory of its own\n");
        break;
    case DataSetRole::NoRegion:
        std::fprintf(out, "this program:  has no region\n");
        if (f.Problem.empty() && f.Lost.empty() && f.Problems.empty())
            f.Problem = "no answers: the data set cannot be opened";
        break;
    }
}

}  // namespace

int PrintDataStatus(std::FILE* out, const std::string& hostFolder) {
    Findings f = ExamineFolders(hostFolder);
    ExamineFiles(f);
    std::string limit = " (" + std::to_string(f.Host.Units) + " units: with TelCodeData past the limit of " +
                        std::to_string(PathLimitUnits) + " units for a path)";
#ifdef _WIN32
    // The library takes its folder from the path of the host's .exe, which
    // must be within the limit too: it bounds the length of the host's name.
    if (!f.Host.PastLimit && f.Host.Units + 1 < PathLimitUnits)
        limit = " (" + std::to_string(f.Host.Units) + " units: a host's .exe here answers when its name is at most " +
                std::to_string(PathLimitUnits - f.Host.Units - 1) + " units long, its path within the limit of " +
                std::to_string(PathLimitUnits) + " units)";
    const bool showLimit = !f.Host.Text.empty();
#else
    const bool showLimit = f.Host.PastLimit;
#endif
    std::fprintf(out, "host folder:   %s%s\n", f.Host.Text.c_str(), showLimit ? limit.c_str() : "");
    std::fprintf(out, "base folder:   %s (%s%s; %s)\n", f.Base.empty() ? "none" : f.Base.c_str(),
                 DataDirOriginText(f.BaseOrigin, false),
                 f.BaseOrigin == DataDirOrigin::Installed ? ", as the host folder has no TelCodeData" : "",
                 f.BaseExists ? "exists" : "does not exist");
    if (!f.BaseData.empty()) std::fprintf(out, "base data:     %s\n", f.BaseData.c_str());
    std::fprintf(out, "update folder: %s (%s; %s)\n", UpdateDataDir[0] == 0 ? "none" : Utf8(UpdateDataDir).c_str(),
                 DataDirOriginText(f.UpdateOrigin, true),
                 !f.UpdateExists             ? "does not exist"
                 : f.UpdateVouchesForNoBase ? "exists; vouches for no base, so not used"
                 : f.UpdateSetAside         ? "exists; made for another base, so not used"
                                            : "exists");
    if (!f.UpdateData.empty()) std::fprintf(out, "update data:   %s\n", f.UpdateData.c_str());
    std::fprintf(out, "data files:\n");
    if (f.Files.empty()) std::fprintf(out, "  none\n");
    for (const DataFile& file : f.Files) {
        std::string note = file.Used ? "" : "  (not used" + (file.Note.empty() ? "" : ": " + file.Note) + ")";
        std::fprintf(out, "  %-6s  %-20s %8u bytes %7u records%s\n", file.Folder.c_str(), file.Name.c_str(),
                     file.Size, file.Size / file.RecordBytes, note.c_str());
    }
    std::fprintf(out, "handset prefixes:");
    if (f.Prefixes.empty()) std::fprintf(out, " none");
    for (int prefix : f.Prefixes) std::fprintf(out, " %d", prefix);
    std::fprintf(out, "\n");
    if (f.Problem.empty()) {
        for (const std::string& lost : f.Lost) std::fprintf(out, "lost or wrong: %s\n", lost.c_str());
        for (const std::string& problem : f.Problems) std::fprintf(out, "problem: %s\n", problem.c_str());
        for (const std::string& warning : f.Warnings) std::fprintf(out, "%s\n", warning.c_str());
    }
    PrintRegion(out, f);
    const std::size_t more = f.Lost.size() + f.Problems.size() - 1;
    if (f.Problem.empty() && !f.Lost.empty())
        f.Problem = "answers missing or wrong: " + f.Lost.front() +
                    (more > 0 ? " (and " + std::to_string(more) + " more, above)" : "");
    else if (f.Problem.empty() && !f.Problems.empty())
        f.Problem = "problems in the data set: " + f.Problems.front() +
                    (more > 0 ? " (and " + std::to_string(more) + " more, above)" : "");
    if (f.Problem.empty()) {
        std::fprintf(out, "verdict: answers possible\n");
        return 0;
    }
    std::fprintf(out, "verdict: %s\n", f.Problem.c_str());
    return 1;
}

std::string DataSetProblem() { return ExamineFolders("").Problem; }

}  // namespace whereabouts::command
