// check on a sound data set and on damaged ones.
#include <cstring>
#include <functional>

#include "datakit/datakit.h"
#include "datakit_fixture.h"

namespace whereabouts::datakit::testing {
namespace {

// The cases rely on where these rows end up: four handset records of prefix 13 with keys 80000,
// 80001, 80002 and 81234, area codes sorted to 10 and 755 although 0755 is listed first, country
// records 1, 1 and 44, 北京市 as province 0, 广东省 as province 1, and one carrier. Another row here
// shifts the record numbers and counts in the expected messages.
DataSetFiles SoundSet() {
    return EncodeDataSet(Compile(Source("1380000\t1380002\t北京市\t北京市\t中国移动\tGSM\n"
                                        "1381234\t\t广东省\t深圳市\t中国移动\n",
                                        "0755\t广东省\t深圳市\n010\t北京市\t北京市\n",
                                        "1\t美国\n1\t加拿大\n44\t英国\n")));
}

// Views a record in place, so writing through the pointer changes the file's bytes. The file must
// exist, as at() throws otherwise, index must lie within the table, and the pointer holds only
// until the table is resized.
template <typename T>
T* RecordAt(DataSetFiles& files, const std::string& name, std::size_t index) {
    return reinterpret_cast<T*>(files.at(name).data() + index * sizeof(T));
}

struct Damage {
    const char* Name;
    std::function<void(DataSetFiles&)> Apply;
    // The complete list of errors in the order of the report, so an extra message or another order
    // fails the case.
    std::vector<std::string> Expected;
};

TEST(Check, SoundSetHasNoProblem) {
    Diagnostics report;
    EXPECT_TRUE(CheckDataSet(SoundSet(), report));
    // Compared with an empty list instead of tested with empty(), so that a failure prints the
    // messages.
    EXPECT_EQ(report.Errors, std::vector<std::string>{});
    EXPECT_EQ(report.Warnings, std::vector<std::string>{});
}

TEST(Check, ReportsEveryDamageWithFileAndRecord) {
    using H = HandSetCodeRecord;
    const std::string h13 = "HandSetCode_13.dat";
    // Handset keys must rise strictly, so a repeat is an error ("not above"). Area and calling
    // codes may repeat, as code 1 does for two countries, and are out of order only when below the
    // code before.
    const std::vector<Damage> damages = {
        {"keys out of order", [&](DataSetFiles& f) { std::swap(RecordAt<H>(f, h13, 0)->Key, RecordAt<H>(f, h13, 1)->Key); },
         {"HandSetCode_13.dat: record 1: key 80000 not above key 80001 of record 0"}},
        {"key repeated", [&](DataSetFiles& f) { RecordAt<H>(f, h13, 1)->Key = 80000; },
         {"HandSetCode_13.dat: record 1: key 80000 not above key 80000 of record 0"}},
        {"key beyond 99999", [&](DataSetFiles& f) { RecordAt<H>(f, h13, 3)->Key = 100000; },
         {"HandSetCode_13.dat: record 3: key 100000 outside 0 to 99999"}},
        {"province index", [&](DataSetFiles& f) { RecordAt<H>(f, h13, 0)->ProvinceIndex = 2; },
         {"HandSetCode_13.dat: record 0: province index 2, but ProvinceAndCity.dat has 2 entries"}},
        {"city index 40", [&](DataSetFiles& f) { RecordAt<H>(f, h13, 0)->CityIndex = 40; },
         {"HandSetCode_13.dat: record 0: city index 40 is 40 or more"}},
        {"city without a name", [&](DataSetFiles& f) { RecordAt<H>(f, h13, 0)->CityIndex = 5; },
         {"HandSetCode_13.dat: record 0: city 5 of province 0 has no name"}},
        {"carrier and card type", [&](DataSetFiles& f) {
             // Both faults of the record are reported. With one carrier, 0 is the only valid
             // index, and the card type is still held against its limit of 120 although its
             // carrier does not exist.
             RecordAt<H>(f, h13, 2)->CarrierIndex = 1;
             RecordAt<H>(f, h13, 2)->CardTypeIndex = 120;
         },
         {"HandSetCode_13.dat: record 2: carrier index 1, but CompanyAndCard.dat has 1 entries",
          "HandSetCode_13.dat: record 2: card type index 120 is 120 or more"}},
        {"area codes out of order", [](DataSetFiles& f) { RecordAt<CityCodeRecord>(f, "CityCode.dat", 1)->AreaCode = 9; },
         {"CityCode.dat: record 1: area code 9 outside 10 to 9999",
          "CityCode.dat: record 1: area code 9 below area code 10 of record 0"}},
        {"one area code in two provinces", [](DataSetFiles& f) {
             // An area code may repeat only within one province. Record 1 was 0755 in province 1,
             // so as code 10 it clashes with province 0 of record 0. There is no order error,
             // because equal codes are in order.
             RecordAt<CityCodeRecord>(f, "CityCode.dat", 1)->AreaCode = 10;
         },
         {"CityCode.dat: record 1: province index 1 differs from province index 0 of record 0, the first of area "
          "code 10"}},
        {"calling codes and a country name", [](DataSetFiles& f) {
             // Record 2 is damaged first but reported last, since the messages follow the records.
             // Its code 0 earns two: it is out of range, and it is below the 1 of record 1.
             RecordAt<CountryCodeRecord>(f, "CountryCode.dat", 2)->CallingCode = 0;
             RecordAt<CountryCodeRecord>(f, "CountryCode.dat", 0)->NameIndex = 3;
         },
         {"CountryCode.dat: record 0: name index 3, but CountryName.dat has 3 entries",
          "CountryCode.dat: record 2: calling code 0 outside 1 to 999999",
          "CountryCode.dat: record 2: calling code 0 below calling code 1 of record 1"}},
        {"CityCode of 65536 bytes", [](DataSetFiles& f) {
             auto& bytes = f["CityCode.dat"];
             // 16384 records of 4 bytes are 65536 bytes, which is 0 in 16 bits. The records all
             // hold the same valid code, province and city, so the size is the only fault.
             std::vector<CityCodeRecord> records(16384, CityCodeRecord{9999, 0, 0});
             bytes.assign(reinterpret_cast<std::uint8_t*>(records.data()),
                          reinterpret_cast<std::uint8_t*>(records.data() + records.size()));
         },
         {"CityCode.dat: 65536 bytes, more than 65535: its 16-bit record count wraps to 0, so the searches see 0 of "
          "its 16384 records and every landline number goes unanswered"}},
        {"CountryCode of 65544 bytes", [](DataSetFiles& f) {
             std::vector<CountryCodeRecord> records(8193);
             // Codes 1 to 8193 ascend and share name 0, which leaves the size as the only fault.
             // 8193 * 8 = 65544 bytes wraps to 8, room for one record: code 1 is still found and
             // the loss begins at +2.
             for (std::size_t i = 0; i < records.size(); ++i) records[i] = {static_cast<std::uint32_t>(1 + i), 0};
             f["CountryCode.dat"].assign(reinterpret_cast<std::uint8_t*>(records.data()),
                                         reinterpret_cast<std::uint8_t*>(records.data() + records.size()));
         },
         {"CountryCode.dat: 65544 bytes, more than 65535: its 16-bit record count wraps to 1, so the searches see 1 "
          "of its 8193 records and calling codes from +2 on go unanswered"}},
        {"EntryCount beyond 20", [](DataSetFiles& f) { reinterpret_cast<AllFileInfoRecord*>(f["AllFileInfo.dat"].data())->EntryCount = 21; },
         {"AllFileInfo.dat: EntryCount 21 is more than 20"}},
        // Once, not again for every record that refers to it.
        {"a table missing", [](DataSetFiles& f) { f.erase("CountryName.dat"); }, {"CountryName.dat: missing"}},
        {"name tables missing", [](DataSetFiles& f) {
             // Handset and area code records still refer to these two tables, yet only the missing
             // files are expected, not an index error for each record.
             f.erase("ProvinceAndCity.dat");
             f.erase("CompanyAndCard.dat");
         },
         {"ProvinceAndCity.dat: missing", "CompanyAndCard.dat: missing"}},
        {"a listed handset file missing", [&](DataSetFiles& f) { f.erase(h13); },
         {"HandSetCode_13.dat: missing, but entry 0 of AllFileInfo.dat lists prefix 13"}},
        {"handset file name", [](DataSetFiles& f) { f["HandSetCode_5.dat"] = {}; },
         {"HandSetCode_5.dat: not a handset file name of the form HandSetCode_NN.dat with NN from 10 to 99"}},
        {"a prefix the library never looks up", [&](DataSetFiles& f) { f["HandSetCode_20.dat"] = f[h13]; },
         {"HandSetCode_20.dat: prefix 20 is never looked up: " + std::string(UnreachablePrefixReason)}},
        {"21 handset files", [](DataSetFiles& f) {
             // Twenty tables, 20 to 39, join that of prefix 13, which is one too many, and 39 is
             // the one left out. They are empty, but for prefixes that are never looked up no
             // message about a missing record is expected.
             for (int prefix = 20; prefix < 40; ++prefix) f[HandSetFileName(prefix)] = {};
         },
         [] {
             std::vector<std::string> expected;
             for (int prefix = 20; prefix < 40; ++prefix)
                 expected.push_back(HandSetFileName(prefix) + ": prefix " + std::to_string(prefix) +
                                    " is never looked up: " + UnreachablePrefixReason);
             expected.push_back("HandSetCode_*.dat: 21 handset files, more than 20: the library never loads "
                                "HandSetCode_39.dat, whose prefixes no number reaches anyway");
             return expected;
         }()},
        {"name damage", [](DataSetFiles& f) {
             // Entry 1 is 广东省 and its city 0 is 深圳市, which fills units 0 to 2 with the NUL at unit
             // 3. Unit 5 is therefore past the end of the name.
             auto* province = RecordAt<ProvinceAndCityEntry>(f, "ProvinceAndCity.dat", 1);
             province->CityNames[0][5] = u'x';            // after the NUL
             province->CityNames[1][0] = char16_t(0xD800);  // a lone surrogate
             // A tab is not a low surrogate, so 0xD800 stays unpaired. The tab is also a control
             // character, which is why city 1 earns two messages.
             province->CityNames[1][1] = u'\t';
         },
         {"ProvinceAndCity.dat: entry 1: city 0: units after the end of the name are not zero",
          "ProvinceAndCity.dat: entry 1: city 1: name holds a control character",
          "ProvinceAndCity.dat: entry 1: city 1: name is not valid UTF-16"}},
        {"damage in two files", [&](DataSetFiles& f) {
             // The country table is damaged first, but the handset message is expected first: the
             // report goes by file, not by the order of the damage.
             RecordAt<CountryCodeRecord>(f, "CountryCode.dat", 0)->CallingCode = 0;
             RecordAt<H>(f, h13, 0)->CityIndex = 41;
         },
         {"HandSetCode_13.dat: record 0: city index 41 is 40 or more",
          "CountryCode.dat: record 0: calling code 0 outside 1 to 999999"}},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.Name);
        // Apply changes the files in place, so each case starts from a new sound set and damages
        // do not add up.
        DataSetFiles files = SoundSet();
        d.Apply(files);
        Diagnostics report;
        EXPECT_FALSE(CheckDataSet(files, report));
        EXPECT_EQ(report.Errors, d.Expected);
    }
}

// A table present without a single record the library can use loses a
// whole class of answers: a problem that names the class. A partial record
// at the end of a table, never read, and a summary record shorter than 352
// bytes, read as if the rest were zero, cost no answer: warnings.
TEST(Check, ATableWithoutAUsableRecordLosesItsClassAndAPartialRecordIsAWarning) {
    struct Case {
        const char* Name;
        std::function<void(DataSetFiles&)> Apply;
        // Compared separately, since one table can give both: 5 bytes of handset table hold no
        // whole 8-byte record, which is an error, and are also a partial record, which is a
        // warning.
        std::vector<std::string> Errors, Warnings;
        unsigned Lost;
    };
    const std::string h13 = "HandSetCode_13.dat";
    const std::string partialH13 = h13 + ": warning: 5 bytes, not a whole number of 8-byte records: the library ignores "
                                         "the last 5 bytes";
    // resize also lengthens tables here, with zero bytes: CountryCode grows from 24 to 27 and
    // CityCode from 8 to 10, so their whole records all remain and only the tail is warned about.
    // AllFileInfo is treated unevenly: one byte above 352 costs every answer, while an empty one
    // costs none.
    const std::vector<Case> cases = {
        {"an empty handset table", [&](DataSetFiles& f) { f[h13].clear(); },
         {h13 + ": no usable record: every number of prefix 13 goes unanswered"}, {}, LostMobile},
        {"a handset table of less than a record", [&](DataSetFiles& f) { f[h13].resize(5); },
         {h13 + ": no usable record: every number of prefix 13 goes unanswered"}, {partialH13}, LostMobile},
        {"an empty CityCode", [](DataSetFiles& f) { f["CityCode.dat"].clear(); },
         {"CityCode.dat: no usable record: every landline number goes unanswered"}, {}, LostLandline},
        {"an empty CountryCode", [](DataSetFiles& f) { f["CountryCode.dat"].clear(); },
         {"CountryCode.dat: no usable record: every international number goes unanswered"}, {}, LostInternational},
        {"an empty CountryName", [](DataSetFiles& f) { f["CountryName.dat"].clear(); },
         {"CountryName.dat: no usable entry: every international number goes unanswered"}, {}, LostInternational},
        {"an empty ProvinceAndCity", [](DataSetFiles& f) { f["ProvinceAndCity.dat"].clear(); },
         {"ProvinceAndCity.dat: no usable entry: every mobile and landline number goes unanswered"}, {},
         LostMobile | LostLandline},
        {"an empty CompanyAndCard", [](DataSetFiles& f) { f["CompanyAndCard.dat"].clear(); },
         {"CompanyAndCard.dat: no usable entry: no mobile number gets its carrier"}, {}, LostNone},
        {"an AllFileInfo longer than a record", [](DataSetFiles& f) { f["AllFileInfo.dat"].push_back(0); },
         {"AllFileInfo.dat: 353 bytes, more than 352: the library cannot load it, so no number gets an answer at "
          "all"},
         {}, LostAll},
        {"a partial record at the end of CountryCode", [](DataSetFiles& f) { f["CountryCode.dat"].resize(27); },
         {},
         {"CountryCode.dat: warning: 27 bytes, not a whole number of 8-byte records: the library ignores the last 3 bytes"},
         LostNone},
        {"a partial record at the end of CityCode", [](DataSetFiles& f) { f["CityCode.dat"].resize(10); },
         {}, {"CityCode.dat: warning: 10 bytes, not a whole number of 4-byte records: the library ignores the last 2 bytes"},
         LostNone},
        {"an empty AllFileInfo", [](DataSetFiles& f) { f["AllFileInfo.dat"].clear(); },
         {}, {"AllFileInfo.dat: warning: 0 bytes, fewer than 352: the library takes the rest of the record as zero"},
         LostNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DataSetFiles files = SoundSet();
        c.Apply(files);
        Diagnostics report;
        // Warnings alone leave the result true; it turns false only with an error.
        EXPECT_EQ(CheckDataSet(files, report), c.Errors.empty());
        EXPECT_EQ(report.Errors, c.Errors);
        EXPECT_EQ(report.Warnings, c.Warnings);
        unsigned lost = LostNone;
        // LostOf derives the lost classes from the text of the message, so rewording an error can
        // change them. The bits of several errors are combined, and warnings add nothing.
        for (const std::string& e : report.Errors) lost |= LostOf(e);
        EXPECT_EQ(lost, c.Lost);
    }
}

TEST(Check, RepeatedMessagesAreShownOnceWithTheirCount) {
    const std::vector<std::string> messages = {
        "HandSetCode_13.dat: record 0: city index 41 is 40 or more",
        "HandSetCode_13.dat: record 7: city index 40 is 40 or more",
        "HandSetCode_15.dat: record 7: city index 40 is 40 or more",
        "CityCode.dat: 10 bytes, not a whole number of 4-byte records",
        "HandSetCode_13.dat: record 9: city index 99 is 40 or more",
    };
    // Messages are alike when file and wording agree and only the numbers differ, and they need
    // not be neighbours: the last one joins the first two of HandSetCode_13.dat. The first of a
    // group stands for it in its place and is not in the count, so three messages give "2 more".
    // The same wording about HandSetCode_15.dat stays apart.
    EXPECT_EQ(GroupRepeated(messages),
              (std::vector<std::string>{"HandSetCode_13.dat: record 0: city index 41 is 40 or more (and 2 more like it)",
                                        "HandSetCode_15.dat: record 7: city index 40 is 40 or more",
                                        "CityCode.dat: 10 bytes, not a whole number of 4-byte records"}));
}

// A base folder with an update folder, as the library combines them.
struct UpdateCase {
    const char* Name;
    // base arrives as the sound set and update arrives empty, so a case states only how the
    // folders differ.
    std::function<void(DataSetFiles& base, DataSetFiles& update)> Apply;
    std::vector<std::string> Expected;  // errors of combining, then of the check
};

TEST(Check, AnUpdateFolderIsCheckedCombinedWithItsBase) {
    using H = HandSetCodeRecord;
    const std::vector<UpdateCase> cases = {
        {"an update folder of one handset file", [](DataSetFiles& base, DataSetFiles& update) {
             update["HandSetCode_13.dat"] = base["HandSetCode_13.dat"];
             RecordAt<H>(update, "HandSetCode_13.dat", 0)->CityIndex = 0;
         },
         {}},
        {"an empty update folder", [](DataSetFiles&, DataSetFiles&) {}, {}},
        {"an update record that names no city", [](DataSetFiles& base, DataSetFiles& update) {
             update["HandSetCode_13.dat"] = base["HandSetCode_13.dat"];
             // Cut to 8 bytes, the update holds key 80000 alone. Merging puts it in place of the
             // base's record of that key and keeps the other three, so the bad city appears as
             // record 0 of the combined table.
             update["HandSetCode_13.dat"].resize(sizeof(H));
             RecordAt<H>(update, "HandSetCode_13.dat", 0)->CityIndex = 5;
         },
         {"HandSetCode_13.dat: record 0: city 5 of province 0 has no name"}},
        {"a new prefix in the update folder only", [](DataSetFiles& base, DataSetFiles& update) {
             // The base has no table to merge with, so the update's table stands alone. Prefix 19,
             // unlike 20, is one that is looked up, so no error is due.
             update["HandSetCode_19.dat"] = base["HandSetCode_13.dat"];
         },
         {}},
        {"an update copy that replaces a damaged base copy", [](DataSetFiles& base, DataSetFiles& update) {
             update["CityCode.dat"] = base["CityCode.dat"];
             // 3 bytes are less than one 4-byte record, which would be an error if the base copy
             // were still the one in use.
             base["CityCode.dat"].resize(3);
         },
         {}},
        {"an empty update copy leaves the base copy in use", [](DataSetFiles& base, DataSetFiles& update) {
             // An empty update file does not hide the base copy, so the 3 bytes of the base are
             // what gets checked.
             update["CityCode.dat"] = {};
             base["CityCode.dat"].resize(3);
         },
         {"CityCode.dat: no usable record: every landline number goes unanswered"}},
        {"a fixed table in the update folder only", [](DataSetFiles& base, DataSetFiles& update) {
             // The combined set has the table, so checking it finds nothing. The error comes from
             // combining, which is why it carries the folder name BASE.
             update["CountryName.dat"] = base["CountryName.dat"];
             base.erase("CountryName.dat");
         },
         {"BASE/CountryName.dat: missing from the base folder: the update copy serves the process that loads the "
          "region, but every process that attaches to it needs the base copy"}},
        {"an update handset file with a partial record at its end, which costs nothing",
         [](DataSetFiles& base, DataSetFiles& update) {
             update["HandSetCode_13.dat"] = base["HandSetCode_13.dat"];
             // 12 bytes are one whole record and 4 bytes over. Only errors are compared here, so a
             // warning about the rest would not fail the case.
             update["HandSetCode_13.dat"].resize(12);
         },
         {}},
    };
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.Name);
        DataSetFiles base = SoundSet(), update;
        c.Apply(base, update);
        Diagnostics report;
        // Combining and checking write into the same report, in this order, which sets the order
        // of Expected. The result of CheckDataSet is not looked at, because combining can report
        // an error even where the combined files are sound.
        const DataSetFiles combined = CombineWithUpdate(base, update, "BASE", "UPD", report).Files;
        CheckDataSet(combined, report);
        EXPECT_EQ(report.Errors, c.Expected);
        if (c.Expected.empty()) {
            // Where no error is reported, MergeUpdate must give the same files, byte for byte, as
            // CombineWithUpdate.
            EXPECT_EQ(combined, MergeUpdate(base, update));
        }
    }
}

}  // namespace
}  // namespace whereabouts::datakit::testing

