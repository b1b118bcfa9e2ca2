/*
 * Checks the tables of a data folder, alone or combined with an update folder, and turns what it
 * finds into findings that say which class of answers each problem costs. CheckDataFolders reads
 * the folders and passes the bytes to CheckDataFiles, which decides whether the update counts,
 * merges it with CombineWithUpdate and runs CheckDataSet over the result. The checks of single
 * tables add to one shared Diagnostics and go on after a problem, so one run shows as much as it
 * can. The name tables are decoded before the record tables, whose indexes are tested against
 * them. Messages have the form "file: text", and LostOf and Labelled take them apart again, so the
 * wording of a message is part of the logic.
 */
#include "datakit/data_set_check.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "dataset/data_set_info.h"
#include "datakit/folder_io.h"

namespace whereabouts::datakit {

namespace {

// Decodes a table by copying its bytes over a vector of T, which must therefore be trivially
// copyable and laid out as the file is. The division drops a partial record at the end: 20 bytes
// of 8-byte handset records give 2 records. Copying rather than casting the pointer avoids reading
// a T at an address not aligned for it.
template <typename T>
std::vector<T> Records(const std::vector<std::uint8_t>& bytes) {
    std::vector<T> records(bytes.size() / sizeof(T));
    // The data() of an empty vector may be null, which memcpy does not allow even for a length of
    // zero.
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(T));
    return records;
}

// At(5) gives "record 5: " and At(5, "entry") gives "entry 5: ". Positions count from 0, as the
// indexes in the tables do.
std::string At(std::size_t index, const char* what = "record") {
    return std::string(what) + " " + std::to_string(index) + ": ";
}

// A name must be valid UTF-16, and nothing may follow its end in the field.
void CheckName(const char16_t* field, int units, const std::string& file, const std::string& where,
               Diagnostics& report) {
    // A name may fill its field without a closing zero: end is then units, and the search for
    // units after the end has nothing to look at.
    int end = 0;
    while (end < units && field[end] != 0) ++end;
    // This loop and the two after it stop at their first hit, so a field gets at most one message
    // of each kind however many bad units it holds.
    for (int i = end; i < units; ++i)
        if (field[i] != 0) {
            report.Error(file, where + "units after the end of the name are not zero");
            break;
        }
    // Control characters are those below 0x20 and 0x7F. The loop stops at end, so the closing zero
    // is not taken for one.
    for (int i = 0; i < end; ++i)
        if (field[i] < 0x20 || field[i] == 0x7F) {
            report.Error(file, where + "name holds a control character");
            break;
        }
    for (int i = 0; i < end; ++i) {
        char16_t u = field[i];
        bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
        // A high surrogate counts only with a low one right after it, and the extra ++i steps over
        // both: D83D DE00 passes, while DE00 alone or D83D at the end of the name is reported. The
        // test against end keeps a pair from reaching past the name.
        if (high && i + 1 < end && field[i + 1] >= 0xDC00 && field[i + 1] <= 0xDFFF) {
            ++i;
        } else if (high || low) {
            report.Error(file, where + "name is not valid UTF-16");
            break;
        }
    }
}

// A partial record at the end of a table is never read: the library takes
// the whole records alone, so it costs no answer.
void WholeRecords(const std::string& file, const std::vector<std::uint8_t>& bytes, std::size_t size,
                  Diagnostics& report) {
    // The remainder is what the warning counts: 803 bytes of 8-byte records leave 3. This is a
    // warning and not an error, so it does not make CheckDataSet fail.
    if (bytes.size() % size == 0) return;
    report.Warning(file, std::to_string(bytes.size()) + " bytes, not a whole number of " + std::to_string(size) +
                             "-byte records: the library ignores the last " + std::to_string(bytes.size() % size) +
                             " bytes");
}

// A table present without a single record the library can use loses a
// whole class of answers, which a problem says.
void NoUsableRecord(const std::string& file, bool any, const char* what, const std::string& lost,
                    Diagnostics& report) {
    // The caller decides what counts as usable and passes it as any: a key or code in range for
    // the record tables, one whole entry for the name tables.
    if (!any) report.Error(file, std::string("no usable ") + what + ": " + lost);
}

// The name tables that records refer to. A table that is missing or not
// whole records has been reported once already; references into it are
// then not checked, so that one missing file is not a problem per record.
struct NameCounts {
    // Kept decoded and not just counted, because CheckPlace and the check of the English names
    // look up single city names here.
    std::vector<ProvinceAndCityEntry> Provinces;
    std::vector<CompanyAndCardEntry> Carriers;
    std::size_t Countries = 0;
    // Each is true once its table gave at least one whole entry. A table with a partial record at
    // its end still counts, with the entries before it.
    bool HaveProvinces = false, HaveCarriers = false, HaveCountries = false;
};

// The province and city of a record name a province and a named city in it.
void CheckPlace(unsigned province, unsigned city, const NameCounts& names, const std::string& file,
                const std::string& where, Diagnostics& report) {
    // Without a province table each record would be out of range; its absence has its own message.
    if (!names.HaveProvinces) return;
    // The order of the tests matters: the province must be in range before Provinces is indexed,
    // and the city below 40 before CityNames is. The last test then catches a slot that exists but
    // was left without a name.
    if (province >= names.Provinces.size()) {
        report.Error(file, where + "province index " + std::to_string(province) + ", but ProvinceAndCity.dat has " +
                               std::to_string(names.Provinces.size()) + " entries");
    } else if (city >= static_cast<unsigned>(CitiesPerProvince)) {
        report.Error(file, where + "city index " + std::to_string(city) + " is 40 or more");
    } else if (names.Provinces[province].CityNames[city][0] == 0) {
        report.Error(file, where + "city " + std::to_string(city) + " of province " + std::to_string(province) +
                               " has no name");
    }
}

// Checks one handset table by size, key range, key order and the indexes of each record. The file
// name must carry a valid prefix, as the messages quote it; CheckDataSet skips other names before
// it calls this. Records are checked even when the table is too large to be read, so that all its
// problems show in one run.
void CheckHandSetFile(const std::string& file, const std::vector<std::uint8_t>& bytes, const NameCounts& names,
                      Diagnostics& report) {
    // The library reserves at most 800000 bytes for a table and does not
    // read a larger base file at all.
    if (bytes.size() > static_cast<std::size_t>(HandSetKeyCount) * sizeof(HandSetCodeRecord))
        report.Error(file, std::to_string(bytes.size()) + " bytes, more than 800000: the library reads none of it, so "
                               "every block of prefix " + std::to_string(HandSetFilePrefix(file)) +
                               " goes unanswered");
    WholeRecords(file, bytes, sizeof(HandSetCodeRecord), report);
    auto records = Records<HandSetCodeRecord>(bytes);
    // One key in range is enough to make the table usable; the other faults of a record do not
    // change this.
    bool usable = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const HandSetCodeRecord& r = records[i];
        std::string where = At(i);
        if (r.Key < 0 || r.Key >= HandSetKeyCount)
            report.Error(file, where + "key " + std::to_string(r.Key) + " outside 0 to 99999");
        else
            usable = true;
        // Equal keys are caught here too, as a key may occur once only. Each key is compared with
        // the one just before it, so of the keys 5, 9, 7, 8 only the 7 is reported.
        if (i > 0 && r.Key <= records[i - 1].Key)
            report.Error(file, where + "key " + std::to_string(r.Key) + " not above key " +
                                   std::to_string(records[i - 1].Key) + " of record " + std::to_string(i - 1));
        CheckPlace(r.ProvinceIndex, r.CityIndex, names, file, where, report);
        if (names.HaveCarriers && r.CarrierIndex >= names.Carriers.size())
            report.Error(file, where + "carrier index " + std::to_string(r.CarrierIndex) +
                                   ", but CompanyAndCard.dat has " + std::to_string(names.Carriers.size()) +
                                   " entries");
        // The number of card type slots is fixed by the entry layout, so this test holds even when
        // there is no carrier table to look into.
        if (r.CardTypeIndex >= CardTypesPerCarrier)
            report.Error(file, where + "card type index " + std::to_string(r.CardTypeIndex) + " is 120 or more");
    }
    // A table the library does not read at all, or for a prefix that no
    // number reaches, is reported as such.
    if (bytes.size() <= static_cast<std::size_t>(HandSetKeyCount) * sizeof(HandSetCodeRecord) &&
        IsReachablePrefix(HandSetFilePrefix(file)))
        NoUsableRecord(file, usable, "record",
                       "every number of prefix " + std::to_string(HandSetFilePrefix(file)) + " goes unanswered",
                       report);
}

