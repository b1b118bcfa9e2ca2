// Collects the errors and warnings of one run, each a line of the form
// "file:line: message", so that every problem is reported, not just the first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace whereabouts::datakit {

struct Diagnostics {
    std::vector<std::string> Errors;
    std::vector<std::string> Warnings;
    std::vector<int> ErrorLines;  // the line of each error, 0 for none

    // Orders the errors from index `from` on by line, keeping equal lines in order.
    void SortErrorsByLine(std::size_t from);

    void Error(std::string_view file, int line, std::string_view message);
    void Error(std::string_view file, std::string_view message);
    void Warning(std::string_view file, int line, std::string_view message);
    void Warning(std::string_view file, std::string_view message);
    bool Failed() const { return !Errors.empty(); }

    // Once a name table is full, every further name finds no room: of the
    // errors from index `from` on that say so for the same table ("... no
    // room for "X""), the first stays, with the count of the others, which
    // follow from it.
    void CollapseNoRoom(std::size_t from);
};

// The messages in their order, each kind once: messages that differ only in
// their numbers (the same problem in many records) are shown by the first
// one, followed by "(and N more like it)".
std::vector<std::string> GroupRepeated(const std::vector<std::string>& messages);

}  // namespace whereabouts::datakit
