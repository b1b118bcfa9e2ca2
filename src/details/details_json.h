// The JSON object of one number: the number as shown, the result, the
// answer, the kind and the parts the kind has.
#pragma once

#include <cstddef>
#include <cstring>

#include "whereabouts_details.h"

namespace whereabouts::details {

// Writes into a buffer of fixed room and counts what did not fit, so that a
// caller learns the size it needs.
class BoundedText {
public:
    BoundedText(char* out, std::size_t room) : Out_(out), Room_(room) {}
    void Append(char c) {
        if (Used_ < Room_) Out_[Used_] = c;
        ++Used_;
    }
    void Append(const char* bytes, std::size_t n) {
        if (Used_ < Room_) std::memcpy(Out_ + Used_, bytes, n < Room_ - Used_ ? n : Room_ - Used_);
        Used_ += n;
    }
    template <std::size_t N>
    void AppendLiteral(const char (&text)[N]) {
        Append(text, N - 1);
    }
    // Bytes written, or that would have been written with room enough.
    std::size_t Size() const { return Used_; }
    bool Fits() const { return Used_ <= Room_; }

private:
    char* Out_;
    std::size_t Room_;
    std::size_t Used_ = 0;
};

// "none", "mobile", "landline", "international", "toll_free",
// "shared_cost", "premium_rate", "short" or "emergency"; "none" for any
// other.
const char* KindName(int kind);

// "toll_free", "standard_rate" or "premium_rate"; "" for any other.
const char* CostName(int cost);

// A JSON string body: quote, backslash and the control characters U+0000 to
// U+001F are escaped; everything else, UTF-8 included, goes out as it is.
void AppendJsonString(BoundedText& out, const char* text, std::size_t n);

// The whole object, {"number":...}, for number (UTF-8 as it is to be
// shown, n bytes) and its details, with the English and time-zone members
// that the details were filled with.
void RenderJson(BoundedText& out, const char* number, std::size_t n, const WhereaboutsDetails& details);

}  // namespace whereabouts::details