// Checks the landline table, in which several records in a row may share an area code, one for
// each city it serves. Such a run must agree on its province, and a run longer than an answer can
// show gets a warning.
void CheckCityCode(const std::vector<std::uint8_t>& bytes, const NameCounts& names, Diagnostics& report) {
    const std::string file = "CityCode.dat";
    WholeRecords(file, bytes, sizeof(CityCodeRecord), report);
    auto records = Records<CityCodeRecord>(bytes);
    // From 65536 bytes on, the size no longer fits 16 bits. A table of exactly 65536 bytes leaves
    // 0, so none of its records is seen; one of 66536 bytes is searched as if it had 1000.
    if (bytes.size() >= 65536) {
        // The loader keeps the record count in 16 bits: the searches see
        // only the records below the wrapped count.
        const std::size_t seen = (bytes.size() & 0xFFFF) / sizeof(CityCodeRecord);
        // As the records are sorted, the first one past the wrapped count tells where the answers
        // end: records[seen] is that record, and it is read only when seen lies inside the table.
        // Area codes are stored without their leading 0, which the message puts back.
        std::string lost = seen == 0 ? "every landline number goes unanswered"
                           : seen < records.size()
                               ? "area codes from 0" + std::to_string(records[seen].AreaCode) + " on go unanswered"
                               : "";
        report.Error(file, std::to_string(bytes.size()) + " bytes, more than 65535: its 16-bit record count wraps to " +
                               std::to_string(seen) + ", so the searches see " + std::to_string(seen) + " of its " +
                               std::to_string(records.size()) + " records and " + lost);
    }
    // Index of the first record of the current run of equal area codes; the length of a run and
    // the province it must keep are both taken from it.
    std::size_t runStart = 0;
    bool usable = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const CityCodeRecord& r = records[i];
        std::string where = At(i);
        // The value is the code without its leading 0, so 10 stands for 010.
        if (r.AreaCode < 10 || r.AreaCode > 9999)
            report.Error(file, where + "area code " + std::to_string(r.AreaCode) + " outside 10 to 9999");
        else
            usable = true;
        // Only a falling code is an error here. Equal neighbours are cities of one code, unlike
        // the keys of a handset table, which must rise.
        if (i > 0 && r.AreaCode < records[i - 1].AreaCode)
            report.Error(file, where + "area code " + std::to_string(r.AreaCode) + " below area code " +
                                   std::to_string(records[i - 1].AreaCode) + " of record " + std::to_string(i - 1));
        // A new code closes the run before it, which covers runStart to i - 1. For record 0 that
        // run has length 0, so nothing is reported.
        if (i == 0 || r.AreaCode != records[i - 1].AreaCode) {
            // The warning comes above 12: a run from record 4 up to a new code at record 17 holds
            // 13 cities and is reported at record 4.
            if (i - runStart > static_cast<std::size_t>(AnswerSlotCount - 1))
                report.Warning(file, At(runStart) + "area code " + std::to_string(records[runStart].AreaCode) +
                                         " serves " + std::to_string(i - runStart) +
                                         " cities; an answer names at most 12");
            // Moved only after the length of the finished run was taken from the old value.
            runStart = i;
        } else if (r.ProvinceIndex != records[runStart].ProvinceIndex) {
            // Answers name every city of a code under the province of its first record.
            report.Error(file, where + "province index " + std::to_string(r.ProvinceIndex) +
                                   " differs from province index " +
                                   std::to_string(records[runStart].ProvinceIndex) + " of record " +
                                   std::to_string(runStart) + ", the first of area code " +
                                   std::to_string(r.AreaCode));
        }
        CheckPlace(r.ProvinceIndex, r.CityIndex, names, file, where, report);
    }
    // The last run has no following record to close it, so it is measured here. In an empty table
    // both numbers are 0, and records[runStart] is not touched.
    if (records.size() - runStart > static_cast<std::size_t>(AnswerSlotCount - 1))
        report.Warning(file, At(runStart) + "area code " + std::to_string(records[runStart].AreaCode) + " serves " +
                                 std::to_string(records.size() - runStart) + " cities; an answer names at most 12");
    NoUsableRecord(file, usable, "record", "every landline number goes unanswered", report);
}

