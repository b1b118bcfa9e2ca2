/*
 * Writes the details of one number as a single JSON object into a bounded text. RenderJson fixes
 * the order of the members and picks them by kind, by filled flags and by whether a text is empty.
 * The helpers put keys and punctuation out as literals, while field texts pass through the
 * escaping. Since a host may hand in the details, field lengths and counts are bounded before use.
 */
#include "details/details_json.h"

#include <cstring>

namespace whereabouts::details {
namespace {

// A text of a field of room bytes, up to its NUL or the end of the field:
// details given by a host may lack the NUL.
template <std::size_t Room>
std::size_t FieldBytes(const char (&field)[Room]) {
    // The search stops at the field's size, so a field without a NUL counts as full instead of
    // running into the next one.
    const void* nul = std::memchr(field, 0, Room);
    return nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : Room;
}

// Keeps a count from the details within its array: with most 3, a count of 5 gives 3 and -1 gives
// 0.
int Clamp(int count, int most) { return count < 0 ? 0 : count > most ? most : count; }

// opening: the comma, the key and what opens the value, as a literal.
template <std::size_t N, std::size_t Room>
void AppendNames(BoundedText& out, const char (&opening)[N], const char (*names)[Room], int count) {
    out.AppendLiteral(opening);
    for (int i = 0; i < count; ++i) {
        if (i > 0) out.Append(',');
        out.Append('"');
        AppendJsonString(out, names[i], FieldBytes(names[i]));
        out.Append('"');
    }
    // The opening literal brought the "[", so a count of 0 still gives a well-formed "[]".
    out.Append(']');
}

template <std::size_t N>
void AppendMember(BoundedText& out, const char (&opening)[N], const char* text, std::size_t n) {
    // opening must end with the value's opening quote, as only the closing one is added here; it
    // is written unescaped.
    out.AppendLiteral(opening);
    AppendJsonString(out, text, n);
    out.Append('"');
}

}  // namespace

// Unknown values also give "none", never null, so RenderJson can take the length of the result
// directly.
const char* KindName(int kind) {
    switch (kind) {
        case WHEREABOUTS_KIND_MOBILE: return "mobile";
        case WHEREABOUTS_KIND_LANDLINE: return "landline";
        case WHEREABOUTS_KIND_INTERNATIONAL: return "international";
        case WHEREABOUTS_KIND_TOLL_FREE: return "toll_free";
        case WHEREABOUTS_KIND_SHARED_COST: return "shared_cost";
        case WHEREABOUTS_KIND_PREMIUM_RATE: return "premium_rate";
        case WHEREABOUTS_KIND_SHORT: return "short";
        case WHEREABOUTS_KIND_EMERGENCY: return "emergency";
        default: return "none";
    }
}

// The empty string stands for every other cost and makes RenderJson leave the member out.
const char* CostName(int cost) {
    switch (cost) {
        case WHEREABOUTS_COST_TOLL_FREE: return "toll_free";
        case WHEREABOUTS_COST_STANDARD_RATE: return "standard_rate";
        case WHEREABOUTS_COST_PREMIUM_RATE: return "premium_rate";
        default: return "";
    }
}

// Copies runs of ordinary bytes in one go and breaks them only at a byte that needs escaping. For
// a"b the quote at index 1 writes a, then a backslash and the quote, and sets plain to 2; the
// final append writes b.
void AppendJsonString(BoundedText& out, const char* text, std::size_t n) {
    static const char Hex[] = "0123456789abcdef";
    std::size_t plain = 0;  // start of the bytes not yet written
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and get escaped as
        // control characters.
        const unsigned char c = static_cast<unsigned char>(text[i]);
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
                out.AppendLiteral("u00");
                out.Append(Hex[c >> 4]);
                out.Append(Hex[c & 0xF]);
        }
    }
    out.Append(text + plain, n - plain);
}

