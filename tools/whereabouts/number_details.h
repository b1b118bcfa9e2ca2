// The parts of an answer, as the data set holds them: the kind of number,
// the province and its cities or the countries, and for a mobile block its
// carrier and card type. Read through the command's own view of the shared
// data set, with the same searches the library uses.
#pragma once

#include <cstddef>

namespace whereabouts::command {

struct NumberDetails {
    // "mobile", "landline", "international", or "none" when there is no answer.
    const char* Kind = "none";
    bool HasProvince = false;  // mobile and landline
    // Mobile and landline: Names[0] is the province, then every city.
    // International: every country that uses the calling code.
    static constexpr int MaxNames = 13;
    int NameCount = 0;
    char Names[MaxNames][3 * 40];
    std::size_t NameBytes[MaxNames];
    // Mobile only; empty when the block's record names none.
    char Carrier[3 * 8];
    std::size_t CarrierBytes = 0;
    char CardType[3 * 12];
    std::size_t CardTypeBytes = 0;
};

// Opens the command's view of the data set on first use (attaching to the
// region the library is using). False when no data set could be opened.
bool OpenDetails();

// The details of a NUL-terminated number, as the library would classify it.
void DescribeNumber(const char16_t* number, NumberDetails* details);

}  // namespace whereabouts::command
