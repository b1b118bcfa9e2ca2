/*
 * Carries out the tool's commands, taking paths and options and giving back an exit code, with
 * messages going to the streams passed in. The commands that write all go the same way: refuse
 * output that overlaps an input, read and check the inputs, build the result in memory, then write
 * it in one atomic step, so a failure before that step leaves the output alone. Data sets travel
 * as DataSetFiles, a table of file contents by name, and are decoded to DataSetTables where names
 * or rows are needed. RunUpdate ties its output to a base by a fingerprint in the information
 * file, and RunInstall and later updates rely on that tie. RunDiff has its own exit codes, with 2
 * for input that cannot be used.
 */
#include "datakit/commands.h"

#include <algorithm>

#include "datakit/change_sources.h"
#include "datakit/data_set_check.h"
#include "datakit/data_set_diff.h"
#include "datakit/data_set_identity.h"
#include "dataset/data_set_info.h"
#include "datakit/name_matching.h"
#include "datakit/utf_text.h"
#include "datakit/data_set_tables.h"
#include "datakit/diagnostics.h"
#include "datakit/folder_io.h"
#include "datakit/optional_sources.h"
#include "datakit/source_compiler.h"
#include "datakit/source_dump.h"
#include "datakit/update_builder.h"

namespace whereabouts::datakit {

namespace {

// Warnings come first, so that the errors stand directly above the closing line with their count
// that callers add.
void Print(const Diagnostics& diagnostics, std::ostream& err) {
    for (const auto& w : diagnostics.Warnings) err << w << '\n';
    for (const auto& e : diagnostics.Errors) err << e << '\n';
}

}  // namespace

// Compiles a source folder into a data set. The three files of the first table must be there;
// those of the second may be absent, but one that is there and cannot be read fails the build too.
int RunBuild(const std::string& source, const std::string& out, std::ostream& err) {
    SourceSet set;
    Diagnostics diagnostics;
    // Pairs a file name with the place in set that it fills. The pointers go into set, so it has
    // to outlive both tables.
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
    // A failed read does not return at once: the loops go on, so that one run reports every
    // unreadable file, and the flag stops the build after both.
    bool readable = true;
    for (const Named& f : files) {
        f.File->Name = InFolder(source, f.Name);
        if (!ReadTextFile(f.File->Name, f.File->Text, error)) {
            err << error << '\n';
            readable = false;
        }
    }
    // The optional files, each read when it is there.
    struct Optional {
        const char* Name;
        bool* Has;
        SourceFile* File;
    } optional[] = {{"names.tsv", &set.HasNames, &set.Names},
                    {"english.tsv", &set.HasEnglish, &set.English},
                    {"timezones.tsv", &set.HasTimeZones, &set.TimeZones},
                    {"numberkinds.tsv", &set.HasNumberKinds, &set.NumberKinds}};
    for (const Optional& f : optional) {
        f.File->Name = InFolder(source, f.Name);
        // An absent file leaves its Has flag as it was, which is how CompileSource can tell it
        // from a file that is there but empty.
        if (!PathExists(f.File->Name)) continue;
        *f.Has = true;
        if (!ReadTextFile(f.File->Name, f.File->Text, error)) {
            err << error << '\n';
            readable = false;
        }
    }
    if (!readable) return 1;

    DataSetTables tables;
    // Diagnostics are printed whatever the result, as a source that compiles can still have
    // warnings.
    bool ok = CompileSource(set, tables, diagnostics);
    Print(diagnostics, err);
    if (!ok) {
        err << "whereabouts-data: " << diagnostics.Errors.size() << " error(s); nothing written\n";
        return 1;
    }
    DataSetFiles built = EncodeDataSet(tables);
    // Where the data came from: the source's own information file, dated.
    DataSetInfo info;
    const std::string infoPath = InFolder(source, DataSetInfoFileNameUtf8);
    if (PathExists(infoPath)) {
        std::vector<std::uint8_t> bytes;
        if (!ReadInputFile(infoPath, bytes, error)) {
            err << error << '\n';
            return 1;
        }
        info = ParseDataSetInfo(bytes);
        // What is built is a whole data set, not an update. A binding left in here would make
        // RunUpdate and RunInstall take the folder for an update made for some base.
        info.MadeForBase.clear();
        info.BindingProblem.clear();
    }
    // A date that the source gives is kept, so a rebuild does not make old data look new; today's
    // date fills in just where there is none.
    if (info.Date.empty()) info.Date = TodayText();
    built[DataSetInfoFileNameUtf8] = FormatDataSetInfo(info);
    if (!WriteFolderAtomically(out, built, FolderKind::DataSet, error)) {
        err << error << '\n';
        return 1;
    }
    return 0;
}

namespace {

// The files of a data-set folder that passed the check, or false with every
// problem written to err.
bool ReadCheckedDataSet(const std::string& folder, DataSetFiles& files, std::ostream& err) {
    // A failed check prints the errors alone, with repeated ones grouped; warnings in the report
    // are dropped. The errors start with a file name, so InFolder turns them into full paths.
    std::string error;
    if (!ReadDataSetFolder(folder, files, error)) {
        err << error << '\n';
        return false;
    }
    Diagnostics report;
    if (CheckDataSet(files, report)) return true;
    for (const auto& e : GroupRepeated(report.Errors)) err << InFolder(folder, e) << '\n';
    err << "whereabouts-data: " << folder << " is not a sound data set (see 'whereabouts-data check'); nothing written\n";
    return false;
}

}  // namespace

namespace {

// A folder, or a folder with its update folder combined as the library
// combines them, that passed the check; false with every problem on err.
// An update folder made for another base is refused with the remedy.
bool ReadCombined(const std::string& folder, const std::string& updateFolder, DataSetFiles& files,
                  std::ostream& err) {
    // With no update folder this is a plain checked read. Otherwise the pair is checked together,
    // since an update folder holds just what changed and would not pass as a whole by itself.
    if (updateFolder.empty()) return ReadCheckedDataSet(folder, files, err);
    const DataSetCheck check = CheckDataFolders(folder, updateFolder);
    if (check.Problems() != 0) {
        for (const auto& f : check.Findings)
            if (f.Problem) err << f.Text << '\n';
        err << "whereabouts-data: " << folder << " with " << updateFolder
            << " is not a sound data set (see 'whereabouts-data check " << folder << " --update " << updateFolder
            << "')\n";
        return false;
    }
    // The check yields findings, not contents, so both folders are read here for the combining.
    DataSetFiles base, update;
    std::string error;
    if (!ReadDataSetFolder(folder, base, error) || !ReadDataSetFolder(updateFolder, update, error)) {
        err << error << '\n';
        return false;
    }
    // The pair has already passed the check above, so what combining reports is not shown.
    Diagnostics ignored;
    files = CombineWithUpdate(base, update, folder, updateFolder, ignored).Files;
    return true;
}

}  // namespace

// Turns a data set, with its update folder if one is given, back into source files that RunBuild
// can compile. The result is one merged source; the split into base and update is not kept.
int RunDump(const std::string& folder, const std::string& updateFolder, const std::string& out, std::ostream& err) {
    std::string error;
    if (!SeparateFolders(folder, out, true, error) ||
        (!updateFolder.empty() && !SeparateFolders(updateFolder, out, true, error))) {
        err << "whereabouts-data: " << error << '\n';
        return 1;
    }
    DataSetFiles files;
    if (!ReadCombined(folder, updateFolder, files, err)) return 1;
    const DataSetTables tables = DecodeDataSet(files);
    Diagnostics unwritable;
    // The single | is deliberate: both tests must run so that unwritable gathers the errors of
    // both. With || a failure of the first would hide those of the second.
    if (!SourceCanExpress(tables, unwritable) | !OptionalSourcesCanExpress(tables, unwritable)) {
        for (const auto& e : unwritable.Errors) err << InFolder(folder, e) << '\n';
        err << "whereabouts-data: the source format cannot express " << folder << "; nothing written\n";
        return 1;
    }
    DataSetFiles source = DumpSource(tables);
    DumpOptionalSources(tables, source);
    // The provenance goes along, so that a build of the source keeps it.
    DataSetInfo info;
    DataSetFiles infoFiles;
    // Provenance is an extra here: if this second read fails, the dump goes on without it.
    if (ReadDataSetFolder(folder, infoFiles, error)) info = InfoOf(infoFiles);
    if (!updateFolder.empty() && ReadDataSetFolder(updateFolder, infoFiles, error)) {
        const DataSetInfo update = InfoOf(infoFiles);
        // The update's provenance is added after the base's, and its date wins as the later one;
        // an update without a date leaves the base's date standing.
        info.FromEarlier += update.FromEarlier;
        info.From.insert(info.From.end(), update.From.begin(), update.From.end());
        if (!update.Date.empty()) info.Date = update.Date;
    }
    // The dump holds base and update merged, so it no longer belongs to any base.
    info.MadeForBase.clear();
    info.BindingProblem.clear();
    // No date is made up here, unlike in RunBuild: a data set without provenance gives a source
    // without an information file, and a later build dates it.
    if (!info.Empty()) source[DataSetInfoFileNameUtf8] = FormatDataSetInfo(info);
    if (!WriteFolderAtomically(out, source, FolderKind::Source, error)) {
        err << error << '\n';
        return 1;
    }
    return 0;
}

// Findings go to out, not to an error stream, as they are the result asked for. The exit code is 1
// if there is any problem, and the hint about update folders does not alter it.
int RunCheck(const std::string& folder, const std::string& updateFolder, std::ostream& out) {
    const DataSetCheck check = CheckDataFolders(folder, updateFolder);
    // The hint below is triggered by comparing a finding's whole text, path included. If the
    // wording of that finding changes in the check, the hint silently stops appearing.
    PrintDataSetCheck(check, out, folder, updateFolder);
    // An update folder holds only what changed; it is a whole only with its base.
    if (check.Readable && updateFolder.empty() &&
        std::any_of(check.Findings.begin(), check.Findings.end(),
                    [&](const CheckFinding& f) { return f.Text == InFolder(folder, "AllFileInfo.dat: missing"); }))
        out << folder << ": no AllFileInfo.dat; if this is an update folder, check it with its base: "
            << "whereabouts-data check BASE --update " << folder << '\n';
    return check.Problems() == 0 ? 0 : 1;
}

namespace {

// Drops trailing separators first: "data/new/" becomes "data/new" before LastPart sees it. The
// size test keeps a lone "/" and also keeps back() from being called on an empty string.
std::string Leaf(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
    return LastPart(p);
}

std::vector<std::u16string> CarrierNamesOf(const NameTables& tables) {
    std::vector<std::u16string> names;
    for (const auto& c : tables.Carriers) names.push_back(c.Name);
    return names;
}

// The changes of a file in any of its forms, names in the base's terms.
bool ReadChangeLines(const std::string& changes, const DataSetTables& base, bool newNames, ChangeSet& set,
                     std::ostream& err) {
    // A pipe can be read just once, so its bytes are taken whole here and ReadChanges works from
    // memory.
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadInputFile(changes, bytes, error)) {
        err << error << '\n';
        return false;
    }
    // A FIFO that no one writes to reads as empty; it is not taken for a
    // file of no changes.
    if (bytes.empty() && IsStream(changes)) {
        err << changes << ": cannot read: a pipe with nothing to read (is anything writing to it?)\n";
        return false;
    }
    Diagnostics diagnostics;
    // MatchNames runs only on lines that were read without error, and adds to the same
    // diagnostics, so the count below covers both steps.
    bool ok = ReadChanges(changes, bytes, CarrierNamesOf(base.Names), set, diagnostics);
    // Other sources write short names; this tool's own form writes the base's.
    if (ok && set.Form != ChangesForm::MobileTsv) ok = MatchNames(set.Lines, base.Names, newNames, changes, diagnostics);
    Print(diagnostics, err);
    if (!ok) {
        err << "whereabouts-data: " << diagnostics.Errors.size() << " error(s); nothing written\n";
        return false;
    }
    // A file of no change is more likely a mistake than an update.
    if (set.Lines.empty()) {
        err << changes << ": holds no change; nothing written\n";
        return false;
    }
    return true;
}

}  // namespace

