/*
 * Cuts a raw source text into numbered lines of TAB-separated fields and supplies the field checks
 * that are run on them. The splitter validates each data line as UTF-8 once, and ParseName relies
 * on that. Problems go to the diagnostics with file name and line number, and a bad line does not
 * stop the ones after it.
 */
#include "datakit/source_lines.h"

#include "datakit/utf_text.h"

namespace whereabouts::datakit {

std::vector<SourceLine> SplitSourceLines(const SourceFile& file, Diagnostics& diagnostics) {
    std::vector<SourceLine> lines;
    std::string_view text = file.Text;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int number = 0;
    std::u16string scratch;
    while (!text.empty()) {
        // Counted before any skip, so comments and blank lines still count and messages name the
        // real line.
        ++number;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;
        if (!DecodeUtf8(line, scratch)) {
            diagnostics.Error(file.Name, number, "invalid UTF-8");
            continue;
        }
        SourceLine parsed{number, {}};
        std::size_t start = 0;
        for (;;) {
            std::size_t tab = line.find('\t', start);
            // On the last field tab is npos, and substr cuts the oversized count at the end of the
            // line. Empty fields are kept: "a", TAB, TAB, "b" gives three.
            parsed.Fields.emplace_back(line.substr(start, tab - start));
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        lines.push_back(std::move(parsed));
    }
    return lines;
}

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    quoted += text;
    quoted += '"';
    return quoted;
}

// True for empty text too, so a caller that needs at least one digit must test for that itself.
bool AllDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool ParseName(const std::string& field, const char* label, int units, bool allowEmpty,
               const SourceFile& file, int line, Diagnostics& diagnostics, std::u16string& name) {
    std::string what = label;
    if (field.empty()) {
        if (allowEmpty) {
            name.clear();
            return true;
        }
        diagnostics.Error(file.Name, line, "empty " + what + " name");
        return false;
    }
    // Cutting at a TAB never splits a longer UTF-8 sequence, so a field of a valid line is valid
    // too.
    DecodeUtf8(field, name);  // the line was checked as a whole
    for (char16_t u : name) {
        if (u < 0x20 || u == 0x7F) {
            diagnostics.Error(file.Name, line, what + " name " + Quoted(field) + " holds a control character");
            return false;
        }
    }
    if (name.front() == u' ' || name.back() == u' ' || name.front() == u'\u3000' ||
        name.back() == u'\u3000') {
        diagnostics.Error(file.Name, line, what + " name " + Quoted(field) + " begins or ends with a blank");
        return false;
    }
    // A character above U+FFFF takes two units, so ten of them fill a width of 20.
    if (name.size() > static_cast<std::size_t>(units)) {
        diagnostics.Error(file.Name, line,
                          what + " name " + Quoted(field) + " is " + std::to_string(name.size()) +
                              " UTF-16 units long, more than " + std::to_string(units));
        return false;
    }
    return true;
}

}  // namespace whereabouts::datakit
