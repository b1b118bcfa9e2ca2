// The bytes of base and update data files through planning, loading, the
// merge of handset tables and queries.
#include "fuzz_region.h"

using namespace whereabouts;

namespace {
std::string base, update;

// Numbers that reach every table: handset blocks of several prefixes, area
// codes of each length, calling codes, and forms that are no number.
const char16_t* const Numbers[] = {
    u"13800000000", u"13812345678", u"15012345678", u"18999999999", u"10000000000", u"99999999999",
    u"01012345678", u"075512345678", u"0898123456", u"+8613812345678", u"+12125551234", u"+441481123456",
    u"00441234567", u"+999999999", u"1", u"", u"+", u"0",
};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    base = fuzz::ScratchFolder("base");
    update = fuzz::ScratchFolder("update");
    fuzz::SetFolders(base, update);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Files baseFiles, updateFiles;
    fuzz::SplitFiles(data, size, baseFiles, updateFiles);
    fuzz::WriteFolder(base, baseFiles);
    fuzz::WriteFolder(update, updateFiles);
    fuzz::LoadRegion();
    for (const char16_t* number : Numbers) fuzz::Ask(number);
    fuzz::ForgetRegion();
    return 0;
}
