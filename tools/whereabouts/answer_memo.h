// Answers the library already gave in this run, kept by what they depend
// on, so that a stream of numbers asks the library once per block, area code
// or calling-code key rather than once per number. What is kept is the
// answer text as the run prints it (plain, with details, or JSON).
#pragma once

#include <cstddef>
#include <cstdint>

namespace whereabouts::command {

// The library's answer to a number depends on the number's classification
// alone (kind, search key, handset prefix): numbers of the same block get
// the same answer. Its details depend on the number's shape too (whether it
// is complete: how many digits it has). The memo holds, for each
// classification it can name, the answer text of one shape and whether the
// library answered, in fixed memory; it never grows and simply stops
// keeping new texts when its store is full.
class AnswerMemo {
public:
    // The slot of a number's classification, or NoSlot when the number is
    // not kept (a form the memo does not name; it is then always asked),
    // and, when shape is given, its shape: for mobile and landline numbers
    // its digits after the home-country prefix (AnyShape for a text with
    // other characters), else 0.
    static constexpr std::uint32_t NoSlot = 0xFFFFFFFF;
    static constexpr std::uint8_t AnyShape = 0xFF;
    static std::uint32_t SlotOf(const char16_t* number, std::uint8_t* shape = nullptr);

    // True and the kept text when slot has one, kept for a number of this
    // shape (answers without details give every number the shape 0).
    bool Find(std::uint32_t slot, std::uint8_t shape, const char** text, std::size_t* bytes,
              bool* answered) const {
        const std::uint16_t kept = Ids_[slot];
        if (kept == 0 || Shapes_[slot] != shape) return false;
        const std::uint16_t id = kept & IdBits;
        *answered = (kept & AnsweredBit) != 0;
        *text = Store_ + Offsets_[id];
        *bytes = Offsets_[id + 1] - Offsets_[id];
        return true;
    }

    void Keep(std::uint32_t slot, std::uint8_t shape, bool answered, const char* text, std::size_t bytes);

private:
    static constexpr std::uint32_t HandsetSlots = 10 * 100000;  // prefixes 10 to 19
    static constexpr std::uint32_t LandlineSlots = 10000;       // area-code keys
    static constexpr std::uint32_t InternationalSlots = 1000000;  // six-digit keys
    static constexpr std::uint32_t Slots = HandsetSlots + LandlineSlots + InternationalSlots;
    static constexpr std::uint16_t AnsweredBit = 0x8000;
    static constexpr std::uint16_t IdBits = 0x7FFF;
    static constexpr std::size_t MaxIds = 16384;
    static constexpr std::size_t StoreBytes = 1 << 20;
    static constexpr std::size_t IndexSlots = 2 * MaxIds;  // a power of two

    // Ids_[slot]: 0 not known, else the id of a distinct text (from 1) and
    // AnsweredBit when the library answered.
    std::uint16_t Ids_[Slots] = {};
    std::uint8_t Shapes_[Slots] = {};  // the shape of the number kept
    // Answer id i is Store_[Offsets_[i], Offsets_[i + 1]).
    std::uint32_t Offsets_[MaxIds + 1] = {};
    std::uint16_t NextId_ = 1;
    char Store_[StoreBytes];
    // Distinct answers by hash, so that each is stored once.
    std::uint16_t Index_[IndexSlots] = {};
};

}  // namespace whereabouts::command
