/*
 * Reads a folder's small information file whole into a stack buffer and turns its key=value lines
 * into one line of text. Two passes over the same bytes fix the order of the parts whatever the
 * order of the lines; the date is only remembered on the way and added last. Failure to compose
 * the path, open or read leaves the text empty.
 */
#include "details/data_set_provenance.h"

#include <cstdint>
#include <cstring>

#include "dataset/data_files.h"
#include "dataset/data_set_info.h"
#include "platform/platform.h"

namespace whereabouts::details {

void DescribeProvenance(const char16_t* folder, char* text, std::size_t room) {
    // Set before the first early return, so each failure yields an empty string; room must
    // therefore be at least 1.
    text[0] = 0;
    char16_t path[platform::MaxPathUnits];
    if (!ComposePath(path, folder, DataSetInfoFileName, u"")) return;
    const platform::FileHandle file = platform::OpenFileForReading(path);
    if (file == platform::InvalidFile) return;
    char bytes[InfoFileMaxBytes + 1];
    std::uint32_t size = 0, done = 0;
    // The size is checked before the read, so bytes keeps one byte free for the NUL; an empty file
    // skips the read and leaves done at 0.
    const bool read = platform::SizeOfFile(file, &size) && size <= InfoFileMaxBytes &&
                      (size == 0 || platform::ReadFromFile(file, bytes, size, &done));
    platform::CloseFile(file);
    if (!read) return;
    bytes[done] = 0;
    // The lines "key=value" of source, from (repeatable) and date, in the
    // order "SOURCE and FROM and FROM, made DATE"; the first of a key counts.
    std::size_t at = 0;
    bool any = false;
    auto add = [&](const char* piece, std::size_t n) {
        // A piece that does not fit with its NUL is dropped whole, yet a later, shorter one may
        // still be added.
        if (at + n + 1 > room) return;
        std::memcpy(text + at, piece, n);
        at += n;
        text[at] = 0;
    };
    const char* date = nullptr;
    std::size_t dateLength = 0;
    bool sourceSeen = false;
    for (int pass = 0; pass < 2; ++pass)
        for (const char* line = bytes; *line != 0;) {
            const char* end = std::strchr(line, '\n');
            if (end == nullptr) end = line + std::strlen(line);
            std::size_t n = static_cast<std::size_t>(end - line);
            if (n > 0 && line[n - 1] == '\r') --n;
            auto is = [&](const char* key) {
                const std::size_t k = std::strlen(key);
                // n > k keeps line[k] inside the line and length() from wrapping below zero.
                return n > k && std::strncmp(line, key, k) == 0 && line[k] == '=';
            };
            auto value = [&](const char* key) { return line + std::strlen(key) + 1; };
            auto length = [&](const char* key) { return n - std::strlen(key) - 1; };
            if (pass == 0 && is(InfoKeySource) && !sourceSeen) {
                sourceSeen = any = true;
                add(value(InfoKeySource), length(InfoKeySource));
            } else if (pass == 1 && is(InfoKeyFrom)) {
                if (any) add(" and ", 5);
                any = true;
                add(value(InfoKeyFrom), length(InfoKeyFrom));
            } else if (pass == 0 && is(InfoKeyDate) && date == nullptr) {
                date = value(InfoKeyDate);
                dateLength = length(InfoKeyDate);
            }
            // Without a last LF, line stops on the NUL, which ends the loop.
            line = *end == 0 ? end : end + 1;
        }
    // A date alone gives no text.
    if (!any) {
        text[0] = 0;
        return;
    }
    if (date != nullptr) {
        add(", made ", 7);
        add(date, dateLength);
    }
}

}  // namespace whereabouts::details