// Works as CheckCityCode does, with runs of countries that share a calling code. A record here
// holds a single name index, so there is no province to agree on.
void CheckCountryCode(const std::vector<std::uint8_t>& bytes, const NameCounts& names, Diagnostics& report) {
    const std::string file = "CountryCode.dat";
    WholeRecords(file, bytes, sizeof(CountryCodeRecord), report);
    auto records = Records<CountryCodeRecord>(bytes);
    if (bytes.size() >= 65536) {
        // The same wrap as for area codes: only the low 16 bits of the size count, so 65536 bytes
        // leave no record to search.
        const std::size_t seen = (bytes.size() & 0xFFFF) / sizeof(CountryCodeRecord);
        std::string lost = seen == 0 ? "every international number goes unanswered"
                           : seen < records.size()
                               ? "calling codes from +" + std::to_string(records[seen].CallingCode) + " on go unanswered"
                               : "";
        report.Error(file, std::to_string(bytes.size()) + " bytes, more than 65535: its 16-bit record count wraps to " +
                               std::to_string(seen) + ", so the searches see " + std::to_string(seen) + " of its " +
                               std::to_string(records.size()) + " records and " + lost);
    }
    std::size_t runStart = 0;
    bool usable = false;
    // Takes the end of a run, one past its last record, and reads runStart by reference. It must
    // therefore be called before runStart moves on. An answer has room for 13 countries, one more
    // than it has for cities.
    auto warnRun = [&](std::size_t end) {
        if (end - runStart > static_cast<std::size_t>(AnswerSlotCount))
            report.Warning(file, At(runStart) + "calling code " + std::to_string(records[runStart].CallingCode) +
                                     " has " + std::to_string(end - runStart) +
                                     " countries; an answer names at most 13");
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        const CountryCodeRecord& r = records[i];
        std::string where = At(i);
        if (r.CallingCode < 1 || r.CallingCode > 999999)
            report.Error(file, where + "calling code " + std::to_string(r.CallingCode) + " outside 1 to 999999");
        else
            usable = true;
        if (i > 0 && r.CallingCode < records[i - 1].CallingCode)
            report.Error(file, where + "calling code " + std::to_string(r.CallingCode) + " below calling code " +
                                   std::to_string(records[i - 1].CallingCode) + " of record " + std::to_string(i - 1));
        // Record 0 starts the first run through the initial value of runStart, so only a change
        // after it closes a run.
        if (i > 0 && r.CallingCode != records[i - 1].CallingCode) {
            warnRun(i);
            runStart = i;
        }
        if (names.HaveCountries && r.NameIndex >= names.Countries)
            report.Error(file, where + "name index " + std::to_string(r.NameIndex) + ", but CountryName.dat has " +
                                   std::to_string(names.Countries) + " entries");
    }
    // Closes the last run. With no records this is warnRun(0), whose length of 0 returns before
    // any record is read.
    warnRun(records.size());
    NoUsableRecord(file, usable, "record", "every international number goes unanswered", report);
}

