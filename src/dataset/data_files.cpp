#include "dataset/data_files.h"

namespace whereabouts {

char16_t BaseDataDir[platform::MaxPathUnits];

void FillBaseDataDir() {
    static const char16_t Suffix[] = {u'T', u'e', u'l', u'C', u'o', u'd', u'e',
                                      u'D', u'a', u't', u'a', 0};
    char16_t folder[platform::MaxPathUnits];
    BaseDataDir[0] = 0;
    if (!platform::ExecutableFolder(folder, platform::MaxPathUnits)) return;
    // folder, separator, "TelCodeData", separator, NUL
    std::size_t n = 0;
    while (folder[n] != 0) ++n;
    constexpr std::size_t suffixUnits = sizeof(Suffix) / sizeof(Suffix[0]) - 1;
    if (n + 1 + suffixUnits + 1 + 1 > platform::MaxPathUnits) return;
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) BaseDataDir[at++] = folder[i];
    BaseDataDir[at++] = platform::PathSeparator;
    for (std::size_t i = 0; i < suffixUnits; ++i) BaseDataDir[at++] = Suffix[i];
    BaseDataDir[at++] = platform::PathSeparator;
    BaseDataDir[at] = 0;
}

}  // namespace whereabouts
