// The output line of one number: the number (or the record it came from),
// then the text of its answer, as plain text, TAB-separated details, JSON
// or appended record fields.
#pragma once

#include <cstddef>

#include "output_buffer.h"
#include "whereabouts_details.h"

namespace whereabouts::command {

enum class Layout {
    Plain,    // number TAB answer
    Details,  // number TAB answer TAB kind TAB province TAB cities TAB countries TAB carrier TAB card type
              // TAB complete
    Json,     // {"number":"...","result":N,"answer":"...","kind":..., ...}
    Record,   // the record, then the answer (and with details the columns), each after the delimiter
};

// Holds the answer text of one line while it is built; large enough for
// the longest answer with every detail escaped.
class LineText {
public:
    void Append(const char* bytes, std::size_t n) {
        if (n > Capacity - Used_) n = Capacity - Used_;
        for (std::size_t i = 0; i < n; ++i) Text_[Used_ + i] = bytes[i];
        Used_ += n;
    }
    void Append(char c) {
        if (Used_ < Capacity) Text_[Used_++] = c;
    }
    void Clear() { Used_ = 0; }
    const char* Data() const { return Text_; }
    std::size_t Size() const { return Used_; }

private:
    static constexpr std::size_t Capacity = WHEREABOUTS_DETAILS_JSON_BYTES;
    char Text_[Capacity];
    std::size_t Used_ = 0;
};

// What a line says about its number; answer is UTF-8.
struct AnswerParts {
    int Result;
    const char* Answer;
    std::size_t AnswerBytes;
    const WhereaboutsDetails* Details;  // null unless the layout shows details
    bool English = false;  // detail columns in English (the Chinese name where there is none)
};

// The start of the line: the number and what separates it from the answer
// text (Plain, Details, Json). A Record line starts with the record itself,
// which the caller writes.
void WriteNumber(OutputBuffer& out, Layout layout, const char* number, std::size_t n);

// The rest of the line after the number or record, without the LF. For a
// Record, delimiter separates the appended fields; an appended value that
// holds the delimiter, a quote, CR or LF is quoted. Json needs the details.
void RenderAnswer(LineText& text, Layout layout, char delimiter, const AnswerParts& parts);

}  // namespace whereabouts::command
