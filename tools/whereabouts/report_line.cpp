#include "report_line.h"

#include <cstring>


namespace whereabouts::command {

namespace {

// The JSON object of a number is {"number":"...", then what the details
// give. The library renders both; the line is cut where they meet.
constexpr std::size_t EmptyNumberBytes = sizeof "{\"number\":\"\"" - 1;

// The object for details, after its number.
void AppendJsonAfterNumber(LineText& out, const WhereaboutsDetails& details) {
    char json[WHEREABOUTS_DETAILS_JSON_BYTES];
    std::size_t n = 0;
    if (WhereaboutsRenderJson("", 0, &details, json, sizeof json, &n) != WHEREABOUTS_ANSWERED) return;
    out.Append(json + EmptyNumberBytes, n - EmptyNumberBytes);
}

// The separator of answer parts and of listed names, U+FF0C, in UTF-8.
constexpr char NameSeparator[] = "\xEF\xBC\x8C";

// The detail columns, as text: cities or countries joined, and whether the
// number is complete ("true", "false", or empty where not judged).
constexpr int DetailColumnCount = 7;
struct DetailColumns {
    const char* Text[DetailColumnCount];
    std::size_t Bytes[DetailColumnCount];
    char Cities[WHEREABOUTS_DETAILS_MAX_CITIES * (WHEREABOUTS_DETAILS_NAME_BYTES + 3)];
    char Countries[WHEREABOUTS_DETAILS_MAX_COUNTRIES * (WHEREABOUTS_DETAILS_NAME_BYTES + 3)];
};

std::size_t Join(const char (*names)[WHEREABOUTS_DETAILS_NAME_BYTES], int count, char* out) {
    std::size_t joined = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            for (int k = 0; k < 3; ++k) out[joined++] = NameSeparator[k];
        }
        for (const char* c = names[i]; *c != 0; ++c) out[joined++] = *c;
    }
    return joined;
}

// An English name, or the Chinese one where the data set has none.
const char* InEnglish(const char* english, const char* chinese) { return english[0] != 0 ? english : chinese; }

// English names are joined by ", ", as in an English answer.
std::size_t JoinEnglish(const char (*english)[WHEREABOUTS_DETAILS_NAME_BYTES],
                        const char (*chinese)[WHEREABOUTS_DETAILS_NAME_BYTES], int count, char* out) {
    std::size_t joined = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            out[joined++] = ',';
            out[joined++] = ' ';
        }
        for (const char* c = InEnglish(english[i], chinese[i]); *c != 0; ++c) out[joined++] = *c;
    }
    return joined;
}

void MakeColumns(const WhereaboutsDetails& d, bool english, DetailColumns* c) {
    const char* kind = WhereaboutsKindName(d.kind);
    c->Text[0] = kind, c->Bytes[0] = std::strlen(kind);
    const int cities = d.city_count < 0 ? 0 : d.city_count, countries = d.country_count < 0 ? 0 : d.country_count;
    if (english) {
        c->Text[1] = InEnglish(d.province_en, d.province);
        c->Text[2] = c->Cities, c->Bytes[2] = JoinEnglish(d.cities_en, d.cities, cities, c->Cities);
        c->Text[3] = c->Countries, c->Bytes[3] = JoinEnglish(d.countries_en, d.countries, countries, c->Countries);
        c->Text[4] = InEnglish(d.carrier_en, d.carrier);
    } else {
        c->Text[1] = d.province;
        c->Text[2] = c->Cities, c->Bytes[2] = Join(d.cities, cities, c->Cities);
        c->Text[3] = c->Countries, c->Bytes[3] = Join(d.countries, countries, c->Countries);
        c->Text[4] = d.carrier;
    }
    c->Bytes[1] = std::strlen(c->Text[1]);
    c->Bytes[4] = std::strlen(c->Text[4]);
    c->Text[5] = d.card_type, c->Bytes[5] = std::strlen(d.card_type);
    const char* complete = d.complete == WHEREABOUTS_COMPLETE_YES  ? "true"
                           : d.complete == WHEREABOUTS_COMPLETE_NO ? "false"
                                                                   : "";
    c->Text[6] = complete, c->Bytes[6] = std::strlen(complete);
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

}  // namespace

void WriteNumber(OutputBuffer& out, Layout layout, const char* number, std::size_t n) {
    switch (layout) {
        case Layout::Plain:
        case Layout::Details:
            out.Append(number, n);
            out.Append('\t');
            break;
        case Layout::Json: {
            // The object of the number with no answer, up to where its
            // details begin.
            static WhereaboutsDetails none = [] {
                WhereaboutsDetails d{};
                d.result = WHEREABOUTS_NO_ANSWER;
                d.complete = WHEREABOUTS_COMPLETE_NOT_JUDGED;
                return d;
            }();
            static const std::size_t noneBytes = [] {
                char json[WHEREABOUTS_DETAILS_JSON_BYTES];
                std::size_t bytes = 0;
                WhereaboutsRenderJson("", 0, &none, json, sizeof json, &bytes);
                return bytes - EmptyNumberBytes;
            }();
            char json[WHEREABOUTS_DETAILS_JSON_BYTES];
            std::size_t bytes = 0;
            if (WhereaboutsRenderJson(number, n, &none, json, sizeof json, &bytes) == WHEREABOUTS_ANSWERED)
                out.Append(json, bytes - noneBytes);
            break;
        }
        case Layout::Record:
            break;
    }
}

void RenderAnswer(LineText& text, Layout layout, char delimiter, const AnswerParts& parts) {
    text.Clear();
    if (layout == Layout::Json) {
        if (parts.Details != nullptr) AppendJsonAfterNumber(text, *parts.Details);
        return;
    }
    DetailColumns columns;
    if (parts.Details != nullptr) MakeColumns(*parts.Details, parts.English, &columns);
    if (layout == Layout::Record) {
        AppendField(text, delimiter, parts.Answer, parts.AnswerBytes);
        if (parts.Details != nullptr) {
            for (int i = 0; i < DetailColumnCount; ++i) AppendField(text, delimiter, columns.Text[i], columns.Bytes[i]);
        }
        return;
    }
    text.Append(parts.Answer, parts.AnswerBytes);
    if (parts.Details != nullptr) {
        for (int i = 0; i < DetailColumnCount; ++i) {
            text.Append('\t');
            text.Append(columns.Text[i], columns.Bytes[i]);
        }
    }
}

}  // namespace whereabouts::command
