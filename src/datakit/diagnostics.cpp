#include "datakit/diagnostics.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace whereabouts::datakit {

static std::string Located(std::string_view file, int line, std::string_view message) {
    std::string text(file);
    if (line > 0) {
        text += ':';
        text += std::to_string(line);
    }
    text += ": ";
    text += message;
    return text;
}

void Diagnostics::Error(std::string_view file, int line, std::string_view message) {
    Errors.push_back(Located(file, line, message));
    ErrorLines.push_back(line);
}

void Diagnostics::Error(std::string_view file, std::string_view message) {
    Errors.push_back(Located(file, 0, message));
    ErrorLines.push_back(0);
}

void Diagnostics::SortErrorsByLine(std::size_t from) {
    std::vector<std::size_t> order(Errors.size() - from);
    std::iota(order.begin(), order.end(), from);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return ErrorLines[a] < ErrorLines[b]; });
    std::vector<std::string> errors;
    std::vector<int> lines;
    for (std::size_t i : order) {
        errors.push_back(Errors[i]);
        lines.push_back(ErrorLines[i]);
    }
    std::copy(errors.begin(), errors.end(), Errors.begin() + from);
    std::copy(lines.begin(), lines.end(), ErrorLines.begin() + from);
}

void Diagnostics::Warning(std::string_view file, int line, std::string_view message) {
    Warnings.push_back(Located(file, line, std::string("warning: ") + std::string(message)));
}

void Diagnostics::Warning(std::string_view file, std::string_view message) {
    Warnings.push_back(Located(file, 0, std::string("warning: ") + std::string(message)));
}

void Diagnostics::CollapseNoRoom(std::size_t from) {
    static const std::string Mark = ": no room for ";
    std::vector<std::string> errors;
    std::vector<int> lines;
    std::unordered_map<std::string, std::size_t> first;  // the table's message -> index in errors
    std::vector<std::size_t> more;
    for (std::size_t i = 0; i < Errors.size(); ++i) {
        const std::string& e = Errors[i];
        const std::size_t mark = e.find(Mark);
        if (i >= from && mark != std::string::npos) {
            // The table: the message between "file:line: " and the mark.
            const std::size_t begin = e.rfind(": ", mark - 1);
            const std::string table = e.substr(begin == std::string::npos ? 0 : begin, mark - begin);
            const auto [at, added] = first.try_emplace(table, errors.size());
            if (!added) {
                ++more[at->second];
                continue;
            }
        }
        errors.push_back(e);
        lines.push_back(ErrorLines[i]);
        more.push_back(0);
    }
    for (std::size_t i = 0; i < errors.size(); ++i)
        if (more[i] > 0) errors[i] += " (and " + std::to_string(more[i]) + " more names that find no room)";
    Errors = std::move(errors);
    ErrorLines = std::move(lines);
}

std::vector<std::string> GroupRepeated(const std::vector<std::string>& messages) {
    std::unordered_map<std::string, std::size_t> kinds;  // kind -> index in firsts
    std::vector<std::string> firsts;
    std::vector<std::size_t> more;
    for (const std::string& m : messages) {
        // The kind: the file as it is, then the text with each number as '#'.
        const std::size_t fileEnd = std::min(m.find(": "), m.size());
        std::string kind = m.substr(0, fileEnd);
        for (std::size_t i = fileEnd; i < m.size(); ++i) {
            const bool digit = m[i] >= '0' && m[i] <= '9';
            if (!digit)
                kind += m[i];
            else if (m[i - 1] < '0' || m[i - 1] > '9')
                kind += '#';
        }
        const auto [at, added] = kinds.try_emplace(kind, firsts.size());
        if (!added) {
            ++more[at->second];
            continue;
        }
        firsts.push_back(m);
        more.push_back(0);
    }
    for (std::size_t i = 0; i < firsts.size(); ++i)
        if (more[i] > 0) firsts[i] += " (and " + std::to_string(more[i]) + " more like it)";
    return firsts;
}

}  // namespace whereabouts::datakit