// The optional tables: English names that name entries of their Chinese
// tables, time zones by sorted prefixes with names of zones, kinds of
// number by sorted unique keys. Each may be absent; what is there must be
// sound.
void CheckOptionalTables(const DataSetFiles& files, const NameCounts& names, Diagnostics& report) {
    auto present = [&](const char* name) { return files.count(name) != 0; };
    // at() throws for a table that is not there, so each use must stand behind a test with
    // present.
    auto bytesOf = [&](const char* name) -> const std::vector<std::uint8_t>& { return files.at(name); };

    if (present("ProvinceAndCityEn.dat")) {
        WholeRecords("ProvinceAndCityEn.dat", bytesOf("ProvinceAndCityEn.dat"), sizeof(ProvinceAndCityEnEntry), report);
        const std::string file = "ProvinceAndCityEn.dat";
        const auto entries = Records<ProvinceAndCityEnEntry>(bytesOf(file.c_str()));
        // Fewer English entries than Chinese ones are accepted; only those beyond the last
        // province are an error. Without a province table there is nothing to compare with.
        if (names.HaveProvinces && entries.size() > names.Provinces.size())
            report.Error(file, std::to_string(entries.size()) + " entries, but ProvinceAndCity.dat has " +
                                   std::to_string(names.Provinces.size()) + ": the English names beyond name nothing");
        for (std::size_t p = 0; p < entries.size(); ++p) {
            CheckName(entries[p].ProvinceName, EnglishNameUnits, file, At(p, "entry") + "province: ", report);
            for (int c = 0; c < CitiesPerProvince; ++c) {
                const std::string where = At(p, "entry") + "city " + std::to_string(c) + ": ";
                CheckName(entries[p].CityNames[c], EnglishNameUnits, file, where, report);
                // An empty English name is accepted for any city. The test of p keeps entries
                // beyond the province table, reported above as a group, from reading past its end.
                if (entries[p].CityNames[c][0] != 0 && p < names.Provinces.size() &&
                    names.Provinces[p].CityNames[c][0] == 0)
                    report.Error(file, where + "an English name for a city that ProvinceAndCity.dat does not name");
            }
        }
    }
    // Pairs an English table with the Chinese one it runs parallel to: entry i of one names the
    // same thing as entry i of the other. Known is false when the Chinese table gave no entry, and
    // the counts are then not compared.
    struct Parallel {
        const char* File;
        const char* Chinese;
        std::size_t Count;
        bool Known;
    } parallel[] = {{"CarrierNameEn.dat", "CompanyAndCard.dat", names.Carriers.size(), names.HaveCarriers},
                    {"CountryNameEn.dat", "CountryName.dat", names.Countries, names.HaveCountries}};
    for (const Parallel& t : parallel) {
        if (!present(t.File)) continue;
        WholeRecords(t.File, bytesOf(t.File), sizeof(CountryNameEnEntry), report);
        // Both files are decoded as CountryNameEnEntry below, which works only while the two entry
        // types have the same size.
        static_assert(sizeof(CountryNameEnEntry) == sizeof(CarrierNameEnEntry));
        const auto entries = Records<CountryNameEnEntry>(bytesOf(t.File));
        if (t.Known && entries.size() > t.Count)
            report.Error(t.File, std::to_string(entries.size()) + " entries, but " + t.Chinese + " has " +
                                     std::to_string(t.Count) + ": the English names beyond name nothing");
        for (std::size_t i = 0; i < entries.size(); ++i)
            CheckName(entries[i].Name, EnglishNameUnits, t.File, At(i, "entry"), report);
    }

    const bool codes = present("TimeZoneCode.dat"), zoneNames = present("TimeZoneName.dat");
    // The two zone tables are of use only together; both absent is fine. The message is filed
    // under the absent one, so with only TimeZoneCode.dat present it is TimeZoneName.dat that is
    // reported.
    if (codes != zoneNames)
        report.Error(codes ? "TimeZoneName.dat" : "TimeZoneCode.dat",
                     std::string("missing, but ") + (codes ? "TimeZoneCode.dat" : "TimeZoneName.dat") +
                         " is there: no number gets its time zones");
    // Stays 0 without the name table; the index test below then does not run, as it asks for
    // zoneNames first.
    std::size_t zoneCount = 0;
    if (zoneNames) {
        WholeRecords("TimeZoneName.dat", bytesOf("TimeZoneName.dat"), sizeof(TimeZoneNameEntry), report);
        const auto entries = Records<TimeZoneNameEntry>(bytesOf("TimeZoneName.dat"));
        zoneCount = entries.size();
        if (entries.size() > static_cast<std::size_t>(MaxTimeZoneNames))
            report.Error("TimeZoneName.dat", std::to_string(entries.size()) + " entries, more than " +
                                                 std::to_string(MaxTimeZoneNames));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            CheckName(entries[i].Name, TimeZoneNameUnits, "TimeZoneName.dat", At(i, "entry"), report);
            // Adds to CheckName, which accepts an empty name and any valid UTF-16. An entry with
            // no name is reported by this test alone.
            if (!IsTimeZoneName(FieldName(entries[i].Name, TimeZoneNameUnits)))
                report.Error("TimeZoneName.dat", At(i, "entry") + "not a time-zone name (1 to 32 ASCII letters, "
                                                                  "digits and \"/_+-\")");
        }
    }
    if (codes) {
        WholeRecords("TimeZoneCode.dat", bytesOf("TimeZoneCode.dat"), sizeof(TimeZoneCodeRecord), report);
        const std::string file = "TimeZoneCode.dat";
        const auto records = Records<TimeZoneCodeRecord>(bytesOf("TimeZoneCode.dat"));
        if (records.size() > static_cast<std::size_t>(MaxTimeZoneRecords))
            report.Error(file, std::to_string(records.size()) + " records, more than " + std::to_string(MaxTimeZoneRecords));
        // First record of the current prefix. The records of one prefix stand together, one for
        // each of its zones.
        std::size_t runStart = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const TimeZoneCodeRecord& r = records[i];
            const std::string where = At(i);
            if (r.Prefix < 1 || r.Prefix > 999999999)
                report.Error(file, where + "prefix " + std::to_string(r.Prefix) + " outside 1 to 999999999");
            // Equal prefixes are accepted, since a prefix may have several zones; only a falling
            // one breaks the order.
            if (i > 0 && r.Prefix < records[i - 1].Prefix)
                report.Error(file, where + "prefix " + std::to_string(r.Prefix) + " below prefix " +
                                       std::to_string(records[i - 1].Prefix) + " of record " + std::to_string(i - 1));
            if (i > 0 && r.Prefix != records[i - 1].Prefix) runStart = i;
            // Looks back over the earlier records of the same run only. With zones 4, 7, 4 the
            // third record is reported; the break gives each repeated record one message, however
            // often its zone came before.
            for (std::size_t j = runStart; j < i; ++j)
                if (records[j].ZoneIndex == r.ZoneIndex && records[j].Prefix == r.Prefix) {
                    report.Error(file, where + "zone " + std::to_string(r.ZoneIndex) + " given twice for prefix " +
                                           std::to_string(r.Prefix));
                    break;
                }
            if (zoneNames && r.ZoneIndex >= zoneCount)
                report.Error(file, where + "zone index " + std::to_string(r.ZoneIndex) + ", but TimeZoneName.dat has " +
                                       std::to_string(zoneCount) + " entries");
            if (r.Reserved != 0) report.Error(file, where + "bytes 6 and 7 are not zero");
            // The end of a run is seen by looking one record ahead, so the last run needs no step
            // after the loop. The test for the last record comes first and keeps records[i + 1]
            // inside the vector. A run from record 3 to record 6 has 6 + 1 - 3 = 4 zones.
            if (i + 1 == records.size() || records[i + 1].Prefix != r.Prefix) {
                const std::size_t zones = i + 1 - runStart;
                if (zones > static_cast<std::size_t>(MaxShownTimeZones))
                    report.Warning(file, At(runStart) + "prefix " + std::to_string(r.Prefix) + " has " +
                                             std::to_string(zones) + " time zones; an answer names at most " +
                                             std::to_string(MaxShownTimeZones));
            }
        }
    }

    if (present("NumberKind.dat")) {
        WholeRecords("NumberKind.dat", bytesOf("NumberKind.dat"), sizeof(NumberKindRecord), report);
        const std::string file = "NumberKind.dat";
        const auto records = Records<NumberKindRecord>(bytesOf("NumberKind.dat"));
        if (records.size() > static_cast<std::size_t>(MaxNumberKindRecords))
            report.Error(file, std::to_string(records.size()) + " records, more than " +
                                   std::to_string(MaxNumberKindRecords));
        for (std::size_t i = 0; i < records.size(); ++i) {
            const NumberKindRecord& r = records[i];
            const std::string where = At(i);
            // Becomes 10 to the power of the prefix's digits, the first value too long for them:
            // for 3 digits it is 1000, so 999 fits and 1000 does not. The stop at 10 rounds keeps
            // a nonsensical digit count from overflowing the 64 bits.
            std::uint64_t limit = 1;
            for (int d = 0; d < r.PrefixDigits && d < 10; ++d) limit *= 10;
            // The value is compared with limit only when the digit count itself is valid, so a bad
            // count gives one message and not two. A value with fewer digits, such as 12 in a
            // prefix of 3, passes.
            if (r.PrefixDigits < 1 || r.PrefixDigits > NumberKindPrefixDigits)
                report.Error(file, where + "prefix of " + std::to_string(r.PrefixDigits) + " digits, not 1 to 9");
            else if (r.Prefix >= limit)
                report.Error(file, where + "prefix " + std::to_string(r.Prefix) + " has more than " +
                                       std::to_string(r.PrefixDigits) + " digits");
            // The length is that of the whole number, prefix included, so it cannot be less than
            // the prefix's own digits.
            if (r.NumberDigits < r.PrefixDigits || r.NumberDigits > NumberKindMaxDigits)
                report.Error(file, where + "length " + std::to_string(r.NumberDigits) +
                                       " is not from the prefix's digits to 15");
            if (NumberKindName(r.Kind) == nullptr)
                report.Error(file, where + "kind " + std::to_string(r.Kind) + " names no kind (1 to 5)");
            if (NumberCostName(r.Cost) == nullptr)
                report.Error(file, where + "cost " + std::to_string(r.Cost) + " names no cost (0 to 3)");
            // The order is by length of the number, then digits of the prefix, then the prefix. As
            // equal keys fail too, a combination of the three may occur once only.
            if (i > 0 && NumberKindKey(r.NumberDigits, r.PrefixDigits, r.Prefix) <=
                             NumberKindKey(records[i - 1].NumberDigits, records[i - 1].PrefixDigits,
                                           records[i - 1].Prefix))
                report.Error(file, where + "not above record " + std::to_string(i - 1) +
                                       " by length, prefix digits and prefix");
        }
    }
}

}  // namespace

