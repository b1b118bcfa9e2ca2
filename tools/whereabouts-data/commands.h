// The four commands of whereabouts-data, each from paths to an exit status:
// 0 done, 1 the data or the files are at fault (every problem written to
// err), 2 a usage error. Messages go to err, results of check to out.
#pragma once

#include <ostream>
#include <string>

namespace whereabouts::datatool {

int RunBuild(const std::string& source, const std::string& out, std::ostream& err);
int RunDump(const std::string& folder, const std::string& out, std::ostream& err);
// updateFolder: empty, or an update folder checked together with folder as
// the library combines them.
int RunCheck(const std::string& folder, const std::string& updateFolder, std::ostream& out);
int RunUpdate(const std::string& base, const std::string& changes, const std::string& out, std::ostream& err);

}  // namespace whereabouts::datatool
