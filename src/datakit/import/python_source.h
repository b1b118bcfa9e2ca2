// What the importer reads from Debian's python3-phonenumbers, through
// phonenumbers_data.py run with Debian's own interpreter: the English names
// of the carriers, the package's version, and the time zones and number
// kinds, which the script checks and writes itself.
#pragma once

#include <string>
#include <vector>

#include "datakit/import/english_names.h"
#include "datakit/import/mobile_blocks.h"

namespace whereabouts::datakit::importer {

// Runs the script with arguments ("version", "carriers", or "write" and a
// folder); its standard output. False with a message when it cannot run or
// fails.
bool RunPython(const std::vector<std::string>& arguments, std::string& output, std::string& error);

// Gives english the English names of the carriers that mobile uses, and
// finishes it. False with a message.
bool ImportCarrierNames(const MobileImport& mobile, EnglishNames& english, std::string& error);

}  // namespace whereabouts::datakit::importer