// Makes or extends an update folder for BASE. The order matters: BASE is checked and
// fingerprinted, an existing OUT is accepted or refused by that fingerprint, and then CHANGES is
// read and laid over what OUT already held. The summary is written last, so it never reports an
// update that was not stored.
int RunUpdate(const std::string& base, const std::string& changes, const std::string& out, std::ostream& err,
              const UpdateOptions& options, std::ostream& summary) {
    std::string error;
    // OUT may not lie inside BASE either: a base that held its update folder
    // could not be rebuilt in place, as only a folder of data files alone is
    // ever replaced. A pipe as CHANGES is no folder that OUT could be.
    if (!SeparateFolders(base, out, false, error) ||
        (!IsStream(changes) && !SeparateFolders(changes, out, false, error))) {
        err << "whereabouts-data: " << error << '\n';
        return 1;
    }
    DataSetFiles files;
    if (!ReadCheckedDataSet(base, files, err)) return 1;
    // The information file goes before the fingerprint is taken, so that a new date or provenance
    // in BASE does not cut off the update folders made for it.
    files.erase(DataSetInfoFileNameUtf8);
    const std::string fingerprint = FingerprintHex(FolderFingerprint(files));

    // An OUT that is already an update folder of this base keeps its changes.
    DataSetFiles previous;
    // Starts empty, and stays so with --replace or a new OUT; the provenance then lists this run's
    // changes alone.
    DataSetInfo info;
    if (!options.Replace && FolderExists(out)) {
        if (!ReadDataSetFolder(out, previous, error)) {
            err << error << '\n';
            return 1;
        }
        // The information has to be taken out before the next line erases its file. After that,
        // previous holds data files alone, and being empty means that there are no earlier changes
        // to keep.
        const DataSetInfo old = InfoOf(previous);
        previous.erase(DataSetInfoFileNameUtf8);
        // An empty OUT, or one with just an information file that names no base, passes: nothing
        // in it could be lost.
        if (!previous.empty() && old.MadeForBase.empty()) {
            err << "whereabouts-data: " << out << ": an update folder that does not name its base, so its changes "
                << "cannot be kept; give --replace to replace it with the changes of " << changes << " alone\n";
            return 1;
        }
        // This applies even if OUT holds no data files: a folder that names another base is
        // refused until --replace is given.
        if (!old.MadeForBase.empty() && old.MadeForBase != fingerprint) {
            err << "whereabouts-data: " << out << ": an update folder made for another base (" << old.MadeForBase
                << ", not " << base << "'s " << fingerprint << "); give --replace to start it afresh against " << base
                << ", or give the base it was made for\n";
            return 1;
        }
        // Earlier changes are kept only if they are sound together with BASE, as the new update is
        // built on top of them. Old provenance is carried over in this case alone, so it never
        // speaks of changes that are gone.
        if (!previous.empty()) {
            const DataSetCheck check = CheckDataFolders(base, out);
            if (check.Problems() != 0) {
                for (const auto& f : check.Findings)
                    if (f.Problem) err << f.Text << '\n';
                err << "whereabouts-data: " << base << " with " << out
                    << " is not a sound data set, so its changes cannot be kept; give --replace to start afresh\n";
                return 1;
            }
            info.From = old.From;
            info.FromEarlier = old.FromEarlier;
        }
    }

    // Decoded for the names that the changes are matched against; BuildUpdate itself works from
    // files.
    const DataSetTables tables = DecodeDataSet(files);
    ChangeSet set;
    if (!ReadChangeLines(changes, tables, options.NewNames, set, err)) return 1;
    Diagnostics diagnostics;
    DataSetFiles update;
    UpdateOutcome outcome;
    // The source file passed here has a name but no text, because its lines are already parsed in
    // set.Lines.
    bool ok = BuildUpdate(files, previous, {changes, {}}, set.Lines, update, outcome, diagnostics);
    Print(diagnostics, err);
    if (!ok) {
        err << "whereabouts-data: " << diagnostics.Errors.size() << " error(s); nothing written\n";
        return 1;
    }
    // This is the value that the next run on the same OUT compares with its own. The date is
    // always today's, even when earlier changes are kept, as the folder's content is new.
    info.MadeForBase = fingerprint;
    info.Date = TodayText();
    // A pipe has no name worth keeping.
    info.From.push_back((IsStream(changes) ? std::string("a pipe") : Leaf(changes)) +
                        (set.Form == ChangesForm::PhoneDat ? " (phone.dat version " + set.Version + ")" : ""));
    update[DataSetInfoFileNameUtf8] = FormatDataSetInfo(info);
    if (!WriteFolderAtomically(out, update, FolderKind::DataSet, error)) {
        err << error << '\n';
        return 1;
    }

    if (options.List)
        for (const auto& line : outcome.List) summary << line << '\n';
    UpdateOutcome::Counts all;
    // The totals are summed from the counts by prefix. With 2 added and 5 unchanged under one
    // prefix and 1 added and 4 unchanged under another, the line below reads 3 added, 0 changed, 9
    // unchanged.
    for (const auto& [prefix, c] : outcome.ByPrefix) {
        all.Added += c.Added;
        all.Changed += c.Changed;
        all.Unchanged += c.Unchanged;
    }
    summary << out << ": " << all.Added << " blocks added, " << all.Changed << " changed, " << all.Unchanged
            << " unchanged";
    // With --replace previous was never read, so this note is left out even if OUT held changes
    // before.
    if (!previous.empty()) summary << " (changes of earlier updates kept)";
    summary << '\n';
    for (const auto& [prefix, c] : outcome.ByPrefix)
        summary << "  " << prefix << ": " << c.Added << " added, " << c.Changed << " changed, " << c.Unchanged
                << " unchanged\n";
    return 0;
}

