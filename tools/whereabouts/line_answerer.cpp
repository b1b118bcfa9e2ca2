#include "line_answerer.h"

#include <cstring>
#include <iterator>

#include "platform/utf8_text.h"
#include "record_fields.h"

namespace whereabouts::command {
namespace {

static_assert(sizeof(WhereaboutsUnit) == sizeof(char16_t));

// Widens printable ASCII bytes into units; false at the first other byte
// (a control character such as NUL or TAB, or a byte of UTF-8).
bool WidenAscii(const char* bytes, std::size_t n, char16_t* out) {
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x20 || b >= 0x80) return false;
        out[i] = b;
    }
    return true;
}

Layout LayoutOf(const Options& options) {
    if (options.Field > 0) return Layout::Record;
    if (options.Json) return Layout::Json;
    return options.Details ? Layout::Details : Layout::Plain;
}

}  // namespace

LineAnswerer::LineAnswerer(const Options& options, OutputBuffer& out)
    : Options_(options),
      Layout_(LayoutOf(options)),
      WithDetails_(options.Details || options.Json),
      // JSON carries everything; the other layouts show one language.
      Flags_(options.Json      ? WHEREABOUTS_DETAILS_ENGLISH | WHEREABOUTS_DETAILS_TIME_ZONES
             : options.English ? WHEREABOUTS_DETAILS_ENGLISH
                               : 0u),
      Out_(out) {}

void LineAnswerer::Report(const char* bytes, std::size_t n, bool overlong, const char* lineEnd, bool header) {
    if (Layout_ == Layout::Record) {
        if (*lineEnd != 0) LineEnd_ = lineEnd;
        if (header) {
            ReportHeader(bytes, n, overlong);
        } else {
            ReportRecord(bytes, n, overlong);
        }
        return;
    }
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes);
    if (overlong) n = text::WholeCharacterPrefix(raw, n);
    const bool plain = WidenAscii(bytes, n, Number_);
    bool valid = plain;
    std::size_t units = n;
    if (!plain) units = text::DecodeUtf8(raw, n, Number_, &valid);
    Number_[units] = 0;

    // A valid number is printed as given; anything else as decoded.
    const char* shown = bytes;
    std::size_t shownBytes = n;
    // A TAB in a column of TABs is shown as a space, so that the columns
    // stay where they are.
    if (!plain && Layout_ != Layout::Json && std::memchr(bytes, '\t', n) != nullptr) {
        for (std::size_t i = 0; i < n; ++i) Shown_[i] = bytes[i] == '\t' ? ' ' : bytes[i];
        shown = Shown_;
    }
    if (!valid || overlong) {
        shownBytes = text::EncodeUtf8(Number_, Shown_);
        if (overlong) {
            std::memcpy(Shown_ + shownBytes, "...", 3);
            shownBytes += 3;
        }
        shown = Shown_;
    }
    WriteNumber(Out_, Layout_, shown, shownBytes);
    WriteAnswer(valid && !overlong, bytes, n);
}

// The header record: copied, with the names of the appended columns.
void LineAnswerer::ReportHeader(const char* bytes, std::size_t n, bool cut) {
    static const char* const Names[] = {"answer", "kind",    "province",  "cities",
                                        "countries", "carrier", "card_type", "complete"};
    if (cut) n = text::WholeCharacterPrefix(reinterpret_cast<const unsigned char*>(bytes), n);
    Out_.Append(bytes, n);
    if (cut) Out_.Append("...", 3);
    const int columns = Options_.Details ? static_cast<int>(std::size(Names)) : 1;
    for (int i = 0; i < columns; ++i) {
        Out_.Append(Options_.Delimiter);
        for (const char* c = Names[i]; *c != 0; ++c) Out_.Append(*c);
    }
    AppendLineEnd();
}

void LineAnswerer::AppendLineEnd() {
    for (const char* c = LineEnd_; *c != 0; ++c) Out_.Append(*c);
}

// A record: the line is printed as given (one cut short with "..."), then
// the answer fields of the number in its field.
void LineAnswerer::ReportRecord(const char* bytes, std::size_t n, bool cut) {
    if (cut) n = text::WholeCharacterPrefix(reinterpret_cast<const unsigned char*>(bytes), n);
    std::size_t fieldBytes = CopyField(bytes, n, Options_.Field, Options_.Delimiter, Field_);
    bool valid = false;
    std::size_t units = 0;
    if (fieldBytes <= MaxNumberBytes) {
        units = text::DecodeUtf8(reinterpret_cast<const unsigned char*>(Field_), fieldBytes, Number_, &valid);
    }
    Number_[units] = 0;
    Out_.Append(bytes, n);
    if (cut) Out_.Append("...", 3);
    WriteAnswer(valid && !cut, Field_, fieldBytes);
}

