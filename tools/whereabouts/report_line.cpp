#include "report_line.h"

#include <charconv>

namespace whereabouts::command {

namespace {

void AppendLiteral(OutputBuffer& out, const char* text) {
    while (*text != 0) out.Append(*text++);
}

// A JSON string body: quote, backslash and the control characters U+0000 to
// U+001F are escaped; everything else, UTF-8 included, goes out as it is.
void AppendJsonString(OutputBuffer& out, const char* text, std::size_t n) {
    static const char Hex[] = "0123456789abcdef";
    std::size_t plain = 0;  // start of the bytes not yet written
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.Append(text + plain, i - plain);
        plain = i + 1;
        out.Append('\\');
        switch (c) {
            case '"': out.Append('"'); break;
            case '\\': out.Append('\\'); break;
            case '\b': out.Append('b'); break;
            case '\f': out.Append('f'); break;
            case '\n': out.Append('n'); break;
            case '\r': out.Append('r'); break;
            case '\t': out.Append('t'); break;
            default:
                AppendLiteral(out, "u00");
                out.Append(Hex[c >> 4]);
                out.Append(Hex[c & 0xF]);
        }
    }
    out.Append(text + plain, n - plain);
}

}  // namespace

void WritePlainLine(OutputBuffer& out, const Report& report) {
    out.Append(report.Number, report.NumberBytes);
    out.Append('\t');
    out.Append(report.Answer, report.AnswerBytes);
    out.Append('\n');
}

void WriteJsonLine(OutputBuffer& out, const Report& report) {
    AppendLiteral(out, "{\"number\":\"");
    AppendJsonString(out, report.Number, report.NumberBytes);
    AppendLiteral(out, "\",\"result\":");
    char digits[12];
    auto written = std::to_chars(digits, digits + sizeof digits, report.Result);
    out.Append(digits, static_cast<std::size_t>(written.ptr - digits));
    AppendLiteral(out, ",\"answer\":\"");
    AppendJsonString(out, report.Answer, report.AnswerBytes);
    AppendLiteral(out, "\"}\n");
}

}  // namespace whereabouts::command
