#include "report_line.h"

#include <charconv>
#include <cstring>


namespace whereabouts::command {

namespace {

template <typename Sink>
void AppendLiteral(Sink& out, const char* text) {
    while (*text != 0) out.Append(*text++);
}

// A JSON string body: quote, backslash and the control characters U+0000 to
// U+001F are escaped; everything else, UTF-8 included, goes out as it is.
template <typename Sink>
void AppendJsonString(Sink& out, const char* text, std::size_t n) {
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

// The separator of answer parts and of listed names, U+FF0C, in UTF-8.
constexpr char NameSeparator[] = "\xEF\xBC\x8C";

// The detail columns, as text: cities or countries joined.
struct DetailColumns {
    const char* Text[6];
    std::size_t Bytes[6];
    char Joined[NumberDetails::MaxNames * (3 * 40 + 3)];
};

void MakeColumns(const NumberDetails& d, DetailColumns* c) {
    std::size_t joined = 0;
    const int first = d.HasProvince ? 1 : 0;
    for (int i = first; i < d.NameCount; ++i) {
        if (i > first) {
            for (int k = 0; k < 3; ++k) c->Joined[joined++] = NameSeparator[k];
        }
        for (std::size_t k = 0; k < d.NameBytes[i]; ++k) c->Joined[joined++] = d.Names[i][k];
    }
    const bool province = d.HasProvince && d.NameCount > 0;
    c->Text[0] = d.Kind, c->Bytes[0] = std::strlen(d.Kind);
    c->Text[1] = d.Names[0], c->Bytes[1] = province ? d.NameBytes[0] : 0;
    c->Text[2] = c->Joined, c->Bytes[2] = d.HasProvince ? joined : 0;
    c->Text[3] = c->Joined, c->Bytes[3] = d.HasProvince ? 0 : joined;
    c->Text[4] = d.Carrier, c->Bytes[4] = d.CarrierBytes;
    c->Text[5] = d.CardType, c->Bytes[5] = d.CardTypeBytes;
}

void AppendJsonNames(LineText& out, const char* key, const NumberDetails& d, int first) {
    AppendLiteral(out, ",\"");
    AppendLiteral(out, key);
    AppendLiteral(out, "\":[");
    for (int i = first; i < d.NameCount; ++i) {
        if (i > first) out.Append(',');
        out.Append('"');
        AppendJsonString(out, d.Names[i], d.NameBytes[i]);
        out.Append('"');
    }
    out.Append(']');
}

void AppendJsonField(LineText& out, const char* key, const char* text, std::size_t n) {
    AppendLiteral(out, ",\"");
    AppendLiteral(out, key);
    AppendLiteral(out, "\":\"");
    AppendJsonString(out, text, n);
    out.Append('"');
}

// A record field after the delimiter, quoted when it holds the delimiter, a
// quote, CR or LF (inner quotes doubled).
void AppendField(LineText& out, char delimiter, const char* value, std::size_t n) {
    out.Append(delimiter);
    bool quote = false;
    for (std::size_t i = 0; i < n && !quote; ++i)
        quote = value[i] == delimiter || value[i] == '"' || value[i] == '\r' || value[i] == '\n';
    if (!quote) {
        out.Append(value, n);
        return;
    }
    out.Append('"');
    for (std::size_t i = 0; i < n; ++i) {
        if (value[i] == '"') out.Append('"');
        out.Append(value[i]);
    }
    out.Append('"');
}

void RenderJson(LineText& out, const AnswerParts& parts) {
    AppendLiteral(out, ",\"result\":");
    char digits[12];
    auto written = std::to_chars(digits, digits + sizeof digits, parts.Result);
    out.Append(digits, static_cast<std::size_t>(written.ptr - digits));
    AppendLiteral(out, ",\"answer\":\"");
    AppendJsonString(out, parts.Answer, parts.AnswerBytes);
    out.Append('"');
    if (const NumberDetails* d = parts.Details) {
        AppendJsonField(out, "kind", d->Kind, std::strlen(d->Kind));
        if (d->HasProvince && d->NameCount > 0) {
            AppendJsonField(out, "province", d->Names[0], d->NameBytes[0]);
            AppendJsonNames(out, "cities", *d, 1);
        } else if (d->NameCount > 0) {
            AppendJsonNames(out, "countries", *d, 0);
        }
        if (d->CarrierBytes > 0) AppendJsonField(out, "carrier", d->Carrier, d->CarrierBytes);
        if (d->CardTypeBytes > 0) AppendJsonField(out, "card_type", d->CardType, d->CardTypeBytes);
    }
    out.Append('}');
}

}  // namespace

void WriteNumber(OutputBuffer& out, Layout layout, const char* number, std::size_t n) {
    switch (layout) {
        case Layout::Plain:
        case Layout::Details:
            out.Append(number, n);
            out.Append('\t');
            break;
        case Layout::Json:
            AppendLiteral(out, "{\"number\":\"");
            AppendJsonString(out, number, n);
            out.Append('"');
            break;
        case Layout::Record:
            break;
    }
}

void RenderAnswer(LineText& text, Layout layout, char delimiter, const AnswerParts& parts) {
    text.Clear();
    if (layout == Layout::Json) {
        RenderJson(text, parts);
        return;
    }
    DetailColumns columns;
    if (parts.Details != nullptr) MakeColumns(*parts.Details, &columns);
    if (layout == Layout::Record) {
        AppendField(text, delimiter, parts.Answer, parts.AnswerBytes);
        if (parts.Details != nullptr) {
            for (int i = 0; i < 6; ++i) AppendField(text, delimiter, columns.Text[i], columns.Bytes[i]);
        }
        return;
    }
    text.Append(parts.Answer, parts.AnswerBytes);
    if (parts.Details != nullptr) {
        for (int i = 0; i < 6; ++i) {
            text.Append('\t');
            text.Append(columns.Text[i], columns.Bytes[i]);
        }
    }
}

}  // namespace whereabouts::command
