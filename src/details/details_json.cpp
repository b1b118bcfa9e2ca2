#include "details/details_json.h"

#include <cstring>

namespace whereabouts::details {
namespace {

// A text of a field of room bytes, up to its NUL or the end of the field:
// details given by a host may lack the NUL.
template <std::size_t Room>
std::size_t FieldBytes(const char (&field)[Room]) {
    std::size_t n = 0;
    while (n < Room && field[n] != 0) ++n;
    return n;
}

int Clamp(int count, int most) { return count < 0 ? 0 : count > most ? most : count; }

void AppendNames(BoundedText& out, const char* key, const char (*names)[WHEREABOUTS_DETAILS_NAME_BYTES],
                 int count) {
    out.Append(",\"");
    out.Append(key);
    out.Append("\":[");
    for (int i = 0; i < count; ++i) {
        if (i > 0) out.Append(',');
        out.Append('"');
        AppendJsonString(out, names[i], FieldBytes(names[i]));
        out.Append('"');
    }
    out.Append(']');
}

void AppendMember(BoundedText& out, const char* key, const char* text, std::size_t n) {
    out.Append(",\"");
    out.Append(key);
    out.Append("\":\"");
    AppendJsonString(out, text, n);
    out.Append('"');
}

}  // namespace

const char* KindName(int kind) {
    switch (kind) {
        case WHEREABOUTS_KIND_MOBILE: return "mobile";
        case WHEREABOUTS_KIND_LANDLINE: return "landline";
        case WHEREABOUTS_KIND_INTERNATIONAL: return "international";
        default: return "none";
    }
}

void AppendJsonString(BoundedText& out, const char* text, std::size_t n) {
    static const char Hex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            out.Append(static_cast<char>(c));
            continue;
        }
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
                out.Append("u00");
                out.Append(Hex[c >> 4]);
                out.Append(Hex[c & 0xF]);
        }
    }
}

void RenderJson(BoundedText& out, const char* number, std::size_t n, const WhereaboutsDetails& d) {
    out.Append("{\"number\":\"");
    AppendJsonString(out, number, n);
    out.Append("\",\"result\":");
    out.Append(d.result == WHEREABOUTS_ANSWERED ? '0' : '2');
    AppendMember(out, "answer", d.answer, FieldBytes(d.answer));
    const char* kind = KindName(d.kind);
    AppendMember(out, "kind", kind, std::strlen(kind));
    if (d.kind == WHEREABOUTS_KIND_MOBILE || d.kind == WHEREABOUTS_KIND_LANDLINE) {
        AppendMember(out, "province", d.province, FieldBytes(d.province));
        AppendNames(out, "cities", d.cities, Clamp(d.city_count, WHEREABOUTS_DETAILS_MAX_CITIES));
    } else if (d.kind == WHEREABOUTS_KIND_INTERNATIONAL) {
        AppendNames(out, "countries", d.countries, Clamp(d.country_count, WHEREABOUTS_DETAILS_MAX_COUNTRIES));
    }
    if (d.carrier[0] != 0) AppendMember(out, "carrier", d.carrier, FieldBytes(d.carrier));
    if (d.card_type[0] != 0) AppendMember(out, "card_type", d.card_type, FieldBytes(d.card_type));
    out.Append('}');
}

}  // namespace whereabouts::details
