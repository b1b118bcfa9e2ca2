/*
 * Turns the raw bytes of an answer index into typed pointers that the lookups can follow. A copy
 * of the head is checked first, then each table's offset and size against the length given, and
 * the caller's view is filled in only after the last check passes. The pointers lead into the
 * caller's bytes, which must outlive the view.
 */
#include "query/answer_index.h"

#include <cstring>

namespace whereabouts {
namespace {

// count elements of T at offset at lie inside bytes, at an offset aligned
// for T.
template <typename T>
bool Inside(std::uint32_t at, std::uint64_t count, std::uint32_t bytes) {
    // The sum is taken in 64 bits, since an offset near 4 GiB plus a table's size would wrap in 32
    // and seem to fit. Offset 0 fails too, as it lies in the head.
    return at % alignof(T) == 0 && at >= sizeof(AnswerIndexHeader) &&
           std::uint64_t{at} + count * sizeof(T) <= bytes;
}

}  // namespace

bool AdoptAnswerIndex(const unsigned char* index, std::uint32_t bytes, AnswerIndexView* view) {
    *view = AnswerIndexView{};
    // Inside tests only offsets for alignment, which holds for the addresses because the base is a
    // multiple of 8.
    if (index == nullptr || bytes < sizeof(AnswerIndexHeader) ||
        reinterpret_cast<std::uintptr_t>(index) % 8 != 0)
        return false;
    AnswerIndexHeader h;
    std::memcpy(&h, index, sizeof h);
    // Entries are 16 bits wide, so the highest id is 65535 and 0x10000 answers, the unused 0
    // included, are the most they can name.
    if (h.Marker != AnswerIndexMarker || h.HeaderBytes != sizeof h || h.IndexBytes != bytes ||
        h.AnswerCount == 0 || h.AnswerCount > 0x10000 || h.LanguageCount == 0 ||
        h.LanguageCount > AnswerLanguageSlots || h.InternationalBlockCount > InternationalShortEntries)
        return false;
    AnswerIndexView v{};
    for (int i = 0; i < IndexedHandsetPrefixes; ++i) {
        // The pointers stay null for a prefix without a table, and HandsetId then gives id 0.
        if (h.HandsetAt[i] == 0) continue;
        if (!Inside<std::uint16_t>(h.HandsetAt[i], HandsetKeyEntries, bytes) ||
            !Inside<std::uint16_t>(h.HandsetDetailAt[i], HandsetKeyEntries, bytes))
            return false;
        v.Handset[i] = reinterpret_cast<const std::uint16_t*>(index + h.HandsetAt[i]);
        v.HandsetDetail[i] = reinterpret_cast<const std::uint16_t*>(index + h.HandsetDetailAt[i]);
    }
    if (!Inside<std::uint16_t>(h.LandlineAt, LandlineKeyEntries, bytes) ||
        !Inside<std::uint16_t>(h.InternationalShortAt, InternationalShortEntries, bytes) ||
        !Inside<std::uint16_t>(h.InternationalBlockOfAt, InternationalShortEntries, bytes) ||
        !Inside<std::uint16_t>(h.InternationalBlocksAt,
                               std::uint64_t{h.InternationalBlockCount} * InternationalBlockEntries, bytes))
        return false;
    v.Landline = reinterpret_cast<const std::uint16_t*>(index + h.LandlineAt);
    v.InternationalShort = reinterpret_cast<const std::uint16_t*>(index + h.InternationalShortAt);
    v.InternationalBlockOf = reinterpret_cast<const std::uint16_t*>(index + h.InternationalBlockOfAt);
    v.InternationalBlocks = reinterpret_cast<const std::uint16_t*>(index + h.InternationalBlocksAt);
    v.InternationalBlockCount = h.InternationalBlockCount;
    v.AnswerCount = h.AnswerCount;
    if (!Inside<AnswerSource>(h.SourcesAt, h.AnswerCount, bytes)) return false;
    v.Sources = reinterpret_cast<const AnswerSource*>(index + h.SourcesAt);
    for (std::uint32_t l = 0; l < h.LanguageCount; ++l) {
        const AnswerTexts& texts = h.Languages[l];
        // Halving drops an odd last byte: with 7 text bytes Inside covers 6, and the last test
        // covers the seventh.
        if (!Inside<FinishedAnswer>(texts.AnswersAt, h.AnswerCount, bytes) ||
            !Inside<char16_t>(texts.TextsAt, texts.TextBytes / 2, bytes) ||
            std::uint64_t{texts.TextsAt} + texts.TextBytes > bytes)
            return false;
        v.Answers[l] = reinterpret_cast<const FinishedAnswer*>(index + texts.AnswersAt);
        v.Texts[l] = index + texts.TextsAt;
        v.TextBytes[l] = texts.TextBytes;
    }
    *view = v;
    return true;
}

}  // namespace whereabouts
