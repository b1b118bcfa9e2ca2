#include "details/number_completeness.h"

#include "query/number_classification.h"
#include "query/table_searches.h"
#include "query/text16.h"
#include "whereabouts_details.h"

namespace whereabouts::details {
namespace {

constexpr int MobileDigits = 11;
constexpr int LongestNumber = 64;  // far beyond any complete number

// The units of text when all are digits (at most LongestNumber counted),
// else -1.
int DigitCount(const char16_t* text) noexcept {
    int n = 0;
    for (; text[n] != 0 && n <= LongestNumber; ++n)
        if (!IsDigit16(text[n])) return -1;
    return n;
}

int Judged(bool complete) noexcept { return complete ? WHEREABOUTS_COMPLETE_YES : WHEREABOUTS_COMPLETE_NO; }

}  // namespace

int JudgeCompleteness(const CQueryWhereabouts& query, const char16_t* number, int kind) noexcept {
    if (kind != WHEREABOUTS_KIND_MOBILE && kind != WHEREABOUTS_KIND_LANDLINE) return WHEREABOUTS_COMPLETE_NOT_JUDGED;
    const char16_t* rest = NormaliseNumber(number);
    if (rest == nullptr) return WHEREABOUTS_COMPLETE_NOT_JUDGED;
    const int digits = DigitCount(rest);
    if (digits < 0) return WHEREABOUTS_COMPLETE_NO;
    if (kind == WHEREABOUTS_KIND_MOBILE) return Judged(digits - (rest[0] == u'0' ? 1 : 0) == MobileDigits);

    // The area code that answered, as the landline search finds it: the
    // whole key, or the key without its last digit.
    const ClassifiedNumber c = ClassifyNumber(rest);
    if (c.Kind != NumberKind::Landline || c.Key.Length == 0) return WHEREABOUTS_COMPLETE_NO;
    CodeRun run;
    const int codeDigits =
        FindCityCodeRun(query, DecimalValue16(c.Key.Units, c.Key.Length), &run) ? c.Key.Length : c.Key.Length - 1;
    const int subscriber = digits - 1 - codeDigits;
    return Judged(codeDigits <= 2 ? subscriber == 8 : subscriber == 7 || subscriber == 8);
}

}  // namespace whereabouts::details
