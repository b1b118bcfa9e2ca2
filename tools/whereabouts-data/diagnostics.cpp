#include "diagnostics.h"

#include <algorithm>
#include <numeric>

namespace whereabouts::datatool {

// A line of 0 or less is left out, giving "names.tsv: text" instead of "names.tsv:12: text".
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

// Sorts indices instead of messages, so that one order serves both lists. from must not exceed
// Errors.size(), or the unsigned subtraction wraps. Errors without a line carry 0 and come first.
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

}  // namespace whereabouts::datatool
