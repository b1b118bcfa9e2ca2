// The commands of whereabouts-data, each from paths to an exit status:
// 0 done, 1 the data or the files are at fault (every problem written to
// err), 2 a usage error. Messages go to err, results (of check, of diff, an
// update's summary) to out.
#pragma once

#include <ostream>
#include <string>

namespace whereabouts::datakit {

int RunBuild(const std::string& source, const std::string& out, std::ostream& err);
// updateFolder: empty, or an update folder of folder, dumped combined.
int RunDump(const std::string& folder, const std::string& updateFolder, const std::string& out, std::ostream& err);
inline int RunDump(const std::string& folder, const std::string& out, std::ostream& err) {
    return RunDump(folder, "", out, err);
}
// updateFolder: empty, or an update folder checked together with folder as
// the library combines them.
int RunCheck(const std::string& folder, const std::string& updateFolder, std::ostream& out);

struct UpdateOptions {
    bool List = false;      // print every added or changed block
    bool NewNames = false;  // names that match none of the base's become new names
    bool Replace = false;   // start OUT afresh instead of keeping its changes
};
// changes: a file in the form of mobile.tsv, a CSV file with a header or a
// phone.dat file.
int RunUpdate(const std::string& base, const std::string& changes, const std::string& out, std::ostream& err,
              const UpdateOptions& options, std::ostream& summary);
inline int RunUpdate(const std::string& base, const std::string& changes, const std::string& out,
                     std::ostream& err) {
    return RunUpdate(base, changes, out, err, {}, err);
}
// Writes the changes of file, with names matched to those of base, in the
// form of mobile.tsv.
int RunConvert(const std::string& file, const std::string& base, const std::string& out, bool newNames,
               std::ostream& err);
// Puts the update folder update in place as target in one step, once it
// passes the check with the base it names as the one it was made for
// (base, which must be that one): target is then at every moment the old
// folder whole or the new one whole, as hosts that start meanwhile read it.
int RunInstall(const std::string& update, const std::string& target, const std::string& base, std::ostream& out,
               std::ostream& err);

// Exit 0 when a and b answer alike, 1 when they differ, 2 on an error.
int RunDiff(const std::string& a, const std::string& updateA, const std::string& b, const std::string& updateB,
            std::ostream& out, std::ostream& err);

}  // namespace whereabouts::datakit