// Puts a finished update folder in the place where it is used, after checking it with its base.
// Nothing is built: the files are written as they were read.
int RunInstall(const std::string& update, const std::string& target, const std::string& base, std::ostream& out,
               std::ostream& err) {
    std::string error;
    if (!FolderExists(update)) {
        err << "whereabouts-data: " << update << ": no such folder\n";
        return 1;
    }
    // TARGET is never UPD or BASE, nor holds either, nor lies inside BASE.
    if (!SeparateFolders(update, target, true, error) || !SeparateFolders(base, target, false, error)) {
        err << "whereabouts-data: " << error << '\n';
        return 1;
    }
    // The information file stays among the files, so the installed folder still names its base and
    // RunUpdate can extend it.
    DataSetFiles files;
    if (!ReadDataSetFolder(update, files, error)) {
        err << error << '\n';
        return 1;
    }
    // Only a folder that names its base can be checked against it.
    if (InfoOf(files).MadeForBase.empty()) {
        err << "whereabouts-data: " << update << ": names no base that it was made for (no made-for-base in its "
            << DataSetInfoFileNameUtf8 << "), so it cannot be checked against " << base
            << "; make it with: whereabouts-data update " << base << " CHANGES " << update << "; nothing installed\n";
        return 1;
    }
    const DataSetCheck check = CheckDataFolders(base, update);
    if (check.Problems() != 0) {
        for (const auto& f : check.Findings)
            if (f.Problem) err << f.Text << '\n';
        err << "whereabouts-data: " << update << " is not a sound update of " << base
            << " (see 'whereabouts-data check " << base << " --update " << update << "'); nothing installed\n";
        return 1;
    }
    if (!WriteFolderAtomically(target, files, FolderKind::DataSet, error)) {
        err << error << '\n';
        return 1;
    }
    out << update << ": checked with " << base << " and installed\n";
    return 0;
}

