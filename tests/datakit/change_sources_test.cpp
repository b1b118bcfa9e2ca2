// Reading changes from phone.dat files, CSV files and mobile.tsv lines.
#include <cstring>
#include <functional>

#include "datakit/datakit.h"
#include "datakit_fixture.h"

namespace whereabouts::datakit::testing {
namespace {

// A phone.dat built from its parts: version, records, entries (block,
// index of the record, card type). Offsets are worked out here; damage is
// done to the bytes afterwards.
struct PhoneDat {
    // Must be four characters: Bytes() pads the text to the 8-byte header and then writes the
    // index offset over bytes 4 to 7, so a longer version would lose its tail.
    std::string Version = "2312";
    std::vector<std::string> Records;
    struct Entry {
        std::int32_t Block;
        // An index into Records, not a byte offset. Bytes() turns it into the offset, so several
        // entries can share one record.
        int Record;
        std::uint8_t CardType;
    };
    std::vector<Entry> Entries;

    // Lays the file out in one pass: the header, the records, each closed by a NUL, then 9 bytes
    // for each entry. The offset of a record is the size of the buffer just before it is appended:
    // 8 for the first, and 8 + 25 + 1 = 34 for the second of SmallPhoneDat.
    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> bytes(Version.begin(), Version.end());
        bytes.resize(8);
        std::vector<std::uint32_t> offsets;
        for (const auto& r : Records) {
            offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
            bytes.insert(bytes.end(), r.begin(), r.end());
            bytes.push_back(0);
        }
        const std::uint32_t index = static_cast<std::uint32_t>(bytes.size());
        // Patched into the header only now, since the start of the index is known once the last
        // record is in: 34 + 24 + 1 = 59 for SmallPhoneDat.
        std::memcpy(bytes.data() + 4, &index, 4);
        for (const Entry& e : Entries) {
            // Filled field by field, because a struct of these fields would be padded to 12 bytes
            // and shift each entry after the first. at() throws when an entry refers to a record
            // that does not exist.
            std::uint8_t entry[9];
            std::memcpy(entry, &e.Block, 4);
            std::memcpy(entry + 4, &offsets.at(e.Record), 4);
            entry[8] = e.CardType;
            bytes.insert(bytes.end(), entry, entry + 9);
        }
        return bytes;
    }
};

// 1990000 and 1990001 agree in record and card type and so join into a run, while 1990002 and
// 1990003 share a record but not a card type and stay apart. The damage cases spell out the
// offsets of this file, so other records or entries here would move them.
PhoneDat SmallPhoneDat() {
    PhoneDat dat;
    dat.Records = {"广东|深圳|518000|0755", "重庆|重庆|400000|023"};
    dat.Entries = {{1300000, 0, 2}, {1990000, 0, 3}, {1990001, 0, 3}, {1990002, 1, 6}, {1990003, 1, 7}};
    return dat;
}

// Flattens each line to first-last|province|city|carrier|card type, so that a whole change set
// compares with a list of literals. An empty card type still leaves the closing bar.
std::vector<std::string> Lines(const ChangeSet& set) {
    std::vector<std::string> lines;
    for (const BlockLine& b : set.Lines)
        lines.push_back(BlockDigits(b.Prefix, b.FirstKey) + "-" + BlockDigits(b.Prefix, b.LastKey) +
                        "|" + ToUtf8(b.Province) + "|" + ToUtf8(b.City) + "|" + ToUtf8(b.Carrier) + "|" +
                        ToUtf8(b.CardType));
    return lines;
}

// The iterators do not convert to uint8_t, so the braces pick the vector's range constructor: the
// bytes are copied as they are, with no NUL added.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(PhoneDatReader, ReadsBlocksJoinsRunsAndNamesCarriersByCardType) {
    ChangeSet set;
    Diagnostics d;
    // What follows << is evaluated only when the assertion fails, so front() is not reached on the
    // empty error list of a successful read.
    ASSERT_TRUE(ReadChanges("phone.dat", SmallPhoneDat().Bytes(), {u"中国移动"}, set, d)) << d.Errors.front();
    EXPECT_EQ(set.Form, ChangesForm::PhoneDat);
    EXPECT_EQ(set.Version, "2312");
    EXPECT_EQ(Lines(set), (std::vector<std::string>{
                              "1300000-1300000|广东|深圳|中国联通|",
                              "1990000-1990001|广东|深圳|中国电信|",
                              "1990002-1990002|重庆|重庆|中国移动|虚拟运营商",  // a virtual operator, by default
                              "1990003-1990003|重庆|重庆|中国广电|",
                          }));
    // A base that names the virtual operator takes its blocks.
    ASSERT_TRUE(ReadChanges("phone.dat", SmallPhoneDat().Bytes(), {u"中国移动", u"中国移动虚拟"}, set, d));
    // The same set is read into twice. Its third line now shows the other carrier, so a read
    // replaces the earlier lines instead of appending to them.
    EXPECT_EQ(Lines(set)[2], "1990002-1990002|重庆|重庆|中国移动虚拟|");
}

