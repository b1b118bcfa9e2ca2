// Answers the library already gave in this run, kept by what they depend
// on, so that a stream of numbers asks the library once per block, area code
// or calling-code key rather than once per number. What is kept is the
// answer text as the run prints it (plain, with details, or JSON).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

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
        if (!Kept_) return false;
        const std::uint16_t kept = Kept_->Ids[slot];
        if (kept == 0 || Kept_->Shapes[slot] != shape) return false;
        const std::uint16_t id = kept & IdBits;
        *answered = (kept & AnsweredBit) != 0;
        *text = Kept_->Store + Kept_->Offsets[id];
        *bytes = Kept_->Offsets[id + 1] - Kept_->Offsets[id];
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

    struct Tables {
        // Ids[slot]: 0 not known, else the id of a distinct text (from 1)
        // and AnsweredBit when the library answered.
        std::uint16_t Ids[Slots];
        std::uint8_t Shapes[Slots];  // the shape of the number kept
        // Answer id i is Store[Offsets[i], Offsets[i + 1]).
        std::uint32_t Offsets[MaxIds + 1];
        // Distinct answers by hash, so that each is stored once.
        std::uint16_t Index[IndexSlots];
        char Store[StoreBytes];
    };
    struct Free {
        void operator()(Tables* p) const { std::free(p); }
    };
    // Allocated zeroed on the first Keep, so that the system hands out its
    // pages only as they are used.
    std::unique_ptr<Tables, Free> Kept_;
    std::uint16_t NextId_ = 1;
};

}  // namespace whereabouts::command
