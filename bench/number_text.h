// Numbers written as UTF-16 digits, for the workloads of the benchmarks and
// the tests that share them.
#pragma once

#include <cstdint>
#include <string>

namespace whereabouts::bench {

// value in exactly width digits, with leading zeros (higher digits dropped).
inline std::u16string Digits(std::uint64_t value, int width) {
    std::u16string text(width, u'0');
    for (int i = width - 1; i >= 0; --i, value /= 10) text[i] = char16_t(u'0' + value % 10);
    return text;
}

// value in as many digits as it has.
inline std::u16string Decimal(std::uint64_t value) {
    std::u16string text;
    do {
        text.insert(text.begin(), char16_t(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return text;
}

}  // namespace whereabouts::bench
