#include "answer_memo.h"

#include <cstring>

#include "query/number_classification.h"

namespace whereabouts::command {
namespace {

// The digits of a national number, or AnyShape when it holds anything else
// (or more digits than a shape tells apart).
std::uint8_t ShapeOf(const char16_t* rest) {
    std::uint8_t n = 0;
    for (; rest[n] != 0; ++n)
        if (rest[n] < u'0' || rest[n] > u'9' || n + 1 == AnswerMemo::AnyShape) return AnswerMemo::AnyShape;
    return n;
}

}  // namespace

std::uint32_t AnswerMemo::SlotOf(const char16_t* number, std::uint8_t* shape) {
    if (shape != nullptr) *shape = 0;
    const char16_t* rest = NormaliseNumber(number);
    if (rest == nullptr) return NoSlot;
    const ClassifiedNumber c = ClassifyNumber(rest);
    const int n = c.Key.Length;
    std::uint32_t value = 0;
    for (int i = 0; i < n; ++i) value = value * 10 + static_cast<std::uint32_t>(c.Key.Units[i] - u'0');
    // Keys are all digits here (anything else is Invalid). A landline or
    // international key never begins with 0 when kept, so its value names
    // its digits; a handset key always has its five digits.
    switch (c.Kind) {
        case NumberKind::Handset:
            if (n != 5 || c.Prefix < 10 || c.Prefix > 19) return NoSlot;
            if (shape != nullptr) *shape = ShapeOf(rest);
            return static_cast<std::uint32_t>(c.Prefix - 10) * 100000 + value;
        case NumberKind::Landline:
            if (n == 0 || c.Key.Units[0] == u'0') return NoSlot;
            if (shape != nullptr) *shape = ShapeOf(rest);
            return HandsetSlots + value;
        case NumberKind::International:
            if (n == 0 || c.Key.Units[0] == u'0') return NoSlot;
            return HandsetSlots + LandlineSlots + value;
        default:
            return NoSlot;
    }
}

void AnswerMemo::Keep(std::uint32_t slot, std::uint8_t shape, bool answered, const char* text, std::size_t bytes) {
    if (!Kept_) {
        Kept_.reset(static_cast<Tables*>(std::calloc(1, sizeof(Tables))));
        if (!Kept_) return;  // no memo: the library is asked every time
    }
    Tables& t = *Kept_;
    // The answered flag is part of what is kept: the same text (an empty
    // one) may stand for both.
    std::uint32_t hash = answered ? 0x9E3779B9u : 2166136261u;
    for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619u;
    const std::uint16_t flag = answered ? AnsweredBit : 0;
    for (std::size_t probe = hash & (IndexSlots - 1);; probe = (probe + 1) & (IndexSlots - 1)) {
        const std::uint16_t kept = t.Index[probe];
        if (kept == 0) {
            // A new text: kept while there is room, else left to the library.
            if (NextId_ >= MaxIds || t.Offsets[NextId_] + bytes > StoreBytes) return;
            const std::uint16_t id = NextId_++;
            std::memcpy(t.Store + t.Offsets[id], text, bytes);
            t.Offsets[id + 1] = static_cast<std::uint32_t>(t.Offsets[id] + bytes);
            t.Index[probe] = static_cast<std::uint16_t>(id | flag);
            t.Ids[slot] = t.Index[probe];
            t.Shapes[slot] = shape;
            return;
        }
        const std::uint16_t id = kept & IdBits;
        if ((kept & AnsweredBit) == flag && t.Offsets[id + 1] - t.Offsets[id] == bytes &&
            std::memcmp(t.Store + t.Offsets[id], text, bytes) == 0) {
            t.Ids[slot] = kept;
            t.Shapes[slot] = shape;
            return;
        }
    }
}

}  // namespace whereabouts::command