void RenderJson(BoundedText& out, const char* number, std::size_t n, const WhereaboutsDetails& d) {
    // Number opens the object without a comma; each later member brings its own leading comma, so
    // optional ones can be left out without breaking the JSON.
    out.AppendLiteral("{\"number\":\"");
    AppendJsonString(out, number, n);
    out.AppendLiteral("\",\"result\":");
    // Any result other than answered is written as 2.
    out.Append(d.result == WHEREABOUTS_ANSWERED ? '0' : '2');
    AppendMember(out, ",\"answer\":\"", d.answer, FieldBytes(d.answer));
    const char* kind = KindName(d.kind);
    AppendMember(out, ",\"kind\":\"", kind, std::strlen(kind));
    if (d.kind == WHEREABOUTS_KIND_MOBILE || d.kind == WHEREABOUTS_KIND_LANDLINE) {
        AppendMember(out, ",\"province\":\"", d.province, FieldBytes(d.province));
        AppendNames(out, ",\"cities\":[", d.cities, Clamp(d.city_count, WHEREABOUTS_DETAILS_MAX_CITIES));
    } else if (d.kind == WHEREABOUTS_KIND_INTERNATIONAL) {
        AppendNames(out, ",\"countries\":[", d.countries, Clamp(d.country_count, WHEREABOUTS_DETAILS_MAX_COUNTRIES));
    }
    if (d.carrier[0] != 0) AppendMember(out, ",\"carrier\":\"", d.carrier, FieldBytes(d.carrier));
    if (d.card_type[0] != 0) AppendMember(out, ",\"card_type\":\"", d.card_type, FieldBytes(d.card_type));
    const char* cost = CostName(d.cost);
    if ((d.kind == WHEREABOUTS_KIND_SHORT || d.kind == WHEREABOUTS_KIND_EMERGENCY) && *cost != 0)
        AppendMember(out, ",\"cost\":\"", cost, std::strlen(cost));
    // The English members follow the Chinese ones, part for part.
    if ((d.filled & WHEREABOUTS_DETAILS_ENGLISH) != 0 && d.result == WHEREABOUTS_ANSWERED) {
        AppendMember(out, ",\"answer_en\":\"", d.answer_en, FieldBytes(d.answer_en));
        if (d.kind == WHEREABOUTS_KIND_MOBILE || d.kind == WHEREABOUTS_KIND_LANDLINE) {
            AppendMember(out, ",\"province_en\":\"", d.province_en, FieldBytes(d.province_en));
            AppendNames(out, ",\"cities_en\":[", d.cities_en, Clamp(d.city_count, WHEREABOUTS_DETAILS_MAX_CITIES));
        } else if (d.kind == WHEREABOUTS_KIND_INTERNATIONAL) {
            AppendNames(out, ",\"countries_en\":[", d.countries_en,
                        Clamp(d.country_count, WHEREABOUTS_DETAILS_MAX_COUNTRIES));
        }
        // Tests the carrier, not its English text, so both members appear together even when the
        // English one is empty.
        if (d.carrier[0] != 0) AppendMember(out, ",\"carrier_en\":\"", d.carrier_en, FieldBytes(d.carrier_en));
    }
    // Depends on the flag, not on the count: zones filled in but none found show as an empty
    // array.
    if ((d.filled & WHEREABOUTS_DETAILS_TIME_ZONES) != 0)
        AppendNames(out, ",\"time_zones\":[", d.time_zones,
                    Clamp(d.time_zone_count, WHEREABOUTS_DETAILS_MAX_TIME_ZONES));
    // Each branch also closes the object, so this must stay the last member and a new case needs
    // its own "}". Values other than yes and no become null.
    switch (d.complete) {
        case WHEREABOUTS_COMPLETE_YES: out.AppendLiteral(",\"complete\":true}"); break;
        case WHEREABOUTS_COMPLETE_NO: out.AppendLiteral(",\"complete\":false}"); break;
        default: out.AppendLiteral(",\"complete\":null}"); break;
    }
}

}  // namespace whereabouts::details
