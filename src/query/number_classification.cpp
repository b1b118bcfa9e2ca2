#include "query/number_classification.h"

#include "query/text16.h"

namespace whereabouts {
namespace {

// Sets key to up to n units of text from unit from, ending at the end of the
// text: a key never reaches beyond the text. The text is not measured first;
// the units before from are passed one by one, so that nothing after the
// NUL is ever read.
void TakeKey(const char16_t* text, int from, int n, SearchKey* key) noexcept {
    int start = 0;
    while (start < from && text[start] != 0) ++start;
    int count = 0;
    if (start == from) {
        for (int i = from; count < n && text[i] != 0; ++i) key->Units[count++] = text[i];
    }
    key->Units[count] = 0;
    key->Length = count;
}

void CutKey(SearchKey* key, int n) noexcept {
    if (key->Length > n) {
        key->Length = n;
        key->Units[n] = 0;
    }
}

}  // namespace

const char16_t* NormaliseNumber(const char16_t* number) noexcept {
    // At most one of the forms holds: they begin differently, so the first
    // unit says which are worth testing. Only "86" asks for the length, and
    // only whether it exceeds 8, so the text is measured there, up to 9
    // units.
    int skipped = 0;
    switch (number[0]) {
        case u'8':
            if (BeginsWith16(number, u"86") && TextLengthUpTo16(number, 9) > 8) skipped = 2;
            break;
        case u'+':
            if (BeginsWith16(number, u"+86")) skipped = 3;
            break;
        case u'0':
            // The second unit tells "086" from "0086" and "00186".
            if (number[1] == u'8') {
                if (BeginsWith16(number, u"086")) skipped = 3;
            } else if (BeginsWith16(number, u"0086")) {
                skipped = 4;
            } else if (BeginsWith16(number, u"00186")) {
                skipped = 5;
            }
            break;
        default:
            break;
    }

    // Only one prefix is stripped; an empty remainder gets no answer.
    const char16_t* remainder = number + skipped;
    if (remainder[0] == 0) return nullptr;
    return remainder;
}

ClassifiedNumber ClassifyNumber(const char16_t* text) noexcept {
    ClassifiedNumber result{};

    if (text == nullptr || text[0] == 0) {
        result.Kind = NumberKind::Invalid;
        return result;
    }

    result.Kind = NumberKind::Unclassified;
    result.Key.Units[0] = 0;
    result.Key.Length = 0;
    result.Prefix = 0;

    // The international and mobile rules take their key as it stands; only
    // the landline and unmatched texts are shaped further.
    bool keyFinal = false;

    if (text[0] == u'+' || (text[0] == u'0' && text[1] == u'0')) {
        // International: the key follows "+" or "00".
        result.Kind = NumberKind::International;
        TakeKey(text, text[0] == u'+' ? 1 : 2, 6, &result.Key);
        keyFinal = true;
    } else {
        // Trunk rules (text[1] is not "0" here).
        if (text[0] == u'0') {
            if (text[1] == u'1' && text[2] != u'0' && TextLengthUpTo16(text, 4) == 4) {
                // 01x...: a mobile number written with the trunk digit.
                result.Kind = NumberKind::Handset;
                TakeKey(text, 3, 5, &result.Key);
                result.Prefix = DecimalValue16(text, 3);
            } else {
                // An area code after the trunk digit.
                result.Kind = NumberKind::Landline;
                TakeKey(text, 1, 4, &result.Key);
            }
        }
        // A mobile number without trunk digit; a single "1" passes too.
        if (text[0] == u'1' && text[1] != u'0') {
            result.Kind = NumberKind::Handset;
            TakeKey(text, 2, 5, &result.Key);
            result.Prefix = DecimalValue16(text, 2);
            keyFinal = true;
        }
    }

    if (!keyFinal) {
        // Landline cut: codes that begin below "3" have two digits at most.
        if (result.Kind == NumberKind::Landline && result.Key.Units[0] < u'3') {
            CutKey(&result.Key, 2);
        }
        // No rule matched: the first 7 units are the key.
        if (result.Kind == NumberKind::Unclassified) {
            TakeKey(text, 0, SearchKeyUnits, &result.Key);
        }
    }

    // Only the key is validated; an empty key passes.
    for (int i = 0; i < result.Key.Length; ++i) {
        if (!IsDigit16(result.Key.Units[i])) {
            result.Kind = NumberKind::Invalid;
            break;
        }
    }
    return result;
}

}  // namespace whereabouts