void LineAnswerer::WriteAnswer(bool lookUp, const char* number, std::size_t n) {
    AnswerParts parts{WHEREABOUTS_NO_ANSWER, AnswerText_, 0, nullptr, Options_.English};
    if (!lookUp) {
        AllAnswered_ = false;
        if (WithDetails_) {
            Details_ = WhereaboutsDetails{};
            Details_.result = WHEREABOUTS_NO_ANSWER;
            Details_.complete = WHEREABOUTS_COMPLETE_NOT_JUDGED;
            parts.Details = &Details_;
        }
        RenderAnswer(Text_, Layout_, Options_.Delimiter, parts);
        Out_.Append(Text_.Data(), Text_.Size());
        AppendLineEnd();
        return;
    }
    const unsigned raw = Options_.Raw ? WHEREABOUTS_DETAILS_RAW : 0;
    if (!WithDetails_ && !Options_.English) {
        // The answer alone comes straight from the library's answer index,
        // as UTF-8.
        parts.Result = WhereaboutsGetAnswer(number, n, raw, AnswerText_, sizeof AnswerText_, &parts.AnswerBytes);
        if (parts.Result != WHEREABOUTS_ANSWERED) {
            parts.Result = WHEREABOUTS_NO_ANSWER;
            parts.AnswerBytes = 0;
            AllAnswered_ = false;
        }
        RenderAnswer(Text_, Layout_, Options_.Delimiter, parts);
        Out_.Append(Text_.Data(), Text_.Size());
        AppendLineEnd();
        return;
    }

    // Details, JSON and English: the memo keeps the text of each answer for
    // the block, area code or calling-code key it belongs to. The answer
    // alone depends on the slot alone; details on the shape too.
    const char16_t* cleaned = Number_;
    if (!Options_.Raw) {
        WhereaboutsCleanNumber16(reinterpret_cast<const WhereaboutsUnit*>(Number_),
                                 reinterpret_cast<WhereaboutsUnit*>(Clean_), std::size(Clean_), nullptr);
        cleaned = Clean_;
    }
    std::uint8_t shape = 0;
    const std::uint32_t slot = AnswerMemo::SlotOf(cleaned, WithDetails_ ? &shape : nullptr);
    const char* kept = nullptr;
    std::size_t keptBytes = 0;
    bool answered = false;
    if (slot == AnswerMemo::NoSlot || !Memo_.Find(slot, shape, &kept, &keptBytes, &answered)) {
        const auto* text = reinterpret_cast<const WhereaboutsUnit*>(cleaned);
        bool keepable = true;
        if (WithDetails_) {
            // The details hold the answer too.
            answered = WhereaboutsGetDetails16(text, WHEREABOUTS_DETAILS_RAW | Flags_, &Details_) ==
                       WHEREABOUTS_ANSWERED;
            const char* answer = Options_.English && !Options_.Json ? Details_.answer_en : Details_.answer;
            parts.Answer = answer;
            parts.AnswerBytes = std::strlen(answer);
            parts.Details = &Details_;
            // The kind of a number without a place depends on all its
            // digits, and time zones on more of them than an area-code or
            // calling-code key holds; a mobile key holds all that its time
            // zones depend on.
            keepable = answered && (!Options_.Json || Details_.kind == WHEREABOUTS_KIND_MOBILE);
        } else {
            answered = WhereaboutsGetAnswer16(text, WHEREABOUTS_DETAILS_RAW | Flags_,
                                              reinterpret_cast<WhereaboutsUnit*>(Answer_)) == WHEREABOUTS_ANSWERED;
            parts.AnswerBytes = answered ? text::EncodeUtf8(Answer_, AnswerText_) : 0;
        }
        parts.Result = answered ? WHEREABOUTS_ANSWERED : WHEREABOUTS_NO_ANSWER;
        RenderAnswer(Text_, Layout_, Options_.Delimiter, parts);
        kept = Text_.Data();
        keptBytes = Text_.Size();
        if (slot != AnswerMemo::NoSlot && keepable) Memo_.Keep(slot, shape, answered, kept, keptBytes);
    }
    if (!answered) AllAnswered_ = false;
    Out_.Append(kept, keptBytes);
    AppendLineEnd();
}

}  // namespace whereabouts::command