// Builds the tables as the library has them once both folders are loaded, and labels each with the
// file or files it came from. The base is copied first and then overwritten step by step. What the
// merge hides, such as a dropped record or a base table too large to be read, has to be reported
// here, because CheckDataSet sees only the result.
CombinedDataSet CombineWithUpdate(const DataSetFiles& base, const DataSetFiles& update, const std::string& baseName,
                                  const std::string& updateName, Diagnostics& report) {
    CombinedDataSet combined;
    DataSetFiles& files = combined.Files;
    auto inBase = [&](const std::string& name) { return InFolder(baseName, name); };
    auto inUpdate = [&](const std::string& name) { return InFolder(updateName, name); };
    for (const auto& [name, bytes] : base) {
        // This file describes the folder and is no table, so it stays out of the set that is
        // checked.
        if (name == DataSetInfoFileNameUtf8) continue;
        files[name] = bytes;
        combined.Labels[name] = inBase(name);
    }
    for (const char* name : FixedTableFiles) {
        auto copy = update.find(name);
        // An empty update copy is not used; the base copy serves.
        if (copy == update.end() || copy->second.empty()) continue;
        // The update's copy goes into the set below, so CheckDataSet would find nothing missing;
        // this is the only place that notices the gap in the base.
        if (!base.count(name))
            report.Error(inBase(name), "missing from the base folder: the update copy serves the process that "
                                       "loads the region, but every process that attaches to it needs the base copy");
        files[name] = copy->second;
        combined.Labels[name] = inUpdate(name);
    }
    // An optional table's update copy replaces the base copy, or stands
    // alone: processes that attach take its place from the region.
    for (const char* name : OptionalTableFiles) {
        auto copy = update.find(name);
        if (copy == update.end() || copy->second.empty()) continue;
        files[name] = copy->second;
        combined.Labels[name] = inUpdate(name);
    }

    // The directory: the base folder's tables by name, then those that only
    // the update folder holds, 20 in all.
    std::vector<std::string> directory, beyond;
    // Tables of the base take their places first, whatever their prefix. With 19 of them and two
    // more that only the update holds, the first of the two gets place 20 and the second goes to
    // beyond. A table in both folders takes one place.
    for (const auto& [name, bytes] : base)
        if (HandSetFilePrefix(name) != 0) (directory.size() < MaxHandSetFiles ? directory : beyond).push_back(name);
    for (const auto& [name, bytes] : update)
        if (HandSetFilePrefix(name) != 0 && !base.count(name))
            (directory.size() < MaxHandSetFiles ? directory : beyond).push_back(name);
    if (!beyond.empty()) {
        std::string list;
        bool reachable = false;
        for (const auto& name : beyond) {
            // One reachable prefix among the tables left out is enough for the message to speak of
            // lost blocks. LostOf tells the two endings apart by their words.
            reachable |= IsReachablePrefix(HandSetFilePrefix(name));
            list += (list.empty() ? "" : ", ") + (base.count(name) ? inBase(name) : inUpdate(name));
            // Taken out so that CheckDataSet does not count the table and report the excess a
            // second time. For a table that only the update holds this does nothing, as it was not
            // added yet.
            files.erase(name);
            combined.Labels.erase(name);
        }
        // The label ends in HandSetCode_*.dat so that TableOf cuts it down to a handset name, from
        // which LostOf concludes that mobile answers are lost.
        report.Error(baseName + " with " + InFolder(updateName, "HandSetCode_*.dat"),
                     std::to_string(directory.size() + beyond.size()) +
                         " handset tables, more than 20: the library never loads " + list +
                         (reachable ? ", so their blocks go unanswered" : ", whose prefixes no number reaches anyway"));
    }

    for (const auto& [name, bytes] : update) {
        if (name.compare(0, 12, "HandSetCode_") != 0) continue;
        if (HandSetFilePrefix(name) == 0) {
            report.Error(inUpdate(name), "not a handset file name of the form HandSetCode_NN.dat with NN from 10 to 99");
            continue;
        }
        // A table without a place in the directory was reported above. An empty update file
        // changes nothing: the copy from the base, if there is one, stays as it is.
        if (std::find(directory.begin(), directory.end(), name) == directory.end() || bytes.empty()) continue;
        // The merge keeps one record per key, however many the file holds.
        if (bytes.size() > static_cast<std::size_t>(HandSetKeyCount) * sizeof(HandSetCodeRecord))
            report.Warning(inUpdate(name), std::to_string(bytes.size()) + " bytes, more than a table of 100000 "
                                           "records holds: of a key given more than once the later record wins" +
                                           (base.count(name) ? std::string()
                                                             : "; every process reserves the file's whole size "
                                                               "for this table"));
        WholeRecords(inUpdate(name), bytes, sizeof(HandSetCodeRecord), report);
        // As the library merges: every record by its key, the later one
        // winning; a key outside the table's range is dropped.
        const auto records = Records<HandSetCodeRecord>(bytes);
        // Keyed by the record's key, the map keeps one record for each and yields them sorted,
        // which is the strictly rising order CheckHandSetFile asks for.
        std::map<std::int32_t, HandSetCodeRecord> merged;
        // A table that only the update holds has no base bytes; base.at(name) would throw, so each
        // use of it below is guarded by this.
        const bool ownTable = !base.count(name);
        // A base file larger than a table is not read at all.
        const bool baseRead = !ownTable && base.at(name).size() <= static_cast<std::size_t>(HandSetKeyCount) *
                                                                      sizeof(HandSetCodeRecord);
        // The base goes in first so that the update's records overwrite it. Base keys 5 and 9 with
        // update keys 9 and 7 give 5 from the base, then 7 and 9 from the update.
        if (baseRead)
            for (const auto& r : Records<HandSetCodeRecord>(base.at(name)))
                if (r.Key >= 0 && r.Key < HandSetKeyCount) merged[r.Key] = r;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const HandSetCodeRecord& r = records[i];
            if (r.Key < 0 || r.Key >= HandSetKeyCount) {
                // Reported with its position in the update file, because the record is gone from
                // the merged table that is checked later.
                report.Error(inUpdate(name), At(i) + "key " + std::to_string(r.Key) +
                                                 " outside 0 to 99999: the library drops the record");
                continue;
            }
            merged[r.Key] = r;
        }
        std::vector<HandSetCodeRecord> table;
        for (const auto& [key, r] : merged) table.push_back(r);
        // The merged table replaces the base file in the set and has a normal size, so the later
        // size check cannot see that the base file was too large.
        if (!ownTable && !baseRead)
            report.Error(inBase(name), std::to_string(base.at(name).size()) +
                                           " bytes, more than 800000: the library reads none of it, so only the "
                                           "blocks of " + inUpdate(name) + " are answered");
        // Holds at most 100000 records, one for each valid key, so it stays within the 800000
        // bytes that CheckHandSetFile accepts.
        files[name] = EncodeHandSetTable(table);
        combined.Labels[name] = ownTable ? inUpdate(name) : inBase(name) + " merged with " + inUpdate(name);
    }
    return combined;
}

