// The optional tables through the data tool: their sources and the
// messages of bad lines, the round trip through build and dump, the check
// of their binary files, English names taken by updates, and the diff.
#include "datakit/datakit.h"
#include "datakit_fixture.h"

namespace whereabouts::datakit::testing {
namespace {

// Small sources held as text run through compile, build, check, dump, update and diff, and the
// exact messages, indexes or bytes that come out are compared. The tests on OptionalSources
// compile in memory, with WithOptional joining the required sources to the optional ones. Those on
// OptionalFoldersTest start from a data set built on disk from the same constants, which they read
// back, damage or update. The expected indexes and record numbers follow from the order of lines
// in these constants, so a line moved or added here changes expectations further down.
const char Mobile[] =
    "1380000\t1380009\t北京市\t北京市\t中国移动\n"
    "1381234\t\t广东省\t深圳市\t中国移动\n";
// 佛山市 stands in no line of Mobile, so this table alone brings it into the names.
const char Areas[] = "0755\t广东省\t深圳市\n0757\t广东省\t佛山市\n";
// Two countries share code 1, and 加拿大 gets no line in English, so it is the country without an
// English name.
const char Calling[] = "1\t美国\n1\t加拿大\n44\t英国\n";
// A city line belongs to the province line above it. 佛山市 has no third field, which leaves it free
// to take a name from an update later.
const char English[] =
    "# kind\tname\tEnglish name\n"
    "province\t广东省\tGuangdong\n"
    "city\t深圳市\tShenzhen\n"
    "city\t佛山市\n"  // no English name
    "province\t北京市\tBeijing\n"
    "city\t北京市\tBeijing\n"
    "carrier\t中国移动\tChina Mobile\n"
    "country\t美国\tUnited States\n"
    "country\t英国\tUnited Kingdom\n";
// Out of order on purpose, both the prefixes and the zones of prefix 1, so that sorting has
// something to do.
const char Zones[] =
    "44\tEurope/London\n"
    "1\tAmerica/New_York\tAmerica/Chicago\n"
    "1212\tAmerica/New_York\n";
// Also unsorted. "01" has a leading zero that its value 1 cannot show, and two lines leave out the
// cost field.
const char Kinds[] =
    "110\t3\temergency\ttoll_free\n"
    "95\t5\tshort\tstandard_rate\n"
    "400\t10\tshared_cost\n"
    "01\t10\tpremium_rate\n";

// The three flags are set even for an empty text, so a table can be present without lines. That
// lets a case put its fault in one table and pass "" for the others.
SourceSet WithOptional(std::string english, std::string zones, std::string kinds) {
    SourceSet set = Source(Mobile, Areas, Calling);
    set.HasEnglish = true;
    set.English = {"english.tsv", std::move(english)};
    set.HasTimeZones = true;
    set.TimeZones = {"timezones.tsv", std::move(zones)};
    set.HasNumberKinds = true;
    set.NumberKinds = {"numberkinds.tsv", std::move(kinds)};
    return set;
}

// Joins errors and warnings into one list, errors first, so that an empty list means neither. The
// result of CompileSource is not needed for that.
std::vector<std::string> Errors(const SourceSet& source) {
    DataSetTables tables;
    Diagnostics diagnostics;
    CompileSource(source, tables, diagnostics);
    std::vector<std::string> messages = diagnostics.Errors;
    messages.insert(messages.end(), diagnostics.Warnings.begin(), diagnostics.Warnings.end());
    return messages;
}

TEST(OptionalSources, BadLinesGiveTheirMessages) {
    // Each case names the whole list of messages, so a second message caused by the same line
    // would fail it as well.
    const struct {
        const char* Name;
        std::string English, Zones, Kinds;
        std::vector<std::string> Expected;
    } cases[] = {
        {"sound", English, Zones, Kinds, {}},
        {"unknown name", "province\t广西\tGuangxi\n", "", "", {"english.tsv:1: no province \"广西\" in the data set"}},
        {"city of another province", "province\t北京市\tBeijing\ncity\t深圳市\tShenzhen\n", "", "",
         {"english.tsv:2: no city \"深圳市\" in province \"北京市\""}},
        {"city first", "city\t深圳市\tShenzhen\n", "", "", {"english.tsv:1: city before any province"}},
        {"twice", "carrier\t中国移动\tChina Mobile\ncarrier\t中国移动\tCMCC\n", "", "",
         {"english.tsv:2: English name of carrier \"中国移动\" given twice"}},
        {"too long", "country\t英国\tThe United Kingdom of Great Britain\n", "", "",
         {"english.tsv:1: English name \"The United Kingdom of Great Britain\" is 35 UTF-16 units long, more than 32"}},
        {"unknown kind", "town\t深圳市\tShenzhen\n", "", "", {"english.tsv:1: unknown kind \"town\""}},
        {"zone prefix with 0", "", "044\tEurope/London\n", "", {"timezones.tsv:1: prefix \"044\" begins with 0"}},
        {"prefix twice", "", "44\tEurope/London\n44\tEurope/Jersey\n", "",
         {"timezones.tsv:2: prefix 44 given twice (also at timezones.tsv:1)"}},
        {"no zone", "", "44\n", "", {"timezones.tsv:1: expected 2 or more fields, found 1"}},
        {"bad zone", "", "44\tEurope London\n", "",
         {"timezones.tsv:1: time zone \"Europe London\" is not a zone name (1 to 32 ASCII letters, digits and "
          "\"/_+-\")"}},
        {"zone twice", "", "1\tAmerica/Chicago\tAmerica/Chicago\n", "",
         {"timezones.tsv:1: time zone \"America/Chicago\" listed twice for prefix 1"}},
        {"length below prefix", "", "", "4008\t3\tshared_cost\n",
         {"numberkinds.tsv:1: length \"3\" is not a count of digits from 4 (the prefix's) to 15"}},
        {"unknown number kind", "", "", "400\t10\tfree\n",
         {"numberkinds.tsv:1: unknown kind \"free\" (toll_free, shared_cost, premium_rate, short, emergency)"}},
        {"unknown cost", "", "", "95\t5\tshort\tcheap\n",
         {"numberkinds.tsv:1: unknown cost \"cheap\" (toll_free, standard_rate, premium_rate)"}},
        {"kind twice", "", "", "95\t5\tshort\n95\t5\temergency\n",
         {"numberkinds.tsv:2: prefix 95 of length 5 given twice (also at numberkinds.tsv:1)"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Errors(WithOptional(c.English, c.Zones, c.Kinds)), c.Expected) << c.Name;
}

TEST(OptionalSources, TablesRunParallelToTheNamesAndZonesAreNumberedByName) {
    const DataSetTables tables = Compile(WithOptional(English, Zones, Kinds));
    // Checked first because the loop uses one index for both lists. A name without English keeps
    // its place as an empty string.
    ASSERT_EQ(tables.English.Provinces.size(), tables.Names.Provinces.size());
    for (std::size_t p = 0; p < tables.Names.Provinces.size(); ++p) {
        const std::string province = ToUtf8(tables.Names.Provinces[p].Name);
        const std::string english = ToUtf8(tables.English.Provinces[p].Name);
        // The sources name just two provinces, so whatever is not 广东省 has to be 北京市.
        EXPECT_EQ(english, province == "广东省" ? "Guangdong" : "Beijing");
    }
    // Countries are numbered in source order: 美国 0, 加拿大 1, 英国 2.
    EXPECT_EQ(ToUtf8(tables.English.Countries[1]), "");  // 加拿大: none
    // Zones in sorted order; records by prefix, each prefix's zones in order.
    std::vector<std::string> names;
    for (const auto& n : tables.TimeZones.Names) names.push_back(ToUtf8(n));
    // The place in this list is the zone index used by the records: Chicago 0, New_York 1, London
    // 2.
    EXPECT_EQ(names, (std::vector<std::string>{"America/Chicago", "America/New_York", "Europe/London"}));
    std::vector<std::pair<unsigned, unsigned>> codes;
    for (const auto& r : tables.TimeZones.Codes) codes.push_back({r.Prefix, r.ZoneIndex});
    // Prefix 1 lists New_York before Chicago, so its records read 1 and then 0: the zones of a
    // prefix keep their source order and are not sorted by index. Prefixes sort by value, which
    // puts 1212 after 44.
    EXPECT_EQ(codes, (std::vector<std::pair<unsigned, unsigned>>{{1, 1}, {1, 0}, {44, 2}, {1212, 1}}));
    // Kinds by length, then prefix digits, then prefix.
    std::vector<std::string> kinds;
    for (const auto& r : tables.NumberKinds)
        kinds.push_back(std::to_string(r.Prefix) + "/" + std::to_string(r.PrefixDigits) + "/" +
                        std::to_string(r.NumberDigits));
    // Length comes first, so 110 with 3 digits precedes 95 with 5. The last two both have length
    // 10, and "01" with its 2 prefix digits goes before 400 with 3. The digit count is also what
    // tells "01" from "1", as both have the value 1.
    EXPECT_EQ(kinds, (std::vector<std::string>{"110/3/3", "95/2/5", "1/2/10", "400/3/10"}));
}

// Every test begins with a successful build in Out(); the assertion in SetUp keeps a test from
// running on a failed one. Files reads a folder back as bytes, and Problems checks such a set in
// memory, so a test can damage its copy without touching the disk.
class OptionalFoldersTest : public BuildOutputTest {
protected:
    void SetUp() override {
        fs::create_directory(Src());
        WriteText(Src() / "mobile.tsv", Mobile);
        WriteText(Src() / "areacodes.tsv", Areas);
        WriteText(Src() / "callingcodes.tsv", Calling);
        WriteText(Src() / "english.tsv", English);
        WriteText(Src() / "timezones.tsv", Zones);
        WriteText(Src() / "numberkinds.tsv", Kinds);
        ASSERT_EQ(Build(), 0) << err.str();
    }
    DataSetFiles Files(const fs::path& folder) {
        DataSetFiles files;
        std::string error;
        EXPECT_TRUE(ReadDataSetFolder(folder.string(), files, error)) << error;
        // Taken out so that comparisons and checks see the tables alone.
        files.erase("DataSetInfo.txt");
        return files;
    }
    // Errors and warnings in one list, because some of the faults below are expected as warnings.
    std::vector<std::string> Problems(DataSetFiles files) {
        Diagnostics report;
        CheckDataSet(files, report);
        std::vector<std::string> all = report.Errors;
        all.insert(all.end(), report.Warnings.begin(), report.Warnings.end());
        return all;
    }
};

TEST_F(OptionalFoldersTest, BuildOfTheDumpGivesTheSameFiles) {
    const DataSetFiles built = Files(Out());
    // Without this the comparison below would also hold if build and dump both dropped the
    // optional tables.
    for (const char* name : OptionalTableFiles) EXPECT_TRUE(built.count(name)) << name;
    EXPECT_EQ(Problems(built), std::vector<std::string>{});
    const fs::path source = temp.Path / "dumped", again = temp.Path / "again";
    ASSERT_EQ(RunDump(Out().string(), source.string(), err), 0) << err.str();
    ASSERT_EQ(RunBuild(source.string(), again.string(), err), 0) << err.str();
    // The dump must keep order and indexes as well as content, since the files are compared byte
    // by byte.
    EXPECT_EQ(Files(again), built);
    // A data set without them builds and dumps without them.
    for (const char* name : {"english.tsv", "timezones.tsv", "numberkinds.tsv"}) fs::remove(Src() / name);
    // Builds over the earlier output, so the optional files written by SetUp have to disappear
    // from the folder, not merely stay unwritten.
    ASSERT_EQ(Build(), 0) << err.str();
    for (const char* name : OptionalTableFiles) EXPECT_FALSE(Files(Out()).count(name)) << name;
}

// Changes one record in place. The index counts records, not bytes, and must lie within the file;
// the name must be a file of the set, since files[name] would otherwise add an empty one. Callers
// spell out Record because it cannot be deduced from a lambda.
template <typename Record>
void Patch(DataSetFiles& files, const char* name, std::size_t index, void (*change)(Record&)) {
    Record r;
    // Copied out and back rather than cast, as a byte vector does not hold objects of type Record.
    std::memcpy(&r, files[name].data() + index * sizeof r, sizeof r);
    change(r);
    std::memcpy(files[name].data() + index * sizeof r, &r, sizeof r);
}

TEST_F(OptionalFoldersTest, TheCheckFindsFaultsOfTheOptionalTables) {
    const DataSetFiles sound = Files(Out());
    // The expected record numbers come from the sorted tables. The zone prefixes are 1, 1, 44,
    // 1212, so giving record 3 prefix 2 puts it below the 44 of record 2. The kinds are 110, 95,
    // "01", 400; record 3 shares length 10 with record 2, so prefix 1 with 2 digits makes it an
    // exact repeat. Record 1 is 95, whose 2 digits do not fit in a number of length 1.
    const struct {
        const char* Name;
        // A plain function pointer, so the lambdas capture nothing and work only on the set they
        // are given.
        void (*Break)(DataSetFiles&);
        std::string Expected;
    } cases[] = {
        {"English entries beyond the names",
         [](DataSetFiles& f) { f["CountryNameEn.dat"].resize(f["CountryNameEn.dat"].size() + 64); },
         "CountryNameEn.dat: 4 entries, but CountryName.dat has 3: the English names beyond name nothing"},
        {"English for a city slot without a name",
         [](DataSetFiles& f) { Patch<ProvinceAndCityEnEntry>(f, "ProvinceAndCityEn.dat", 0, [](auto& e) { e.CityNames[9][0] = u'X'; }); },
         "ProvinceAndCityEn.dat: entry 0: city 9: an English name for a city that ProvinceAndCity.dat does not name"},
        {"English not whole entries", [](DataSetFiles& f) { f["CarrierNameEn.dat"].pop_back(); },
         "CarrierNameEn.dat: warning: 63 bytes, not a whole number of 64-byte records: the library ignores the last 63 bytes"},
        {"zones unsorted",
         [](DataSetFiles& f) { Patch<TimeZoneCodeRecord>(f, "TimeZoneCode.dat", 3, [](auto& r) { r.Prefix = 2; }); },
         "TimeZoneCode.dat: record 3: prefix 2 below prefix 44 of record 2"},
        {"zone index beyond the names",
         [](DataSetFiles& f) { Patch<TimeZoneCodeRecord>(f, "TimeZoneCode.dat", 0, [](auto& r) { r.ZoneIndex = 7; }); },
         "TimeZoneCode.dat: record 0: zone index 7, but TimeZoneName.dat has 3 entries"},
        {"reserved bytes", [](DataSetFiles& f) { Patch<TimeZoneCodeRecord>(f, "TimeZoneCode.dat", 0, [](auto& r) { r.Reserved = 1; }); },
         "TimeZoneCode.dat: record 0: bytes 6 and 7 are not zero"},
        {"bad zone name", [](DataSetFiles& f) { Patch<TimeZoneNameEntry>(f, "TimeZoneName.dat", 0, [](auto& e) { e.Name[0] = u' '; }); },
         "TimeZoneName.dat: entry 0: not a time-zone name (1 to 32 ASCII letters, digits and \"/_+-\")"},
        {"codes without names", [](DataSetFiles& f) { f.erase("TimeZoneName.dat"); },
         "TimeZoneName.dat: missing, but TimeZoneCode.dat is there: no number gets its time zones"},
        {"length below its prefix", [](DataSetFiles& f) { Patch<NumberKindRecord>(f, "NumberKind.dat", 1, [](auto& r) { r.NumberDigits = 1; }); },
         "NumberKind.dat: record 1: length 1 is not from the prefix's digits to 15"},
        {"kind repeated", [](DataSetFiles& f) { Patch<NumberKindRecord>(f, "NumberKind.dat", 3, [](auto& r) { r.Prefix = 1; r.PrefixDigits = 2; }); },
         "NumberKind.dat: record 3: not above record 2 by length, prefix digits and prefix"},
        {"no such kind", [](DataSetFiles& f) { Patch<NumberKindRecord>(f, "NumberKind.dat", 0, [](auto& r) { r.Kind = 9; }); },
         "NumberKind.dat: record 0: kind 9 names no kind (1 to 5)"},
        {"prefix beyond its digits", [](DataSetFiles& f) { Patch<NumberKindRecord>(f, "NumberKind.dat", 0, [](auto& r) { r.Prefix = 1100; }); },
         "NumberKind.dat: record 0: prefix 1100 has more than 3 digits"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps one fault from showing up in the next.
        DataSetFiles broken = sound;
        c.Break(broken);
        const auto problems = Problems(broken);
        // Looks for the message anywhere in the list, because one damaged record may lead to other
        // messages too.
        EXPECT_NE(std::find(problems.begin(), problems.end(), c.Expected), problems.end())
            << c.Name << ": " << (problems.empty() ? "no problem" : problems.front());
    }
}

TEST_F(OptionalFoldersTest, AnUpdateTakesEnglishNamesForNamesWithoutThem) {
    const fs::path changes = temp.Path / "changes.csv", update = temp.Path / "upd";
    // The short names match names of the base, 广东 to 广东省 and 移动 to 中国移动, while the last line names
    // a province, a city and a carrier that the base does not have.
    WriteText(changes,
              "prefix,province,city,carrier,province_en,city_en,carrier_en\n"
              // 佛山市 had none: it takes this one; 深圳市 keeps its own.
              "1390000,广东,佛山,移动,Canton,Foshan,\n"
              "1390001,广东,深圳,移动,,Shenzhen City,\n"
              "1390002,新省,新市,中国广电,New Province,New City,China Broadnet\n");
    std::ostringstream summary;
    // An English name that is not taken is only reported; the update still succeeds with 0.
    ASSERT_EQ(RunUpdate(Out().string(), changes.string(), update.string(), err, {false, true, false}, summary), 0)
        << err.str();
    // The English name in the base wins over the one in the update, and the message gives both.
    EXPECT_NE(err.str().find("English province name \"Canton\" for \"广东省\" not taken: it is \"Guangdong\" already"),
              std::string::npos) << err.str();
    EXPECT_NE(err.str().find("English city name \"Shenzhen City\" for \"深圳市\" not taken"), std::string::npos);
    std::ostringstream checked;
    EXPECT_EQ(RunCheck(Out().string(), update.string(), checked), 0) << checked.str();
    std::ostringstream out;
    // The base is compared with itself plus the update, so each difference comes from the update.
    // The result is 1 because there are differences.
    EXPECT_EQ(RunDiff(Out().string(), "", Out().string(), update.string(), out, err), 1);
    // The changes gave no English carrier name here; "China Mobile" comes from the base. The
    // province shows "Guangdong", not the refused "Canton".
    EXPECT_NE(out.str().find("+ 1390000 广东省，佛山市 中国移动 / Guangdong, Foshan China Mobile"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("+ 1390002 新省，新市 中国广电 / New Province, New City China Broadnet"),
              std::string::npos);
    // The area code of 佛山市 answers in English now too.
    EXPECT_NE(out.str().find("~ 0757 广东省，佛山市 / Guangdong, 佛山市 → 广东省，佛山市 / Guangdong, Foshan"),
              std::string::npos) << out.str();

    // Two English names for one new name are refused.
    WriteText(changes, "prefix,province,city,carrier,city_en\n1390003,广东,中山,移动,Zhongshan\n"
                       "1390004,广东,中山,移动,Chungshan\n");
    // A stream of its own, since err still holds the messages of the first update.
    std::ostringstream refused;
    // 中山 is new to the base, so there is no earlier English name to prefer, and the conflict
    // between the two lines fails the run with 1.
    EXPECT_EQ(RunUpdate(Out().string(), changes.string(), (temp.Path / "upd2").string(), refused,
                        {false, true, false}, summary), 1);
    EXPECT_NE(refused.str().find("English city name \"Chungshan\" for \"中山\", but"), std::string::npos)
        << refused.str();
}

}  // namespace
}  // namespace whereabouts::datakit::testing
