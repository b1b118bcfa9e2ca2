// Number texts, as UTF-16 and as UTF-8 through the command's decoding,
// against a region loaded from the bundled data set.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_region.h"
#include "platform/utf8_text.h"

using namespace whereabouts;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetFolders(WHEREABOUTS_FUZZ_DATA_DIR "/", fuzz::ScratchFolder("no-update"));
    if (!fuzz::LoadRegion()) std::abort();  // the bundled data set must load
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes as UTF-16 units, as a host passes them.
    std::vector<char16_t> units(size / 2 + 1, 0);
    std::memcpy(units.data(), data, size / 2 * 2);
    fuzz::Ask(units.data());
    // The bytes as a line the command decodes.
    std::vector<char16_t> decoded(size + 1, 0);
    bool valid;
    decoded[text::DecodeUtf8(data, size, decoded.data(), &valid)] = 0;
    fuzz::Ask(decoded.data());
    return 0;
}