// Checks one set of tables as it stands and returns true if this call added no error. Warnings do
// not count, nor do errors that were in report before. The steps depend on their order: the name
// tables fill names, which the handset, landline, country and optional tables are then tested
// against.
bool CheckDataSet(const DataSetFiles& files, Diagnostics& report) {
    std::size_t errorsBefore = report.Errors.size();
    static const std::vector<std::uint8_t> none;
    auto file = [&](const char* name) -> const std::vector<std::uint8_t>& {
        auto it = files.find(name);
        if (it != files.end()) return it->second;
        report.Error(name, "missing");
        return none;
    };

    const auto& info = file("AllFileInfo.dat");
    const auto& cityCode = file("CityCode.dat");
    const auto& countryCode = file("CountryCode.dat");
    const auto& provinceAndCity = file("ProvinceAndCity.dat");
    const auto& countryName = file("CountryName.dat");
    const auto& companyAndCard = file("CompanyAndCard.dat");

    // Present and empty differ here: a missing file has its message already, while an empty one
    // goes on to the warning about its size.
    if (files.count("AllFileInfo.dat")) {
        // The library reads a shorter record as if the rest were zero, and
        // cannot place a longer one.
        if (info.size() > sizeof(AllFileInfoRecord))
            report.Error("AllFileInfo.dat", std::to_string(info.size()) + " bytes, more than 352: the library "
                                            "cannot load it, so no number gets an answer at all");
        else if (info.size() < sizeof(AllFileInfoRecord))
            report.Warning("AllFileInfo.dat", std::to_string(info.size()) + " bytes, fewer than 352: the library "
                                              "takes the rest of the record as zero");
        if (info.size() <= sizeof(AllFileInfoRecord)) {
            AllFileInfoRecord record;
            // Zeroed first so that a short file leaves the rest at zero, as the library takes it:
            // 100 bytes of file leave bytes 100 to 351 zero. The size test above keeps the copy
            // from running past the record.
            std::memset(&record, 0, sizeof record);
            if (!info.empty()) std::memcpy(&record, info.data(), info.size());
            // A count above 20 is reported but does not end the check; the loop below has its own
            // bound and stops at the last slot that exists.
            if (record.EntryCount > AllFileInfoEntrySlots)
                report.Error("AllFileInfo.dat", "EntryCount " + std::to_string(record.EntryCount) + " is more than 20");
            // Entries name the handset tables of the set by their prefix
            // (in their first four bytes, as the build writes them).
            for (int i = 0; i < record.EntryCount && i < AllFileInfoEntrySlots; ++i) {
                std::uint32_t prefix = 0;
                std::memcpy(&prefix, record.Entries[i].Opaque, sizeof prefix);
                // A value that is no two-digit prefix names no table, so the entry is passed over
                // without a message.
                if (prefix < 10 || prefix > 99) continue;
                const std::string name = HandSetFileName(static_cast<int>(prefix));
                if (!files.count(name))
                    report.Error(name, "missing, but entry " + std::to_string(i) +
                                           " of AllFileInfo.dat lists prefix " + std::to_string(prefix));
            }
        }
    }

    // A name table without an entry is reported once, as a table missing
    // is, not again for every record that refers to it.
    NameCounts names;
    WholeRecords("ProvinceAndCity.dat", provinceAndCity, sizeof(ProvinceAndCityEntry), report);
    names.Provinces = Records<ProvinceAndCityEntry>(provinceAndCity);
    names.HaveProvinces = !names.Provinces.empty();
    // A missing file was reported when it was fetched; the test keeps it from being reported again
    // as one without entries.
    if (files.count("ProvinceAndCity.dat"))
        NoUsableRecord("ProvinceAndCity.dat", names.HaveProvinces, "entry",
                       "every mobile and landline number goes unanswered", report);
    if (names.Provinces.size() > static_cast<std::size_t>(MaxProvinces))
        report.Error("ProvinceAndCity.dat", std::to_string(names.Provinces.size()) + " entries, more than 256");
    // Entries are checked slot by slot, unused ones included. An empty slot passes as long as its
    // whole field is zero.
    for (std::size_t p = 0; p < names.Provinces.size(); ++p) {
        CheckName(names.Provinces[p].ProvinceName, ShortNameUnits, "ProvinceAndCity.dat", At(p, "entry") + "province: ",
                  report);
        for (int c = 0; c < CitiesPerProvince; ++c)
            CheckName(names.Provinces[p].CityNames[c], ShortNameUnits, "ProvinceAndCity.dat",
                      At(p, "entry") + "city " + std::to_string(c) + ": ", report);
    }
    WholeRecords("CompanyAndCard.dat", companyAndCard, sizeof(CompanyAndCardEntry), report);
    names.Carriers = Records<CompanyAndCardEntry>(companyAndCard);
    names.HaveCarriers = !names.Carriers.empty();
    if (files.count("CompanyAndCard.dat"))
        NoUsableRecord("CompanyAndCard.dat", names.HaveCarriers, "entry", "no mobile number gets its carrier",
                       report);
    if (names.Carriers.size() > static_cast<std::size_t>(MaxCarriers))
        report.Error("CompanyAndCard.dat", std::to_string(names.Carriers.size()) + " entries, more than 256");
    for (std::size_t k = 0; k < names.Carriers.size(); ++k) {
        CheckName(names.Carriers[k].CarrierName, ShortNameUnits, "CompanyAndCard.dat", At(k, "entry") + "carrier: ",
                  report);
        for (int j = 0; j < CardTypesPerCarrier; ++j)
            CheckName(names.Carriers[k].CardTypeNames[j], CardTypeNameUnits, "CompanyAndCard.dat",
                      At(k, "entry") + "card type " + std::to_string(j) + ": ", report);
    }
    WholeRecords("CountryName.dat", countryName, sizeof(CountryNameEntry), report);
    const auto countries = Records<CountryNameEntry>(countryName);
    // Only the number of countries is kept, as records refer to them by index and nothing looks at
    // a single country's name later.
    names.Countries = countries.size();
    names.HaveCountries = !countries.empty();
    if (files.count("CountryName.dat"))
        NoUsableRecord("CountryName.dat", names.HaveCountries, "entry", "every international number goes unanswered",
                       report);
    for (std::size_t i = 0; i < countries.size(); ++i)
        CheckName(countries[i].Name, CountryNameUnits, "CountryName.dat", At(i, "entry"), report);

    // The library's directory takes the first 20 tables by name.
    std::vector<std::string> beyond;
    // Counts the records of the tables left out, but only for prefixes a number can reach. If it
    // stays 0, the message says that nothing is lost.
    std::size_t beyondBlocks = 0;
    int handSetFiles = 0;
    for (const auto& [name, bytes] : files) {
        if (name.compare(0, 12, "HandSetCode_") != 0) continue;
        const int prefix = HandSetFilePrefix(name);
        if (prefix == 0) {
            report.Error(name, "not a handset file name of the form HandSetCode_NN.dat with NN from 10 to 99");
            continue;
        }
        // Only well-formed names count towards the 20, as the others were skipped above. With 22
        // such tables the last two by name go to beyond.
        if (++handSetFiles > MaxHandSetFiles) {
            beyond.push_back(name);
            if (IsReachablePrefix(prefix)) beyondBlocks += bytes.size() / sizeof(HandSetCodeRecord);
        }
        if (!IsReachablePrefix(prefix))
            report.Error(name, "prefix " + std::to_string(prefix) + " is never looked up: " + UnreachablePrefixReason);
        // Tables beyond the twentieth and those of unreachable prefixes are checked as well, so
        // their own faults show in the same run.
        CheckHandSetFile(name, bytes, names, report);
    }
    if (!beyond.empty()) {
        std::string list;
        for (const auto& name : beyond) list += (list.empty() ? "" : ", ") + name;
        report.Error("HandSetCode_*.dat", std::to_string(handSetFiles) + " handset files, more than 20: the library "
                                          "never loads " + list +
                                          (beyondBlocks != 0 ? ", so their " + std::to_string(beyondBlocks) +
                                                                   " blocks go unanswered"
                                                             : ", whose prefixes no number reaches anyway"));
    }

    // Run only for a file that is there; a missing one would otherwise get a second message for
    // having no usable record.
    if (files.count("CityCode.dat")) CheckCityCode(cityCode, names, report);
    if (files.count("CountryCode.dat")) CheckCountryCode(countryCode, names, report);
    CheckOptionalTables(files, names, report);
    return report.Errors.size() == errorsBefore;
}

}  // namespace whereabouts::datakit

