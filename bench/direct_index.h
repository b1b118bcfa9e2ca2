// The floors: for each class of number, one flat table from the number's key
// straight to its finished answer, under the library's answer contract.
// Mobile: one entry per seven-digit block (10^7); landline: one per area-code
// key (10^4); international: one per calling-code key of up to six digits
// (10^6). An entry names a finished answer, held as UTF-16 and as UTF-8 with
// its NUL. A lookup checks the digits its class needs, reads one entry and
// copies one text. The tables are made from the bare baselines
// (bare_answers.h) and must give the library's answers on every number they
// are timed with, which the benchmark checks before timing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bare_answers.h"

namespace whereabouts::bench {

class DirectIndex {
public:
    explicit DirectIndex(const BareTables& tables);

    std::vector<std::uint16_t> Mobile;         // by the first seven digits
    std::vector<std::uint16_t> Landline;       // by the area-code key's value
    std::vector<std::uint16_t> International;  // by the calling-code key's value
    // Answer i: Text16[At16[i] .. At16[i + 1]) and Text8[At8[i] .. At8[i + 1]),
    // each ending with its NUL. Answer 0 is the empty text: no answer.
    std::vector<char16_t> Text16;
    std::vector<char> Text8;
    std::vector<std::uint32_t> At16;
    std::vector<std::uint32_t> At8;
};

// GetWhereabouts' contract for numbers of one class (Any: the class the
// first units name, as BareAny sends them). Not inlined into the caller, as
// a call of the library is not either.
int FloorMobile(const DirectIndex& index, const char16_t* number, char16_t* answer) noexcept;
int FloorLandline(const DirectIndex& index, const char16_t* number, char16_t* answer) noexcept;
int FloorInternational(const DirectIndex& index, const char16_t* number, char16_t* answer) noexcept;
int FloorAny(const DirectIndex& index, const char16_t* number, char16_t* answer) noexcept;

// WhereaboutsGetAnswer's contract on UTF-8 numbers of n bytes.
int FloorAnswer8(const DirectIndex& index, const char* number, std::size_t n, char* answer,
                 std::size_t size, std::size_t* written) noexcept;

// WhereaboutsLookUpBatch's contract, answer texts only.
std::size_t FloorBatch(const DirectIndex& index, const char* text, std::size_t textBytes,
                       std::size_t count, char* out, std::size_t outSize, std::size_t* ends,
                       std::size_t* consumed) noexcept;

}  // namespace whereabouts::bench
