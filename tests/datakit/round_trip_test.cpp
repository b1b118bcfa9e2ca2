// What build writes, and dump writing a data set back as source.
#include <array>
#include <cstring>
#include <functional>
#include <sstream>

#include "datakit/datakit.h"
#include "datakit_fixture.h"

namespace whereabouts::datakit::testing {
namespace {

// Provinces first appear out of key order, some blocks have no card type,
// and an area code brings a city that no block names.
SourceSet Fixture() {
    // Line order sets the indexes checked below: 广东省 comes first and gets 0, 北京市 1; 中国联通 gets 0,
    // 中国移动 1. Block 1380011 is left out, so the blocks around it cannot form one run.
    return Source(
        "1390000\t1390099\t广东省\t广州市\t中国联通\t\n"
        "1380000\t1380009\t北京市\t北京市\t中国移动\tGSM\n"
        "1380010\t\t北京市\t北京市\t中国移动\n"
        "1380012\t1380013\t北京市\t北京市\t中国移动\tGSM\n"
        "1381234\t\t广东省\t深圳市\t中国移动\n"
        "1500000\t\t北京市\t北京市\t中国移动\tGSM\n",
        "0755\t广东省\t深圳市\n010\t北京市\t北京市\n0757\t广东省\t佛山市\n0757\t广东省\t顺德\n",
        "44\t英国\n1\t美国\n1\t加拿大\n441481\t根西岛\n");
}

// Reads a table file as records of type T. Division drops an incomplete record at the end, and a
// file that is not in the set makes at() throw.
template <typename T>
std::vector<T> Records(const DataSetFiles& files, const std::string& name) {
    const auto& bytes = files.at(name);
    std::vector<T> records(bytes.size() / sizeof(T));
    std::memcpy(records.data(), bytes.data(), records.size() * sizeof(T));
    return records;
}

std::u16string Name(const char16_t* field, int units) { return FieldName(field, units); }

TEST(Build, DerivesNameTablesAndSortsEveryTable) {
    DataSetFiles files = EncodeDataSet(Compile(Fixture()));
    // The map hands out its names in sorted order, so the list also shows that no other file is
    // written. Blocks starting with 13 and 15 give one handset table each.
    EXPECT_EQ((std::vector<std::string>{"AllFileInfo.dat", "CityCode.dat", "CompanyAndCard.dat", "CountryCode.dat",
                                        "CountryName.dat", "HandSetCode_13.dat", "HandSetCode_15.dat",
                                        "ProvinceAndCity.dat"}),
              [&] {
                  std::vector<std::string> names;
                  for (const auto& [name, bytes] : files) names.push_back(name);
                  return names;
              }());

    // Provinces and cities in order of first appearance, blocks before area codes.
    auto provinces = Records<ProvinceAndCityEntry>(files, "ProvinceAndCity.dat");
    // Fatal on a wrong count, because the lines below index into the entries.
    ASSERT_EQ(provinces.size(), 2u);
    EXPECT_EQ(Name(provinces[0].ProvinceName, 8), u"广东省");
    EXPECT_EQ(Name(provinces[0].CityNames[0], 8), u"广州市");
    EXPECT_EQ(Name(provinces[0].CityNames[1], 8), u"深圳市");
    EXPECT_EQ(Name(provinces[0].CityNames[2], 8), u"佛山市");
    EXPECT_EQ(Name(provinces[0].CityNames[3], 8), u"顺德");
    EXPECT_EQ(Name(provinces[1].ProvinceName, 8), u"北京市");
    // A carrier with blocks lacking a card type has the empty card type at 0.
    auto carriers = Records<CompanyAndCardEntry>(files, "CompanyAndCard.dat");
    ASSERT_EQ(carriers.size(), 2u);
    EXPECT_EQ(Name(carriers[1].CarrierName, 8), u"中国移动");
    EXPECT_EQ(Name(carriers[1].CardTypeNames[0], 12), u"");
    EXPECT_EQ(Name(carriers[1].CardTypeNames[1], 12), u"GSM");

    auto handsets = Records<HandSetCodeRecord>(files, "HandSetCode_13.dat");
    // One term for each line starting with 13, together 114 blocks. The line of 1500000 goes to
    // the other table.
    ASSERT_EQ(handsets.size(), 100u + 10 + 1 + 2 + 1);
    // The key is the block without its two prefix digits: 1380000 gives 80000.
    EXPECT_EQ(handsets[0].Key, 80000);
    // Strictly rising, so a key stored twice fails as well as one out of order.
    for (std::size_t i = 1; i < handsets.size(); ++i) EXPECT_LT(handsets[i - 1].Key, handsets[i].Key);
    auto block = [&](int key) {
        for (const auto& r : handsets)
            if (r.Key == key) return r;
        return HandSetCodeRecord{-1, 0, 0, 0, 0};
    };
    // Province 广东省 is 0, 深圳市 is 1 behind 广州市, the missing card type is the empty one at 0, and
    // 中国移动 is carrier 1.
    HandSetCodeRecord shenzhen = block(81234);
    EXPECT_EQ((std::array<int, 4>{shenzhen.ProvinceIndex, shenzhen.CityIndex, shenzhen.CardTypeIndex,
                                  shenzhen.CarrierIndex}),
              (std::array<int, 4>{0, 1, 0, 1}));
    EXPECT_EQ(block(80010).CardTypeIndex, 0);
    EXPECT_EQ(block(80012).CardTypeIndex, 1);

    // Area codes sorted by code, the cities of a code in source order.
    auto cities = Records<CityCodeRecord>(files, "CityCode.dat");
    ASSERT_EQ(cities.size(), 4u);
    // Area codes are stored as numbers, so 010 becomes 10 and sorts before 755.
    EXPECT_EQ((std::array<int, 4>{cities[0].AreaCode, cities[1].AreaCode, cities[2].AreaCode, cities[3].AreaCode}),
              (std::array<int, 4>{10, 755, 757, 757}));
    // 佛山市 and 顺德 share code 757 and follow the two cities named by blocks, which gives them 2 and
    // 3.
    EXPECT_EQ(cities[2].CityIndex, 2);
    EXPECT_EQ(cities[3].CityIndex, 3);
    auto countries = Records<CountryCodeRecord>(files, "CountryCode.dat");
    ASSERT_EQ(countries.size(), 4u);
    EXPECT_EQ(countries[0].CallingCode, 1u);
    EXPECT_EQ(countries[0].NameIndex, 1u);  // 美国 after 英国
    // 加拿大 has the same code 1 as 美国 and keeps its place behind it.
    EXPECT_EQ(countries[1].NameIndex, 2u);
    EXPECT_EQ(countries[3].CallingCode, 441481u);

    AllFileInfoRecord info;
    // The size is settled before the copy below reads a whole record from these bytes.
    ASSERT_EQ(files.at("AllFileInfo.dat").size(), sizeof info);
    std::memcpy(&info, files.at("AllFileInfo.dat").data(), sizeof info);
    EXPECT_EQ(info.EntryCount, 2);
    std::uint32_t prefix;
    // The prefix fills the first four bytes of Opaque and is copied out as a number. Entry 1 is
    // the table for 15, as entries go by rising prefix.
    std::memcpy(&prefix, info.Entries[1].Opaque, 4);
    EXPECT_EQ(prefix, 15u);
    EXPECT_EQ(info.Entries[0].RecordCount, handsets.size());
    EXPECT_EQ(info.Entries[1].RecordCount, 1u);
    EXPECT_EQ(info.CityCodeCount, 4);
    EXPECT_EQ(info.CountryCodeCount, 4);
}

TEST(Dump, CollapsesRunsOfEqualBlocksIntoRanges) {
    DataSetFiles source = DumpSource(Compile(Fixture()));
    const auto& mobile = source.at("mobile.tsv");
    std::string text(mobile.begin(), mobile.end());
    // The newline at the front ties the match to the start of a line. Blocks come out by number,
    // so the 1390000 line that opens the fixture now stands near the end. 1380010 ends the first
    // range by its missing card type, and the gap at 1380011 keeps it apart from 1380012. A single
    // block leaves the second field empty.
    EXPECT_NE(text.find("\n1380000\t1380009\t北京市\t北京市\t中国移动\tGSM\n"
                        "1380010\t\t北京市\t北京市\t中国移动\t\n"
                        "1380012\t1380013\t北京市\t北京市\t中国移动\tGSM\n"
                        "1381234\t\t广东省\t深圳市\t中国移动\t\n"
                        "1390000\t1390099\t广东省\t广州市\t中国联通\t\n"
                        "1500000\t\t北京市\t北京市\t中国移动\tGSM\n"),
              std::string::npos)
        << text;
}

TEST(Dump, BuildOfTheDumpGivesTheSameFilesByteForByte) {
    TempFolder temp;
    fs::create_directories(temp.Path / "src");
    SourceSet fixture = Fixture();
    WriteText(temp.Path / "src/mobile.tsv", fixture.Mobile.Text);
    WriteText(temp.Path / "src/areacodes.tsv", fixture.AreaCodes.Text);
    WriteText(temp.Path / "src/callingcodes.tsv", fixture.CallingCodes.Text);
    std::ostringstream err;
    ASSERT_EQ(RunBuild((temp.Path / "src").string(), (temp.Path / "first").string(), err), 0) << err.str();
    ASSERT_EQ(RunDump((temp.Path / "first").string(), (temp.Path / "dumped").string(), err), 0) << err.str();
    ASSERT_EQ(RunBuild((temp.Path / "dumped").string(), (temp.Path / "second").string(), err), 0) << err.str();
    // The dumped blocks begin with 北京市, while the fixture begins with 广东省. Numbering names by
    // first appearance alone would swap the two provinces, so equal files show that the dump
    // carries the order of names along.
    EXPECT_EQ(FolderContents(temp.Path / "first"), FolderContents(temp.Path / "second"));
}

TEST(Dump, KeepsIndexesThatAnUpdateAppendedOrLeftUnused) {
    // A merged data set: names appended after the base ones, an empty card
    // type after the named ones, and a name no block uses any more.
    DataSetTables tables = Compile(Fixture());
    // No block and no area code uses this city, so only the names can bring it back.
    tables.Names.Provinces[1].Cities.push_back(u"旧城");
    tables.Names.Carriers[0].CardTypes = {u"", u"4G"};
    // Appended as carrier 2, with its empty card type at 1 instead of at 0, where a build from
    // blocks would put it.
    tables.Names.Carriers.push_back({u"中国电信", {u"5G", u""}});
    // The table for 15 holds the single block 1500000, which moves to the new carrier and its
    // empty card type.
    tables.HandSets[15][0].CarrierIndex = 2;
    tables.HandSets[15][0].CardTypeIndex = 1;
    DataSetFiles files = EncodeDataSet(tables);

    // Decoded from the bytes, not taken from the tables above, so the dump sees what it would read
    // from a folder.
    DataSetFiles dumped = DumpSource(DecodeDataSet(files));
    auto text = [&](const char* name) { return std::string(dumped.at(name).begin(), dumped.at(name).end()); };
    // The names come as a fourth source; without them the unused names and the unusual card type
    // order would be lost.
    DataSetTables rebuilt = Compile(Source(text("mobile.tsv"), text("areacodes.tsv"), text("callingcodes.tsv"),
                                           text("names.tsv")));
    EXPECT_EQ(EncodeDataSet(rebuilt), files);
}

// A data set that check finds sound but whose names the source cannot hold
// (found by fuzzing dump): dump refuses it rather than write a source that
// does not build.
TEST(Dump, RefusesADataSetThatTheSourceCannotExpress) {
    const DataSetTables sound = Compile(Fixture());
    struct Case {
        const char* Name;
        // Works on decoded tables, since no source text could lead to these states.
        std::function<void(DataSetTables&)> Damage;
        std::string Message;
    } const cases[] = {
        {"empty carrier", [](DataSetTables& t) { t.Names.Carriers[0].Name.clear(); },
         "CompanyAndCard.dat: entry 0: carrier name \"\": empty"},
        {"blank at the end", [](DataSetTables& t) { t.Names.Provinces[0].Name += u"\u3000"; },
         "ProvinceAndCity.dat: entry 0: province name \"广东省\u3000\": begins or ends with a blank"},
        {"country given twice", [](DataSetTables& t) { t.Names.Countries.push_back(t.Names.Countries[0]); },
         "CountryName.dat: entry 4: country name \"英国\" given twice"},
        {"city given twice", [](DataSetTables& t) { t.Names.Provinces[1].Cities.push_back(t.Names.Provinces[1].Cities[0]); },
         "ProvinceAndCity.dat: entry 1: city 1: city name \"北京市\" given twice"},
        {"city listed twice for a code",
         [](DataSetTables& t) { t.CityCodes.insert(t.CityCodes.begin(), t.CityCodes.front()); },
         "CityCode.dat: record 1: city index 0 listed twice for area code 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DataSetTables tables = sound;
        c.Damage(tables);
        const DataSetFiles files = EncodeDataSet(tables);
        Diagnostics report;
        // The check has to pass first: the fault lies in what the source format can hold, not in
        // the binary files.
        ASSERT_TRUE(CheckDataSet(files, report)) << report.Errors.front();
        Diagnostics unwritable;
        EXPECT_FALSE(SourceCanExpress(DecodeDataSet(files), unwritable));
        // Exactly one message for each case. The entry numbers follow from the fixture: it has
        // four countries, so the repeated one is entry 4, and 北京市 has one city, so its repeat is
        // city 1.
        EXPECT_EQ(unwritable.Errors, std::vector<std::string>{c.Message});
    }

    TempFolder temp;
    DataSetTables tables = sound;
    tables.Names.Carriers[0].Name.clear();
    // The files are written directly, because a build cannot produce this set from a source.
    fs::create_directories(temp.Path / "set");
    for (const auto& [name, bytes] : EncodeDataSet(tables))
        WriteText(temp.Path / "set" / name, std::string(bytes.begin(), bytes.end()));
    std::ostringstream err;
    // The same refusal through the whole command: it returns 1, gives the reason and leaves no
    // output folder behind.
    EXPECT_EQ(RunDump((temp.Path / "set").string(), (temp.Path / "dumped").string(), err), 1);
    EXPECT_NE(err.str().find("carrier name \"\": empty"), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(temp.Path / "dumped"));
}

}  // namespace
}  // namespace whereabouts::datakit::testing
