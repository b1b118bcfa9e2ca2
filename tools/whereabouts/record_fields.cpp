/*
 * Extracts one field in a single pass: it steps over the earlier fields, then copies the wanted
 * one with its quotes undone.
 */
#include "record_fields.h"

namespace whereabouts::command {

std::size_t CopyField(const char* line, std::size_t n, int field, char delimiter, char* out) {
    std::size_t at = 0;
    // Skip to the start of the wanted field.
    for (int current = 1; current < field; ++current) {
        // Quotes count only at the start of a field. For field 2 of "a,b",c the comma at index 2
        // is passed over inside the quotes, the one at index 5 splits, and c is copied.
        bool quoted = at < n && line[at] == '"';
        if (quoted) {
            for (++at; at < n; ++at) {
                if (line[at] != '"') continue;
                if (at + 1 < n && line[at + 1] == '"') {
                    ++at;
                    continue;
                }
                ++at;
                break;
            }
        }
        while (at < n && line[at] != delimiter) ++at;
        // No delimiter followed, so the wanted field does not exist.
        if (at == n) return 0;
        ++at;  // the delimiter
    }
    std::size_t length = 0;
    if (at < n && line[at] == '"') {
        for (++at; at < n; ++at) {
            if (line[at] == '"') {
                if (at + 1 < n && line[at + 1] == '"') {
                    out[length++] = '"';
                    ++at;
                    continue;
                }
                ++at;
                break;
            }
            out[length++] = line[at];
        }
    }
    while (at < n && line[at] != delimiter) out[length++] = line[at++];
    return length;
}

}  // namespace whereabouts::command