namespace whereabouts::datakit::testing {
namespace {

// The folder is made before the loop, so an empty set still leaves a folder that exists. The
// string is built from a range, which keeps NUL bytes within a table.
void WriteFolder(const fs::path& folder, const DataSetFiles& files) {
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files) WriteText(folder / name, std::string(bytes.begin(), bytes.end()));
}

// Joins the copies end to end, so a table with ascending keys falls back at each seam: after key
// 81234 of one copy comes key 80000 of the next.
std::vector<std::uint8_t> Repeated(const std::vector<std::uint8_t>& bytes, std::size_t times) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// Each finding names the folder of its file and says which answers it costs.
TEST(CheckFolders, FindingsNameTheirFolderOnceAndTheAnswersTheyCost) {
    using H = HandSetCodeRecord;
    struct Case {
        const char* Name;
        std::function<void(DataSetFiles& base, DataSetFiles& update)> Apply;
        std::vector<std::string> Problems;  // with B for the base folder, U for the update folder
        // The classes of answers lost over the whole check, as bits; a case can list no problem
        // and still have warnings, which must leave this at LostNone.
        unsigned Lost;
    } cases[] = {
        // Warnings alone: a short summary record counts as zero-padded, and a
        // partial last record is never read.
        {"an update copy of AllFileInfo that is short", [](DataSetFiles& base, DataSetFiles& update) {
             update["AllFileInfo.dat"] = base["AllFileInfo.dat"];
             update["AllFileInfo.dat"].pop_back();
         },
         {}, LostNone},
        {"a 12-byte update table of a prefix the base lacks", [](DataSetFiles& base, DataSetFiles& update) {
             update["HandSetCode_16.dat"] = base["HandSetCode_13.dat"];
             update["HandSetCode_16.dat"].resize(12);
         },
         {}, LostNone},
        {"a merged record that names no city", [](DataSetFiles& base, DataSetFiles& update) {
             update["HandSetCode_13.dat"] = base["HandSetCode_13.dat"];
             update["HandSetCode_13.dat"].resize(sizeof(H));
             // The fault shows in the merged table, so the finding names both files, unlike the
             // faults that lie in one file alone.
             RecordAt<H>(update, "HandSetCode_13.dat", 0)->CityIndex = 5;
         },
         {"B/HandSetCode_13.dat merged with U/HandSetCode_13.dat: record 0: city 5 of province 0 has no name"}, LostMobile},
        {"an update CityCode that wraps its count", [](DataSetFiles&, DataSetFiles& update) {
             // This copy takes the place of the base's small CityCode, so its wrapped count costs
             // the landline numbers although the base copy is sound.
             std::vector<CityCodeRecord> records(16384, CityCodeRecord{755, 0, 0});
             update["CityCode.dat"].assign(reinterpret_cast<std::uint8_t*>(records.data()),
                                           reinterpret_cast<std::uint8_t*>(records.data() + records.size()));
         },
         {"U/CityCode.dat: 65536 bytes, more than 65535: its 16-bit record count wraps to 0, so the searches see 0 of "
          "its 16384 records and every landline number goes unanswered"},
         LostLandline},
        {"keys out of range in an update file", [](DataSetFiles& base, DataSetFiles& update) {
             update["HandSetCode_13.dat"] = base["HandSetCode_13.dat"];
             // -1 and 100000 lie just outside the range on either side. The two records are
             // dropped, so no further message about the order of the keys is expected.
             RecordAt<H>(update, "HandSetCode_13.dat", 1)->Key = -1;
             RecordAt<H>(update, "HandSetCode_13.dat", 2)->Key = 100000;
         },
         {"U/HandSetCode_13.dat: record 1: key -1 outside 0 to 99999: the library drops the record",
          "U/HandSetCode_13.dat: record 2: key 100000 outside 0 to 99999: the library drops the record"},
         LostMobile},
        {"a base table of more than 800000 bytes", [](DataSetFiles& base, DataSetFiles&) {
             // 25001 copies of 32 bytes make 800032, one copy above the limit. They meet at 25000
             // seams where key 80000 follows 81234: the first is shown as record 4 and the other
             // 24999 are counted.
             base["HandSetCode_13.dat"] = Repeated(base["HandSetCode_13.dat"], 25001);
         },
         {"B/HandSetCode_13.dat: 800032 bytes, more than 800000: the library reads none of it, so every block of prefix "
          "13 goes unanswered",
          "B/HandSetCode_13.dat: record 4: key 80000 not above key 81234 of record 3 (and 24999 more like it)"},
         LostMobile},
        // 20 base tables; the update's 19 is the 21st, which the library never loads.
        {"more tables than the directory holds", [](DataSetFiles& base, DataSetFiles& update) {
             // Only the number of tables matters, so these are empty. The base's tables take their
             // places first, so the update's table is left out even though 19 is below 20.
             for (int prefix = 20; prefix < 39; ++prefix) base[HandSetFileName(prefix)] = {};
             update["HandSetCode_19.dat"] = base["HandSetCode_13.dat"];
         },
         {"B with U/HandSetCode_*.dat: 21 handset tables, more than 20: the library never loads U/HandSetCode_19.dat, so "
          "their blocks go unanswered"},
         LostMobile},
        {"a fixed table that only the update holds", [](DataSetFiles& base, DataSetFiles& update) {
             // The update copy is good, yet every class counts as lost, because processes that
             // attach to the region need the copy in the base folder.
             update["CountryName.dat"] = base["CountryName.dat"];
             base.erase("CountryName.dat");
         },
         {"B/CountryName.dat: missing from the base folder: the update copy serves the process that loads the region, "
          "but every process that attaches to it needs the base copy"},
         LostAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder temp;
        DataSetFiles base = SoundSet(), update;
        c.Apply(base, update);
        WriteFolder(temp.Path / "B", base);
        WriteFolder(temp.Path / "U", update);
        const std::string b = (temp.Path / "B").string(), u = (temp.Path / "U").string();
        const DataSetCheck check = CheckDataFolders(b, u);
        std::vector<std::string> problems;
        for (const auto& f : check.Findings) {
            // Findings also hold warnings, which are passed over here, so an empty Problems does
            // not mean that nothing was found.
            if (!f.Problem) continue;
            std::string text = f.Text;
            // A finding about a merged table names both folders, so each path is replaced wherever
            // it occurs. The inner loop searches again from the start after each replacement and
            // ends because the single letter does not contain the path.
            for (const auto& [path, letter] : {std::pair{b, "B"}, std::pair{u, "U"}})
                for (std::size_t at; (at = text.find(path)) != std::string::npos;) text.replace(at, path.size(), letter);
            problems.push_back(text);
        }
        // The unreachable prefixes 20 to 38 of the directory case are beside the point here.
        std::erase_if(problems, [](const std::string& p) { return p.find("is never looked up") != std::string::npos; });
        EXPECT_EQ(problems, c.Problems);
        // Lost() is asked of the check itself, so it also covers the findings that the filter
        // above took out of the list.
        EXPECT_EQ(check.Lost(), c.Lost);
    }
}

TEST(CheckFolders, AnUpdateTableOfManyRepeatedKeysIsMergedAsTheLibraryMergesIt) {
    TempFolder temp;
    DataSetFiles base = SoundSet(), update;
    // 8 MB: the same records many times over; the later of a key wins.
    update["HandSetCode_13.dat"] = Repeated(base["HandSetCode_13.dat"], 250000);
    WriteFolder(temp.Path / "B", base);
    WriteFolder(temp.Path / "U", update);
    const DataSetCheck check = CheckDataFolders((temp.Path / "B").string(), (temp.Path / "U").string());
    // An update table of this size is only warned about, while a base table above 800000 bytes is
    // not read at all. The million records hold four distinct keys, so the merged table is as
    // small as the base's.
    EXPECT_EQ(check.Problems(), 0);
    ASSERT_EQ(check.Findings.size(), 1u);
    EXPECT_FALSE(check.Findings[0].Problem);
    EXPECT_EQ(check.Findings[0].Lost, unsigned{LostNone});
    // The limit of 100000 records is one for each key from 0 to 99999, which makes 800000 bytes.
    EXPECT_NE(check.Findings[0].Text.find("8000000 bytes, more than a table of 100000 records holds"), std::string::npos)
        << check.Findings[0].Text;
}

}  // namespace
}  // namespace whereabouts::datakit::testing
