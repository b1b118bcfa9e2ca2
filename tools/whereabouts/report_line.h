// The output line of one number, as plain text or as JSON.
#pragma once

#include <cstddef>

#include "output_buffer.h"

namespace whereabouts::command {

// number and answer are UTF-8.
struct Report {
    const char* Number;
    std::size_t NumberBytes;
    int Result;
    const char* Answer;
    std::size_t AnswerBytes;
};

// number TAB answer LF
void WritePlainLine(OutputBuffer& out, const Report& report);

// {"number":"...","result":N,"answer":"..."} LF
void WriteJsonLine(OutputBuffer& out, const Report& report);

}  // namespace whereabouts::command
