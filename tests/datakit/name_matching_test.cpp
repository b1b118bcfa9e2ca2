// The rule that maps the short names of other sources to the base's names.
#include "datakit_fixture.h"
#include "datakit/datakit.h"

namespace whereabouts::datakit::testing {
namespace {

NameTables Base() {
    NameTables names;
    names.Provinces = {
        {u"广东省", {u"深圳市", u"广州市"}},
        {u"新疆", {u"乌鲁木齐市", u"伊犁哈萨克自治州", u"和田地区"}},
        {u"重庆市", {u"重庆市"}},
        {u"吉林省", {u"吉林市", u"延边朝鲜族自治州"}},
        {u"内蒙古", {u"阿拉善盟"}},
        {u"香港特别行政区", {u"香港"}},
        {u"甲省", {u"乙市", u"乙县"}},  // two cities extend 乙
        {u"丙", {}},
        {u"丙省", {}},  // 丙 is a province itself, and 丙省 extends it
    };
    return names;
}

BlockLine Line(const char* province, const char* city, int blocks = 1) {
    BlockLine line{7, 19, 0, blocks - 1, {}, {}, u"中国移动", {}, {}, {}, {}};
    DecodeUtf8(province, line.Province);
    DecodeUtf8(city, line.City);
    return line;
}

TEST(NameMatching, EachNameFindsTheBaseNameByOneRule) {
    struct Case {
        const char* Province;
        const char* City;
        const char* Expected;  // "province|city"
    } cases[] = {
        {"广东省", "深圳市", "广东省|深圳市"},        // exact names
        {"广东", "深圳", "广东省|深圳市"},            // 省, 市
        {"新疆", "乌鲁木齐", "新疆|乌鲁木齐市"},      // the base's own short name
        {"新疆", "和田", "新疆|和田地区"},            // 地区
        {"新疆", "伊犁", "新疆|伊犁哈萨克自治州"},    // an ethnic autonomous prefecture
        {"吉林", "延边", "吉林省|延边朝鲜族自治州"},
        {"吉林", "吉林", "吉林省|吉林市"},            // city written as its province, named with 市
        {"重庆", "重庆", "重庆市|重庆市"},            // a municipality
        {"内蒙古", "阿拉善", "内蒙古|阿拉善盟"},      // 盟
        {"香港", "香港", "香港特别行政区|香港"},      // 特别行政区; the city exact
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Province) + "|" + c.City);
        std::vector<BlockLine> lines = {Line(c.Province, c.City)};
        Diagnostics d;
        ASSERT_TRUE(MatchNames(lines, Base(), false, "c.csv", d)) << d.Errors.front();
        EXPECT_EQ(ToUtf8(lines[0].Province) + "|" + ToUtf8(lines[0].City), c.Expected);
    }
}

TEST(NameMatching, NamesThatMatchNoneOrSeveralAreListedWithTheirBlocks) {
    std::vector<BlockLine> lines = {Line("广东", "东莞", 3), Line("广东", "东莞", 2), Line("甲", "乙"),
                                    Line("海南", "三亚", 4), Line("广东", "深", 1)};
    Diagnostics d;
    EXPECT_FALSE(MatchNames(lines, Base(), false, "c.csv", d));
    EXPECT_EQ(d.Errors, (std::vector<std::string>{
                            "c.csv: province \"海南\" matches no province of the base (4 blocks)",
                            "c.csv: city \"东莞\" matches no city of province \"广东省\" (5 blocks)",
                            "c.csv: city \"乙\" matches several cities of province \"甲省\": \"乙市\", \"乙县\" (1 blocks)",
                            "c.csv: city \"深\" matches no city of province \"广东省\" (1 blocks)",
                            "c.csv: give --new-names to add the names that match none as new names",
                        }));
    EXPECT_EQ(ToUtf8(lines[0].Province), "广东");  // nothing changed

    // --new-names: unmatched names become new ones; an ambiguous one stays an error.
    d = {};
    EXPECT_FALSE(MatchNames(lines, Base(), true, "c.csv", d));
    EXPECT_EQ(d.Errors, std::vector<std::string>{
                            "c.csv: city \"乙\" matches several cities of province \"甲省\": \"乙市\", \"乙县\" (1 blocks)"});
    lines.erase(lines.begin() + 2);
    d = {};
    ASSERT_TRUE(MatchNames(lines, Base(), true, "c.csv", d));
    EXPECT_EQ(ToUtf8(lines[0].Province) + "|" + ToUtf8(lines[0].City), "广东省|东莞");
    EXPECT_EQ(ToUtf8(lines[2].Province) + "|" + ToUtf8(lines[2].City), "海南|三亚");
}

TEST(NameMatching, AnExactNameWinsOverLongerOnes) {
    std::vector<BlockLine> lines = {Line("丙", "")};
    lines[0].City.assign(1, u'丙');
    Diagnostics d;
    // 丙 is a province of the base; that 丙省 extends it does not make it ambiguous.
    EXPECT_FALSE(MatchNames(lines, Base(), false, "c.csv", d));
    EXPECT_EQ(d.Errors.front(), "c.csv: city \"丙\" matches no city of province \"丙\" (1 blocks)");
}

TEST(NameMatching, SuffixesAreAdministrativeOnly) {
    for (const char16_t* yes : {u"省", u"市", u"自治区", u"维吾尔自治区", u"壮族自治区", u"特别行政区", u"地区", u"盟",
                                u"自治州", u"土家族苗族自治州", u"自治县"})
        EXPECT_TRUE(IsAdministrativeSuffix(yes)) << ToUtf8(yes);
    for (const char16_t* no : {u"", u"东", u"省会", u"新区市x", u"自治"})
        EXPECT_FALSE(IsAdministrativeSuffix(no)) << ToUtf8(no);
}

}  // namespace
}  // namespace whereabouts::datakit::testing