TEST(PhoneDatReader, ADamagedFileIsRefusedAtItsFirstFaultAndNothingIsRead) {
    // Copied with memcpy because positions such as 59 and 63 are not aligned for a 32-bit write.
    auto put = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t value) { std::memcpy(b.data() + at, &value, 4); };
    // The small file: records at 8 and 34, index at 59, five entries of 9 bytes.
    const std::size_t index = 59;
    // Entry n starts at 59 + 9n, with its record offset 4 bytes in and its card type 8 bytes in: a
    // bad card type in entry 1 is reported at 59 + 9 + 8 = 76. Lambdas without a capture can still
    // use index, as it is a constant with a constant initializer.
    struct Case {
        const char* Name;
        std::function<void(std::vector<std::uint8_t>&)> Damage;
        std::string Expected;
    } cases[] = {
        {"shorter than its header", [](auto& b) { b.resize(6); }, "byte 6: the file ends within its 8-byte header"},
        {"version not text", [](auto& b) { b[1] = 0x01; }, "byte 1: the version is not 4 characters of text"},
        {"index offset beyond the end", [&](auto& b) { put(b, 4, 5000); },
         "byte 4: the index offset 5000 lies outside bytes 8 to 104"},
        {"index offset in the header", [&](auto& b) { put(b, 4, 3); }, "byte 4: the index offset 3 lies outside bytes 8 to 104"},
        {"index cut short", [](auto& b) { b.pop_back(); },
         "byte 59: the index of 44 bytes is not a whole number of 9-byte entries"},
        {"no entry", [](auto& b) { b.resize(index); }, "byte 59: the index holds no entry"},
        {"last record not ended", [&](auto& b) { b[index - 1] = 'x'; }, "byte 58: the last record is not ended by NUL"},
        {"a record of three fields", [](auto& b) { b[8 + 6] = ','; },
         "byte 8: the record has 3 fields, not province|city|postal code|area code"},
        {"a record not UTF-8", [](auto& b) { b[9] = 0xFF; }, "byte 8: the record is not valid UTF-8"},
        {"a record without province", [](auto& b) {
             // A record of another length moves the index, so the file is built anew instead of
             // patched. The first record is unchanged, which keeps the second at byte 34.
             PhoneDat dat = SmallPhoneDat();
             dat.Records[1] = "|重庆|400000|023";
             b = dat.Bytes();
         },
         "byte 34: the record names no province"},
        {"a record without city", [](auto& b) {
             PhoneDat dat = SmallPhoneDat();
             dat.Records[1] = "重庆||400000|023";
             b = dat.Bytes();
         },
         "byte 34: the record names no city"},
        {"a control character in a name", [](auto& b) {
             PhoneDat dat = SmallPhoneDat();
             dat.Records[1] = "重庆|重\t庆|400000|023";
             b = dat.Bytes();
         },
         "byte 34: the record's city holds a control character"},
        {"blanks around a name", [](auto& b) {
             PhoneDat dat = SmallPhoneDat();
             dat.Records[1] = " 重庆|重庆|400000|023";
             b = dat.Bytes();
         },
         "byte 34: the record's province begins or ends with a blank"},
        {"blocks out of order", [&](auto& b) { put(b, index + 9, 1200000); },
         "byte 68: block 1200000 does not follow block 1300000 in ascending order"},
        {"a block repeated", [&](auto& b) { put(b, index + 18, 1990000); },
         "byte 77: block 1990000 does not follow block 1990000 in ascending order"},
        {"a block not seven digits", [&](auto& b) { put(b, index, 999999); }, "byte 59: block 999999 is not seven digits"},
        {"an offset into the middle of a record", [&](auto& b) { put(b, index + 4, 9); },
         "byte 63: the record offset 9 of block 1300000 is not the start of a record"},
        {"an offset into the index", [&](auto& b) { put(b, index + 4, index); },
         "byte 63: the record offset 59 of block 1300000 is not the start of a record"},
        {"card type 0", [](auto& b) { b[index + 8] = 0; }, "byte 67: card type 0 of block 1300000 is not 1 to 7"},
        {"card type 8", [](auto& b) { b[index + 9 + 8] = 8; }, "byte 76: card type 8 of block 1990000 is not 1 to 7"},
    };
    // The header has 8 bytes, the records 26 and 25, the entries 5 * 9. The patched positions hold
    // only for this layout, so a changed fixture stops here instead of failing case by case.
    ASSERT_EQ(SmallPhoneDat().Bytes().size(), 104u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::uint8_t> bytes = SmallPhoneDat().Bytes();
        c.Damage(bytes);
        ChangeSet set;
        Diagnostics d;
        EXPECT_FALSE(ReadChanges("p.dat", bytes, {}, set, d));
        ASSERT_EQ(d.Errors.size(), 1u);
        // rfind from position 0 can match only at the beginning, so this tests a prefix: the
        // message may go on after the fault it names.
        EXPECT_EQ(d.Errors[0].rfind("p.dat: phone.dat damaged at " + c.Expected, 0), 0u) << d.Errors[0];
        EXPECT_TRUE(set.Lines.empty());
    }
}

