/*
 * Gets data from a Python script and passes the carrier names in it to the English names.
 * RunPython starts the interpreter and turns its exit status into a result and a message.
 * ImportCarrierNames reads the script's list, picks the carriers that the mobile ranges use, and
 * finishes the names, so the mobile blocks have to be imported first.
 */
#include "datakit/import/python_source.h"

#include <algorithm>
#include <map>

#include "platform/program_run.h"

#ifndef PHONENUMBERS_PYTHON
#error "PHONENUMBERS_PYTHON must name the interpreter that runs phonenumbers_data.py"
#endif

namespace whereabouts::datakit::importer {

// Runs phonenumbers_data.py with Debian's Python, each argument handed over
// as it is (no shell reads them); its standard output.
bool RunPython(const std::vector<std::string>& arguments, std::string& output, std::string& error) {
    std::vector<std::string> run = {PHONENUMBERS_PYTHON, PHONENUMBERS_DATA_SCRIPT};
    run.insert(run.end(), arguments.begin(), arguments.end());
    // The command as messages show it.
    std::string command = std::string(PHONENUMBERS_PYTHON) + " '" + PHONENUMBERS_DATA_SCRIPT + "'";
    // This string is only for messages; the program is started from the list in run.
    for (const std::string& a : arguments) command += " " + a;
    const int status = platform::RunForOutput(run, output);
    if (status < 0) {
        error = "cannot run " + command;
        return false;
    }
    if (status != 0) {
        error = command + " failed (is Debian's python3-phonenumbers installed?)";
        return false;
    }
    return true;
}

namespace {

// The English names of the carriers, "zh<TAB>en" lines of the script.
bool ReadCarrierNames(std::map<std::string, std::string>& names, std::string& error) {
    std::string text;
    if (!RunPython({"carriers"}, text, error)) return false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        // Steps over the line break. When the last line has none, end is the size of the text and
        // at passes it, which ends the loop.
        at = end + 1;
        const std::size_t tab = line.find('\t');
        // A line without a TAB is skipped silently. If a name comes twice, the later line wins.
        if (tab == std::string::npos) continue;
        names[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return true;
}

}  // namespace

bool ImportCarrierNames(const MobileImport& mobile, EnglishNames& english, std::string& error) {
    std::map<std::string, std::string> names;
    if (!ReadCarrierNames(names, error)) return false;
    std::vector<std::string> used;
    // Keeps each carrier once, in the order in which the ranges first name it.
    for (const MobileRange& r : mobile.Ranges)
        if (std::find(used.begin(), used.end(), r.Carrier) == used.end()) used.push_back(r.Carrier);
    english.SetCarriers(used, names);
    // Finish has to follow SetCarriers, and its result and message become those of this function.
    return english.Finish(error);
}

}  // namespace whereabouts::datakit::importer
