/*
 * Decides by file name what belongs to a data set or a source folder, and reads or writes such
 * folders through the platform layer. ReadDataSetFolder lists a folder, passes over the names that
 * IsDataSetName refuses and loads the rest into files by name. WriteFolderAtomically hands the
 * same name tests down to the platform's writer. No state is kept between calls, and failures come
 * back as false with the text in error.
 */
#include "datakit/folder_io.h"

#include "dataset/data_set_info.h"

namespace whereabouts::datakit {

bool IsDataSetName(const std::string& name) {
    if (name == DataSetInfoFileNameUtf8) return true;
    for (const char* fixed : FixedTableFiles)
        if (name == fixed) return true;
    for (const char* optional : OptionalTableFiles)
        if (name == optional) return true;
    // The prefix has 12 characters and the suffix 4, so from 16 on they cannot overlap;
    // "HandSetCode_.dat" itself passes. Testing the length first also keeps size() - 4 from
    // wrapping below zero.
    return name.size() >= 16 && name.compare(0, 12, "HandSetCode_") == 0 &&
           name.compare(name.size() - 4, 4, ".dat") == 0;
}

bool IsSourceName(const std::string& name) {
    return name == "mobile.tsv" || name == "areacodes.tsv" || name == "callingcodes.tsv" || name == "names.tsv" ||
           name == "english.tsv" || name == "timezones.tsv" || name == "numberkinds.tsv" ||
           name == DataSetInfoFileNameUtf8;
}

std::string InFolder(const std::string& folder, const std::string& name) {
#ifdef _WIN32
    const char separator = '\\';
#else
    const char separator = '/';
#endif
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + name;
    return folder + separator + name;
}

std::string LastPart(const std::string& path) {
    const std::size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

bool ReadTextFile(const std::string& path, std::string& text, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!platform::ReadFileBytes(path, bytes, error)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

bool ReadInputFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    return platform::ReadFileBytes(path, bytes, error, true);
}

bool ReadDataSetFolder(const std::string& folder, DataSetFiles& files, std::string& error,
                       std::string* infoProblem) {
    std::vector<std::string> names;
    if (!platform::ListFolderNames(folder, names, error)) return false;
    // Cleared after the listing has succeeded: a folder that cannot be listed leaves files as it
    // was, while a failed read further down leaves what was loaded so far.
    files.clear();
    if (infoProblem != nullptr) infoProblem->clear();
    for (const auto& name : names) {
        if (!IsDataSetName(name)) continue;
        if (platform::ReadFileBytes(folder + "/" + name, files[name], error)) continue;
        if (infoProblem == nullptr || name != DataSetInfoFileNameUtf8) return false;
        // files[name] made the entry before the read, so it has to go again, or the information
        // file would seem present.
        files.erase(name);
        // Drops the path: "d/DataSetInfo.txt: cannot read: denied" becomes "cannot read: denied".
        // Searching from the end keeps the same words inside a path from cutting too early.
        const std::size_t why = error.rfind(": cannot read");
        *infoProblem = why == std::string::npos ? error : error.substr(why + 2);
    }
    return true;
}

bool WriteFolderAtomically(const std::string& out, const DataSetFiles& files, FolderKind kind,
                           std::string& error) {
    // The first test is for a folder to be replaced and depends on kind; the second accepts both
    // kinds, so a leftover temporary folder is recognised whichever kind of run left it.
    const platform::WrittenNames names{
        kind == FolderKind::DataSet ? IsDataSetName : IsSourceName,
        [](const std::string& name) { return IsDataSetName(name) || IsSourceName(name); }};
    return platform::WriteFolderAtomically(out, files, names, error);
}

}  // namespace whereabouts::datakit
