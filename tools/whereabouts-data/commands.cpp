#include "commands.h"

#include <sys/stat.h>

#include "data_set_tables.h"
#include "diagnostics.h"
#include "folder_io.h"
#include "source_compiler.h"

namespace whereabouts::datatool {

namespace {

void Print(const Diagnostics& diagnostics, std::ostream& err) {
    for (const auto& w : diagnostics.Warnings) err << w << '\n';
    for (const auto& e : diagnostics.Errors) err << e << '\n';
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

int RunBuild(const std::string& source, const std::string& out, std::ostream& err) {
    SourceSet set;
    Diagnostics diagnostics;
    struct Named {
        const char* Name;
        SourceFile* File;
    } files[] = {{"mobile.tsv", &set.Mobile}, {"areacodes.tsv", &set.AreaCodes}, {"callingcodes.tsv", &set.CallingCodes}};
    bool readable = true;
    std::string error;
    for (const Named& f : files) {
        f.File->Name = source + "/" + f.Name;
        if (!ReadTextFile(f.File->Name, f.File->Text, error)) {
            err << error << '\n';
            readable = false;
        }
    }
    set.Names.Name = source + "/names.tsv";
    if (Exists(set.Names.Name)) {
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

int RunDump(const std::string&, const std::string&, std::ostream& err) {
    err << "whereabouts-data: dump is not available yet\n";
    return 1;
}

int RunCheck(const std::string&, std::ostream& out) {
    out << "whereabouts-data: check is not available yet\n";
    return 1;
}

int RunUpdate(const std::string&, const std::string&, const std::string&, std::ostream& err) {
    err << "whereabouts-data: update is not available yet\n";
    return 1;
}

}  // namespace whereabouts::datatool
