// Files of changes in any form (phone.dat, CSV, mobile.tsv lines) through
// the readers and the matching of names to a small base. What is read must
// be blocks of a reachable prefix with names that a source may hold, and a
// refused file gives no blocks at all.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "datakit/datakit.h"

using namespace whereabouts::datakit;

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_changes: %s\n", what);
    std::abort();
}

bool SoundName(const std::u16string& name, bool mayBeEmpty) {
    if (name.empty()) return mayBeEmpty;
    for (char16_t c : name)
        if (c < 0x20 || c == 0x7F) return false;
    return name.front() != u' ' && name.back() != u' ';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    ChangeSet set;
    Diagnostics diagnostics;
    const bool read = ReadChanges("changes", bytes, {u"中国移动", u"中国电信虚拟"}, set, diagnostics);
    if (!read) {
        if (!set.Lines.empty()) Fail("a refused file gave blocks");
        if (diagnostics.Errors.empty()) Fail("a refused file gave no error");
        return 0;
    }
    for (const BlockLine& b : set.Lines) {
        if (!IsReachablePrefix(b.Prefix)) Fail("a block of a prefix no number reaches");
        if (b.FirstKey < 0 || b.FirstKey > b.LastKey || b.LastKey > 99999) Fail("a block outside its table");
        if (!SoundName(b.Province, false) || !SoundName(b.City, false) || !SoundName(b.Carrier, false) ||
            !SoundName(b.CardType, true))
            Fail("a name no source may hold");
    }
    NameTables base;
    base.Provinces = {{u"广东省", {u"深圳市", u"广州市"}}, {u"重庆市", {u"重庆市"}}, {u"新疆", {u"伊犁哈萨克自治州"}}};
    std::vector<BlockLine> lines = set.Lines;
    if (MatchNames(lines, base, size % 2 == 0, "changes", diagnostics))
        for (const BlockLine& b : lines)
            if (b.Province.size() > 8 || b.City.size() > 8) Fail("a matched name longer than its field");
    return 0;
}