// Rewrites a change file of any form as mobile.tsv text. BASE is not changed; it supplies the
// names that short or foreign ones are matched to, and newNames is handed on to that matching.
int RunConvert(const std::string& file, const std::string& base, const std::string& out, bool newNames,
               std::ostream& err) {
    std::string error;
    // The output never replaces the file it comes from.
    if (!IsStream(file) && !SeparateFolders(file, out, true, error)) {
        err << "whereabouts-data: " << error << '\n';
        return 1;
    }
    DataSetFiles files;
    if (!ReadCheckedDataSet(base, files, err)) return 1;
    const DataSetTables tables = DecodeDataSet(files);
    ChangeSet set;
    if (!ReadChangeLines(file, tables, newNames, set, err)) return 1;
    std::string text = "# first\tlast\tprovince\tcity\tcarrier\tcard type\n";
    if (set.Form == ChangesForm::PhoneDat) text = "# converted from phone.dat " + set.Version + "\n" + text;
    for (const BlockLine& b : set.Lines) {
        // The second column stays empty for a single block, where first and last key are equal,
        // but its TAB is written so that later columns keep their place. The card type comes last,
        // so when it is empty its TAB is left out as well.
        text += BlockDigits(b.Prefix, b.FirstKey) + "\t" + (b.LastKey != b.FirstKey ? BlockDigits(b.Prefix, b.LastKey) : "") +
                "\t" + ToUtf8(b.Province) + "\t" + ToUtf8(b.City) + "\t" + ToUtf8(b.Carrier) +
                (b.CardType.empty() ? "" : "\t" + ToUtf8(b.CardType)) + "\n";
    }
    if (!WriteFileAtomically(out, {text.begin(), text.end()}, error)) {
        err << error << '\n';
        return 1;
    }
    return 0;
}

// Compares two data sets, each optionally with its update folder. As with the usual diff tools, 0
// means the same, 1 different and 2 that a side could not be used, so scripts can tell a
// difference from a failure.
int RunDiff(const std::string& a, const std::string& updateA, const std::string& b, const std::string& updateB,
            std::ostream& out, std::ostream& err) {
    DataSetFiles left, right;
    if (!ReadCombined(a, updateA, left, err) || !ReadCombined(b, updateB, right, err)) return 2;
    const AnswerDifferences differences = DiffAnswers(left, right);
    for (const auto& line : differences.Lines) out << line << '\n';
    // The counts line is printed even when there is no difference, so a successful run always
    // gives some output.
    out << CountsLine(differences) << '\n';
    return differences.Same() ? 0 : 1;
}

}  // namespace whereabouts::datakit
