// check on a sound data set and on damaged ones.
#include <cstring>
#include <functional>

#include "data_set_check.h"
#include "datatool_fixture.h"

namespace whereabouts::datatool::testing {
namespace {

// Compiles a small source into file bytes that the damage cases count on. The range 1380000 to
// 1380002 and the single block 1381234 become four records of HandSetCode_13.dat, with keys 80000,
// 80001, 80002 and 81234. Area codes come out ascending, 10 before 755, though the source gives
// 0755 first.
DataSetFiles SoundSet() {
    return EncodeDataSet(Compile(Source("1380000\t1380002\t北京市\t北京市\t中国移动\tGSM\n"
                                        "1381234\t\t广东省\t深圳市\t中国移动\n",
                                        "0755\t广东省\t深圳市\n010\t北京市\t北京市\n",
                                        "1\t美国\n1\t加拿大\n44\t英国\n")));
}

// Views record index of a file in place, so writing through the pointer changes the set itself.
// The index is not checked, and resizing the file's bytes invalidates the pointer.
template <typename T>
T* RecordAt(DataSetFiles& files, const std::string& name, std::size_t index) {
    return reinterpret_cast<T*>(files.at(name).data() + index * sizeof(T));
}

struct Damage {
    const char* Name;
    std::function<void(DataSetFiles&)> Apply;
    // The complete list of errors in the order reported: an extra, missing or reordered message
    // fails the case.
    std::vector<std::string> Expected;
};

TEST(Check, SoundSetHasNoProblem) {
    Diagnostics report;
    EXPECT_TRUE(CheckDataSet(SoundSet(), report));
    EXPECT_EQ(report.Errors, std::vector<std::string>{});
    EXPECT_EQ(report.Warnings, std::vector<std::string>{});
}

TEST(Check, ReportsEveryDamageWithFileAndRecord) {
    using H = HandSetCodeRecord;
    const std::string h13 = "HandSetCode_13.dat";
    // The lambdas that capture by reference use h13, which outlives this list. Swapping the first
    // two keys gives 80001, 80000, 80002, 81234, so only record 1 breaks the order.
    const std::vector<Damage> damages = {
        {"part of a record", [](DataSetFiles& f) { f["CityCode.dat"].resize(10); },
         {"CityCode.dat: 10 bytes, not a whole number of 4-byte records"}},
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
             // The set has one carrier, so index 1 is the first invalid one. Both faults of the
             // record must be reported, not just the first.
             RecordAt<H>(f, h13, 2)->CarrierIndex = 1;
             RecordAt<H>(f, h13, 2)->CardTypeIndex = 120;
         },
         {"HandSetCode_13.dat: record 2: carrier index 1, but CompanyAndCard.dat has 1 entries",
          "HandSetCode_13.dat: record 2: card type index 120 is 120 or more"}},
        {"area codes out of order", [](DataSetFiles& f) { RecordAt<CityCodeRecord>(f, "CityCode.dat", 1)->AreaCode = 9; },
         {"CityCode.dat: record 1: area code 9 outside 10 to 9999",
          "CityCode.dat: record 1: area code 9 below area code 10 of record 0"}},
        {"one area code in two provinces", [](DataSetFiles& f) {
             // Repeating an area code is no ordering error, but its records must agree on the
             // province: record 0 has province 0, record 1 has province 1.
             RecordAt<CityCodeRecord>(f, "CityCode.dat", 1)->AreaCode = 10;
         },
         {"CityCode.dat: record 1: province index 1 differs from province index 0 of record 0, the first of area "
          "code 10"}},
        {"calling codes and a country name", [](DataSetFiles& f) {
             // Record 2 is damaged before record 0, yet the errors are expected in record order.
             // Zero breaks both the range and the order, hence two messages for it.
             RecordAt<CountryCodeRecord>(f, "CountryCode.dat", 2)->CallingCode = 0;
             RecordAt<CountryCodeRecord>(f, "CountryCode.dat", 0)->NameIndex = 3;
         },
         {"CountryCode.dat: record 0: name index 3, but CountryName.dat has 3 entries",
          "CountryCode.dat: record 2: calling code 0 outside 1 to 999999",
          "CountryCode.dat: record 2: calling code 0 below calling code 1 of record 1"}},
        {"CityCode of 65536 bytes", [](DataSetFiles& f) {
             auto& bytes = f["CityCode.dat"];
             // 16384 records of 4 bytes make 65536 bytes, one above the limit. Identical records
             // with a valid code and province keep the size the only error.
             std::vector<CityCodeRecord> records(16384, CityCodeRecord{9999, 0, 0});
             bytes.assign(reinterpret_cast<std::uint8_t*>(records.data()),
                          reinterpret_cast<std::uint8_t*>(records.data() + records.size()));
         },
         {"CityCode.dat: 65536 bytes, more than 65535"}},
        {"AllFileInfo short", [](DataSetFiles& f) { f["AllFileInfo.dat"].pop_back(); },
         {"AllFileInfo.dat: 351 bytes, not 352"}},
        {"EntryCount beyond 20", [](DataSetFiles& f) { reinterpret_cast<AllFileInfoRecord*>(f["AllFileInfo.dat"].data())->EntryCount = 21; },
         {"AllFileInfo.dat: EntryCount 21 is more than 20"}},
        {"a table missing", [](DataSetFiles& f) { f.erase("CountryName.dat"); },
         {"CountryName.dat: missing", "CountryCode.dat: record 0: name index 0, but CountryName.dat has 0 entries",
          "CountryCode.dat: record 1: name index 1, but CountryName.dat has 0 entries",
          "CountryCode.dat: record 2: name index 2, but CountryName.dat has 0 entries"}},
        {"handset file name", [](DataSetFiles& f) { f["HandSetCode_5.dat"] = {}; },
         {"HandSetCode_5.dat: not a handset file name of the form HandSetCode_NN.dat with NN from 10 to 99"}},
        {"21 handset files", [](DataSetFiles& f) {
             // Twenty empty files for prefixes 20 to 39 join the one for 13. Being empty is no
             // error in itself, so only the count is reported.
             for (int prefix = 20; prefix < 40; ++prefix) f[HandSetFileName(prefix)] = {};
         },
         {"HandSetCode_*.dat: 21 handset files, more than 20"}},
        {"name damage", [](DataSetFiles& f) {
             auto* province = RecordAt<ProvinceAndCityEntry>(f, "ProvinceAndCity.dat", 1);
             province->CityNames[0][5] = u'x';            // after the NUL
             // The tab that follows is no low surrogate, so the surrogate stays unpaired and the
             // same name earns two errors.
             province->CityNames[1][0] = char16_t(0xD800);  // a lone surrogate
             province->CityNames[1][1] = u'\t';
         },
         {"ProvinceAndCity.dat: entry 1: city 0: units after the end of the name are not zero",
          "ProvinceAndCity.dat: entry 1: city 1: name holds a control character",
          "ProvinceAndCity.dat: entry 1: city 1: name is not valid UTF-16"}},
        {"damage in two files", [&](DataSetFiles& f) {
             // Three records of 8 bytes grow from 24 to 25 bytes. Errors follow the checker's file
             // order, so the handset error comes first although its damage is applied second.
             f["CountryCode.dat"].push_back(0);
             RecordAt<H>(f, h13, 0)->CityIndex = 41;
         },
         {"HandSetCode_13.dat: record 0: city index 41 is 40 or more",
          "CountryCode.dat: 25 bytes, not a whole number of 8-byte records"}},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.Name);
        // Each case damages a newly built set, so no damage carries over to the next.
        DataSetFiles files = SoundSet();
        d.Apply(files);
        Diagnostics report;
        // A failed expectation here does not end the loop, so the remaining cases still run.
        EXPECT_FALSE(CheckDataSet(files, report));
        EXPECT_EQ(report.Errors, d.Expected);
    }
}

}  // namespace
}  // namespace whereabouts::datatool::testing