namespace whereabouts::datakit {

namespace {

// The table a message is about: "HandSetCode_13.dat" of
// "BASE/HandSetCode_13.dat merged with UPD/HandSetCode_13.dat: record 2: ...".
std::string TableOf(const std::string& message) {
    // The cut is at a colon followed by a space, so the colon of a drive letter in a path does not
    // end the name. If there is none, the whole message is taken.
    return LastPart(message.substr(0, message.find(": ")));
}

}  // namespace

// Works out from the text of a message which answers the problem costs, as a set of flags. It
// relies on phrases written by the checks above, so whoever rewords one of those must look here
// too. The order of the tests matters: the first that fits decides. The message must contain ": ".
unsigned LostOf(const std::string& message) {
    const std::string table = TableOf(message), text = message.substr(message.find(": ") + 2);
    // The optional tables cost no answer of GetWhereabouts: only English
    // names, time zones or kinds of number.
    for (const char* optional : OptionalTableFiles)
        if (table == optional) return LostNone;
    // A missing handset table is left out here and falls through to LostMobile:
    // "HandSetCode_13.dat: missing, but entry 3 ..." costs mobile answers only, while
    // "CityCode.dat: missing" costs all of them.
    if (text.compare(0, 7, "missing") == 0 && table != "HandSetCode_*.dat" && table.compare(0, 12, "HandSetCode_") != 0)
        return LostAll;  // without a fixed table the library has no region
    if (text.find("no number gets an answer at all") != std::string::npos) return LostAll;
    // These problems concern handset tables but lose no answer, so they must be picked out before
    // the test by table name below, which would count them as lost mobile answers.
    if (text.find("never looked up") != std::string::npos || text.find("no number reaches") != std::string::npos ||
        text.find("the later record wins") != std::string::npos)
        return LostNone;
    if (table.compare(0, 12, "HandSetCode_") == 0) return LostMobile;
    if (table == "CityCode.dat") return LostLandline;
    if (table == "CountryCode.dat" || table == "CountryName.dat") return LostInternational;
    // Handset and landline records both take their place names from this table, so both flags are
    // set. What remains, such as a carrier without a name, leaves the number answered and ends in
    // LostNone.
    if (table == "ProvinceAndCity.dat") return LostMobile | LostLandline;
    return LostNone;
}

namespace {

// Puts the path or paths a table came from in place of the bare file name: "HandSetCode_13.dat:
// record 2: ..." starts with "BASE/HandSetCode_13.dat merged with UPD/HandSetCode_13.dat"
// afterwards. A name without a label, such as that of a missing file, is placed in folder. The
// message must contain ": ", since substr throws without it.
std::string Labelled(const std::string& message, const std::map<std::string, std::string>& labels,
                     const std::string& folder) {
    const std::size_t colon = message.find(": ");
    const std::string file = message.substr(0, colon);
    auto it = labels.find(file);
    return (it != labels.end() ? it->second : InFolder(folder, file)) + message.substr(colon);
}

}  // namespace

// Adds up the Problem flags as 0 or 1, so warnings do not count. Messages that were grouped into
// one finding count once.
int DataSetCheck::Problems() const {
    int n = 0;
    for (const auto& f : Findings) n += f.Problem;
    return n;
}

// Warnings carry flags too, but only the flags of problems are joined here.
unsigned DataSetCheck::Lost() const {
    unsigned lost = LostNone;
    for (const auto& f : Findings)
        if (f.Problem) lost |= f.Lost;
    return lost;
}

// Reads the folders and leaves the judgement to CheckDataFiles. An empty updateFolder means that
// the base is checked alone.
DataSetCheck CheckDataFolders(const std::string& folder, const std::string& updateFolder) {
    DataSetCheck check;
    const std::string checked = updateFolder.empty() ? folder : folder + " with " + updateFolder;
    // A folder that cannot be read ends the check with a single finding that costs all answers.
    // Readable set to false makes PrintDataSetCheck leave out the lines on where the data came
    // from.
    auto unreadable = [&](const std::string& error) {
        check.Readable = false;
        check.Findings.push_back({true, LostAll, error});
        check.Summary = checked + ": cannot be checked";
        return check;
    };
    DataSetFiles files, update;
    std::string error, updateInfoProblem;
    if (!ReadDataSetFolder(folder, files, error)) return unreadable(error);
    // What comes back in updateInfoProblem does not by itself end the check: CheckDataFiles takes
    // it as a reason why the update is not used.
    if (!updateFolder.empty() && !ReadDataSetFolder(updateFolder, update, error, &updateInfoProblem))
        return unreadable(error);
    // The null pointer, not an empty set of files, says that there is no update; an empty set
    // would be judged as an update that is bound to no base.
    return CheckDataFiles(files, updateFolder.empty() ? nullptr : &update, folder, updateFolder, updateInfoProblem);
}

// Decides whether the update applies, checks the resulting set and gathers the findings, problems
// before warnings. It works on bytes already read; the folder names serve only for the messages.
// updateFiles may be null, and updateFolder and updateInfoProblem are then not used.
DataSetCheck CheckDataFiles(const DataSetFiles& files, const DataSetFiles* updateFiles, const std::string& folder,
                            const std::string& updateFolder, const std::string& updateInfoProblem) {
    DataSetCheck check;
    const std::string checked = updateFiles == nullptr ? folder : folder + " with " + updateFolder;
    check.BaseInfo = InfoOf(files);
    // Identifies the base by its contents; an update counts as made for it only if MadeForBase is
    // this same text.
    check.Fingerprint = FingerprintHex(FolderFingerprint(files));

    Diagnostics combining;
    CombinedDataSet combined;
    // Starts as the base alone, without labels, and stays so when there is no update or it is
    // ignored. Labelled then names each file as one of folder.
    combined.Files = files;
    combined.Files.erase(DataSetInfoFileNameUtf8);
    if (updateFiles != nullptr) {
        const DataSetFiles& update = *updateFiles;
        check.UpdateInfo = InfoOf(update);
        // A problem met while reading the update's information file goes before one found in its
        // contents; only one reason is shown.
        const std::string noBinding =
            !updateInfoProblem.empty() ? updateInfoProblem : check.UpdateInfo.BindingProblem;
        // An update that names no base is not taken for one made for another; it is noBinding that
        // rules out an update not properly bound.
        const bool otherBase = !check.UpdateInfo.MadeForBase.empty() && check.UpdateInfo.MadeForBase != check.Fingerprint;
        if (otherBase || !noBinding.empty()) {
            // The library then loads the base alone, and so it is checked.
            check.UpdateIgnored = true;
            // Ignoring the update costs mobile answers only if it holds a handset table. One with
            // other tables alone still makes a problem, but with no answers lost.
            bool handSets = false;
            for (const auto& [name, bytes] : update) handSets |= HandSetFilePrefix(name) != 0;
            const std::string remedy = "the library uses " + folder + " alone, without any file of " + updateFolder +
                                       "; make the update again against this base: whereabouts-data update " +
                                       folder + " CHANGES " + updateFolder;
            // If both reasons hold, the message speaks of the other base, since it can then show
            // the two fingerprints side by side.
            check.Findings.push_back(
                {true, handSets ? unsigned{LostMobile} : unsigned{LostNone},
                 otherBase ? updateFolder + ": made for another base (" + check.UpdateInfo.MadeForBase + ", not " +
                                 folder + "'s " + check.Fingerprint + "): " + remedy
                           : InFolder(updateFolder, DataSetInfoFileNameUtf8) + ": " + noBinding +
                                 ", so the update folder vouches for no base: " + remedy});
        } else {
            combined = CombineWithUpdate(files, update, folder, updateFolder, combining);
        }
    }
    Diagnostics report;
    // The returned value is not needed: the findings made from report below decide the outcome
    // together with those of the merge.
    CheckDataSet(combined.Files, report);
    // Messages of the merge already name the folder of their file, so they go in unchanged, while
    // those of CheckDataSet hold bare names and pass through Labelled.
    for (const auto& e : GroupRepeated(combining.Errors)) check.Findings.push_back({true, LostOf(e), e});
    // A problem of many records is shown once, with its count.
    for (const auto& e : GroupRepeated(report.Errors))
        check.Findings.push_back({true, LostOf(e), Labelled(e, combined.Labels, folder)});
    // Warnings come after the problems and have Problem set to false, so they are printed but
    // change neither the count nor the lost answers.
    for (const auto& w : GroupRepeated(combining.Warnings)) check.Findings.push_back({false, LostOf(w), w});
    for (const auto& w : GroupRepeated(report.Warnings))
        check.Findings.push_back({false, LostOf(w), Labelled(w, combined.Labels, folder)});
    const int problems = check.Problems();
    // Taken from the findings and not from the raw messages, so the number fits the problem lines
    // that are printed.
    check.Summary = checked + ": " + (problems == 0 ? "no problems" : std::to_string(problems) + " problem(s)");
    return check;
}

// Prints the findings, then where the data came from, then the summary as the last line. folder
// and updateFolder should be those the check was made with, as they are printed beside its
// results.
void PrintDataSetCheck(const DataSetCheck& check, std::ostream& out, const std::string& folder,
                       const std::string& updateFolder) {
    for (const auto& f : check.Findings) out << f.Text << '\n';
    if (check.Readable) {
        // A date alone tells nothing of where the data came from.
        const std::string base =
            check.BaseInfo.Source.empty() && check.BaseInfo.From.empty() ? "" : ProvenanceText(check.BaseInfo);
        if (!base.empty()) out << folder << ": data " << base << '\n';
        // The ending tells whether the update was used: none if it names no base, otherwise "for
        // another base" when it was ignored and "for this base" when it was merged.
        if (!updateFolder.empty()) {
            const std::string update = ProvenanceText(check.UpdateInfo);
            if (!update.empty())
                out << updateFolder << ": data " << update
                    << (check.UpdateInfo.MadeForBase.empty() ? ""
                        : check.UpdateIgnored               ? ", for another base"
                                                            : ", for this base")
                    << '\n';
        }
    }
    out << check.Summary << '\n';
}

}  // namespace whereabouts::datakit
