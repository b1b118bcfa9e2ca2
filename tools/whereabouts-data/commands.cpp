#include "commands.h"

#include "data_set_check.h"
#include "data_set_tables.h"
#include "diagnostics.h"
#include "folder_io.h"
#include "source_compiler.h"
#include "source_dump.h"
#include "update_builder.h"

namespace whereabouts::datatool {

namespace {

// Errors come after the warnings, so that they stand next to the closing count that the callers
// write.
void Print(const Diagnostics& diagnostics, std::ostream& err) {
    for (const auto& w : diagnostics.Warnings) err << w << '\n';
    for (const auto& e : diagnostics.Errors) err << e << '\n';
}

}  // namespace

int RunBuild(const std::string& source, const std::string& out, std::ostream& err) {
    SourceSet set;
    Diagnostics diagnostics;
    struct Named {
        const char* Name;
        SourceFile* File;
    } files[] = {{"mobile.tsv", &set.Mobile}, {"areacodes.tsv", &set.AreaCodes}, {"callingcodes.tsv", &set.CallingCodes}};
    std::string error;
    // Output inside the source folder is fine: only the source's own files are read.
    if (!SeparateFolders(source, out, true, error)) {
        err << "whereabouts-data: " << error << '\n';
        return 1;
    }
    bool readable = true;
    for (const Named& f : files) {
        f.File->Name = source + "/" + f.Name;
        if (!ReadTextFile(f.File->Name, f.File->Text, error)) {
            err << error << '\n';
            readable = false;
        }
    }
    set.Names.Name = source + "/names.tsv";
    if (PathExists(set.Names.Name)) {
        set.HasNames = true;
        if (!ReadTextFile(set.Names.Name, set.Names.Text, error)) {
            err << error << '\n';
            readable = false;
        }
    }
    if (!readable) return 1;

    DataSetTables tables;
    bool ok = CompileSource(set, tables, diagnostics);
    Print(diagnostics, err);
    if (!ok) {
        err << "whereabouts-data: " << diagnostics.Errors.size() << " error(s); nothing written\n";
        return 1;
    }
    if (!WriteFolderAtomically(out, EncodeDataSet(tables), FolderKind::DataSet, error)) {
        err << error << '\n';
        return 1;
    }
    return 0;
}

namespace {

// The files of a data-set folder that passed the check, or false with every
// problem written to err.
bool ReadCheckedDataSet(const std::string& folder, DataSetFiles& files, std::ostream& err) {
    std::string error;
    if (!ReadDataSetFolder(folder, files, error)) {
        err << error << '\n';
        return false;
    }
    Diagnostics report;
    if (CheckDataSet(files, report)) return true;
    for (const auto& e : GroupRepeated(report.Errors)) err << folder << '/' << e << '\n';
    err << "whereabouts-data: " << folder << " is not a sound data set (see 'whereabouts-data check'); nothing written\n";
    return false;
}

}  // namespace

int RunDump(const std::string& folder, const std::string& out, std::ostream& err) {
    std::string error;
    if (!SeparateFolders(folder, out, true, error)) {
        err << "whereabouts-data: " << error << '\n';
        return 1;
    }
    DataSetFiles files;
    if (!ReadCheckedDataSet(folder, files, err)) return 1;
    const DataSetTables tables = DecodeDataSet(files);
    Diagnostics unwritable;
    if (!SourceCanExpress(tables, unwritable)) {
        for (const auto& e : unwritable.Errors) err << folder << '/' << e << '\n';
        err << "whereabouts-data: the source format cannot express " << folder << "; nothing written\n";
        return 1;
    }
    if (!WriteFolderAtomically(out, DumpSource(tables), FolderKind::Source, error)) {
        err << error << '\n';
        return 1;
    }
    return 0;
}

int RunCheck(const std::string& folder, const std::string& updateFolder, std::ostream& out) {
    DataSetFiles files;
    std::string error;
    if (!ReadDataSetFolder(folder, files, error)) {
        out << error << '\n';
        return 1;
    }
    Diagnostics combining;
    if (!updateFolder.empty()) {
        DataSetFiles update;
        if (!ReadDataSetFolder(updateFolder, update, error)) {
            out << error << '\n';
            return 1;
        }
        files = CombineWithUpdate(files, update, folder, updateFolder, combining);
    }
    Diagnostics report;
    bool clean = CheckDataSet(files, report) && combining.Errors.empty();
    // A problem of many records is shown once, with its count.
    for (const auto& e : combining.Errors) out << e << '\n';
    for (const auto& e : GroupRepeated(report.Errors)) out << folder << '/' << e << '\n';
    for (const auto& w : GroupRepeated(report.Warnings)) out << folder << '/' << w << '\n';
    const std::string checked = updateFolder.empty() ? folder : folder + " with " + updateFolder;
    if (clean)
        out << checked << ": no problems\n";
    else
        out << checked << ": " << report.Errors.size() + combining.Errors.size() << " problem(s)\n";
    // An update folder holds only what changed; it is a whole only with its base.
    if (updateFolder.empty() && !files.count("AllFileInfo.dat"))
        out << folder << ": no AllFileInfo.dat; if this is an update folder, check it with its base: "
            << "whereabouts-data check BASE --update " << folder << '\n';
    return clean ? 0 : 1;
}

int RunUpdate(const std::string& base, const std::string& changes, const std::string& out, std::ostream& err) {
    std::string error;
    // OUT may not lie inside BASE either: a base that held its update folder
    // could not be rebuilt in place, as only a folder of data files alone is
    // ever replaced.
    if (!SeparateFolders(base, out, false, error) || !SeparateFolders(changes, out, false, error)) {
        err << "whereabouts-data: " << error << '\n';
        return 1;
    }
    DataSetFiles files;
    if (!ReadCheckedDataSet(base, files, err)) return 1;
    SourceFile source{changes, {}};
    if (!ReadTextFile(changes, source.Text, error)) {
        err << error << '\n';
        return 1;
    }
    Diagnostics diagnostics;
    DataSetFiles update;
    bool ok = BuildUpdate(files, source, update, diagnostics);
    Print(diagnostics, err);
    if (!ok) {
        err << "whereabouts-data: " << diagnostics.Errors.size() << " error(s); nothing written\n";
        return 1;
    }
    if (!WriteFolderAtomically(out, update, FolderKind::DataSet, error)) {
        err << error << '\n';
        return 1;
    }
    return 0;
}

}  // namespace whereabouts::datatool
