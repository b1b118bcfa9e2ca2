/*
 * Writes an import result as four TAB-separated tables and an information file. WriteSourceFiles
 * first builds the text of each table in memory, with a comment header from Header, and then
 * passes the texts one by one to WriteFile. WriteFile replaces a file through a temporary one, so
 * a failed write leaves the old file in place. The first failure stops the remaining files, while
 * those already replaced stay new.
 */
#include "datakit/import/source_writer.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace whereabouts::datakit::importer {

namespace {

// The text in also follows the version on the same line. If it contains a line break, it must
// bring its own "# ", or the rest would be read as data.
std::string Header(const std::string& what, const std::string& columns, const std::string& also = "") {
    std::ostringstream out;
    out << "# Whereabouts default data set: " << what << ".\n"
        << "# Written by import-phonenumber-data from " << PHONENUMBER_SOURCE_VERSION << also << ":\n"
        << "# the metadata and offline geocoder data of libphonenumber, Apache License 2.0\n"
        << "# (see README.md in this folder). Not to be edited by hand: change the tables\n"
        << "# in import/ and run the importer again.\n"
        << "#\n"
        << "# " << columns << "\n";
    return out.str();
}

// The data set's information file: its source, "libphonenumber 8.12.57"
// from the package version "libphonenumber-dev 8.12.57+ds-3", and the date
// of the import (the one line that changes when the same data is imported
// again).
std::string InfoText(const std::string& pythonSource) {
    std::string package = PHONENUMBER_SOURCE_VERSION;
    std::string source = package;
    const std::size_t space = package.find(' ');
    // The 19 characters compared are the package name with its space. Any other form of the
    // version text is used whole as the source, without pythonSource.
    if (package.compare(0, 19, "libphonenumber-dev ") == 0 && space != std::string::npos) {
        std::string version = package.substr(space + 1);
        // Cuts the packaging suffix: "8.12.57+ds-3" becomes "8.12.57". Without any of these signs
        // find_first_of gives npos and the version stays whole.
        version = version.substr(0, version.find_first_of("+-~"));
        source = "libphonenumber " + version + " (Debian " + package + " and " + pythonSource + ")";
    }
    char date[16];
    const std::time_t now = std::time(nullptr);
    std::tm day{};
    // UTC, so the date does not depend on the time zone of the machine.
    gmtime_r(&now, &day);
    std::strftime(date, sizeof date, "%Y-%m-%d", &day);
    return "source=" + source + "\ndate=" + date + "\n";
}

bool WriteFile(const std::string& dir, const std::string& name, const std::string& text,
               std::string& error) {
    const std::string path = dir + "/" + name;
    // In the same folder as the target, because rename cannot move a file to another file system.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing brings out write errors that would otherwise stay in the buffer until the
        // stream is closed, after the test below. The inner block closes the file before it is
        // renamed.
        out.flush();
        if (!out) {
            error = temporary + ": cannot be written";
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": cannot be replaced";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool WriteSourceFiles(const std::string& dir, const ImportResult& result, std::string& error) {
    std::ostringstream mobile;
    mobile << Header("Chinese mobile number blocks",
                     "first\tlast\tprovince\tcity\tcarrier\tcard type");
    for (const MobileRange& r : result.Mobile.Ranges) {
        mobile << r.First << '\t';
        // A range of one block leaves its last column empty, but the TAB after it is still written
        // so that the other columns keep their places.
        if (r.Last != r.First) mobile << r.Last;
        mobile << '\t' << r.Province << '\t' << r.City << '\t' << r.Carrier << '\n';
    }

    std::ostringstream areas;
    areas << Header("Chinese landline area codes", "area code\tprovince\tcity");
    for (const AreaCode& code : result.AreaCodes) {
        for (const std::string& city : code.Cities) {
            // Code is held without the trunk 0, which is added here: 10 is written as 010. A code
            // with several cities gets one row for each.
            areas << '0' << code.Code << '\t' << code.Province << '\t' << city << '\n';
        }
    }

    std::ostringstream calling;
    calling << Header("international calling codes", "calling code\tcountry");
    // A code of more countries than an answer names is known and accepted:
    // its numbers that no longer code takes get the first 13.
    for (const CallingCode& code : result.CallingCodes.Codes)
        if (code.Countries.size() > 13)
            calling << "# expected warning: calling code " << code.Code << " has " << code.Countries.size()
                    << " countries; an answer names at most 13\n";
    // All countries are written, also for codes with the note above. A code with 14 countries gets
    // that note and one with 13 does not.
    for (const CallingCode& code : result.CallingCodes.Codes) {
        for (const std::string& country : code.Countries) {
            calling << code.Code << '\t' << country << '\n';
        }
    }

    std::ostringstream english;
    english << Header("English names of the names of the data set",
                      "kind\tname\tEnglish name (empty: the source has none)",
                      " and\n# " + result.PythonSource + " (the carriers)");
    for (const EnglishNames::Province& p : result.English.Provinces()) {
        english << "province\t" << p.Chinese << '\t' << p.English << '\n';
        // City rows do not name their province; they belong to the province row they follow, so
        // the order of rows matters.
        for (const auto& [chinese, inEnglish] : p.Cities) english << "city\t" << chinese << '\t' << inEnglish << '\n';
    }
    for (const auto& [chinese, inEnglish] : result.English.Carriers())
        english << "carrier\t" << chinese << '\t' << inEnglish << '\n';
    for (const auto& [chinese, inEnglish] : result.English.Countries())
        english << "country\t" << chinese << '\t' << inEnglish << '\n';

    // The information file comes last, so its new date appears only after all four tables have
    // been replaced.
    return WriteFile(dir, "mobile.tsv", mobile.str(), error) &&
           WriteFile(dir, "english.tsv", english.str(), error) &&
           WriteFile(dir, "areacodes.tsv", areas.str(), error) &&
           WriteFile(dir, "callingcodes.tsv", calling.str(), error) &&
           WriteFile(dir, "DataSetInfo.txt", InfoText(result.PythonSource), error);
}

}  // namespace whereabouts::datakit::importer