TEST(PhoneDatReader, BlocksThatNoNumberReachesAreRefused) {
    PhoneDat dat = SmallPhoneDat();
    // The block follows 1990003 in ascending order and has a valid record and card type, so its
    // prefix is the only reason to refuse it. The five sound entries before it are dropped too.
    dat.Entries.push_back({2000000, 0, 1});
    ChangeSet set;
    Diagnostics d;
    EXPECT_FALSE(ReadChanges("p.dat", dat.Bytes(), {}, set, d));
    EXPECT_EQ(d.Errors, std::vector<std::string>{"p.dat: block 2000000 can never be answered: " +
                                                 std::string(UnreachablePrefixReason) + "; nothing read"});
    EXPECT_TRUE(set.Lines.empty());
}

TEST(CsvReader, FindsColumnsByNameInEitherLanguageAndReadsQuotedFields) {
    // CSV rows are not joined into runs: in the quoted case two neighbouring blocks of one place
    // and carrier stay two lines, where phone.dat entries would join. The byte-order mark is a
    // literal of its own, because the C of City would otherwise be read as another hex digit of
    // the escape.
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<std::string> Expected;
    } cases[] = {
        {"Chinese header, short carriers",
         "号段,省份,城市,运营商,区号\n1990000,广东,深圳,电信,0755\n1990001,广东,深圳,移动虚拟,0755\n",
         {"1990000-1990000|广东|深圳|中国电信|", "1990001-1990001|广东|深圳|中国移动|虚拟运营商"}},
        {"English header in another order, card type, CRLF and a byte-order mark",
         "\xEF\xBB\xBF" "City,ISP,Prefix,Province,Card Type\r\n深圳,中国联通,1990000,广东,5G\r\n",
         {"1990000-1990000|广东|深圳|中国联通|5G"}},
        {"quoted fields: a comma, a doubled quote, a line break",
         "block,province,city,carrier,note\n\"1990000\",\"广东\",\"深圳\",\"电信\",\"a, \"\"b\"\"\nc\"\n"
         "1990001,广东,深圳,电信,\n",
         {"1990000-1990000|广东|深圳|中国电信|", "1990001-1990001|广东|深圳|中国电信|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ChangeSet set;
        Diagnostics d;
        ASSERT_TRUE(ReadChanges("c.csv", Bytes(c.Text), {u"中国移动", u"中国电信"}, set, d)) << d.Errors.front();
        EXPECT_EQ(set.Form, ChangesForm::Csv);
        EXPECT_EQ(Lines(set), c.Expected);
    }
}

TEST(CsvReader, ErrorsNameTheMissingColumnOrTheLine) {
    // Line numbers start at 1 with the header. Without a header the first row is taken for one, so
    // all four columns are missing at once. Faulty rows do not stop the reading: three bad rows
    // give three errors.
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<std::string> Expected;
    } cases[] = {
        {"no carrier column", "号段,省份,城市\n1990000,广东,深圳\n",
         {"c.csv:1: the header names no column for the carrier (运营商, carrier or isp)"}},
        {"no header at all", "1990000,广东,深圳,电信\n",
         {"c.csv:1: the header names no column for the block (号段, prefix, block or phone)",
          "c.csv:1: the header names no column for the province (省份 or province)",
          "c.csv:1: the header names no column for the city (城市 or city)",
          "c.csv:1: the header names no column for the carrier (运营商, carrier or isp)"}},
        {"a quote left open", "号段,省份,城市,运营商\n1990000,\"广东,深圳,电信\n", {"c.csv:2: a quoted field is not closed"}},
        {"bad blocks and an empty city, by line",
         "号段,省份,城市,运营商\n199000,广东,深圳,电信\n2990000,广东,深圳,电信\n1990000,广东,,电信\n",
         {"c.csv:2: block \"199000\" is not seven digits",
          "c.csv:3: prefix 29 of block 2990000 can never be answered: " + std::string(UnreachablePrefixReason),
          "c.csv:4: empty city name"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ChangeSet set;
        Diagnostics d;
        EXPECT_FALSE(ReadChanges("c.csv", Bytes(c.Text), {}, set, d));
        EXPECT_EQ(d.Errors, c.Expected);
        EXPECT_TRUE(set.Lines.empty());
    }
}

TEST(ChangesForm, IsToldByContent) {
    ChangeSet set;
    Diagnostics d;
    // The comma in the comment must not make this a CSV file. The empty second field makes the
    // line cover a single block, and the names keep their 省 and 市.
    ASSERT_TRUE(ReadChanges("x", Bytes("# a comment, with a comma\n1990000\t\t广东省\t深圳市\t中国电信\n"), {}, set, d));
    EXPECT_EQ(set.Form, ChangesForm::MobileTsv);
    EXPECT_EQ(Lines(set), std::vector<std::string>{"1990000-1990000|广东省|深圳市|中国电信|"});

    // Comments and blank lines alone are an empty set of changes, not an error. The lines of the
    // read before must be gone from the set.
    ASSERT_TRUE(ReadChanges("x", Bytes("# no changes yet\n\n"), {}, set, d));
    EXPECT_EQ(set.Form, ChangesForm::MobileTsv);
    EXPECT_TRUE(set.Lines.empty());

    EXPECT_FALSE(ReadChanges("x", Bytes("just some words\n"), {}, set, d));
    ASSERT_EQ(d.Errors.size(), 1u);
    EXPECT_EQ(d.Errors[0].rfind("x: not a file of changes: expected a phone.dat file, a CSV file", 0), 0u) << d.Errors[0];
}

}  // namespace
}  // namespace whereabouts::datakit::testing
