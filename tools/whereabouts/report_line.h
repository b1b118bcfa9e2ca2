// The output line of one number, as plain text or as JSON.
#pragma once

#include <cstddef>

#include "number_details.h"
#include "output_buffer.h"

namespace whereabouts::command {

// number and answer are UTF-8.
struct Report {
    const char* Number;
    std::size_t NumberBytes;
    int Result;
    const char* Answer;
    std::size_t AnswerBytes;
    const NumberDetails* Details;  // null when not asked for
};

// number TAB answer LF; with details, TAB-separated after the answer: kind,
// province, cities, countries, carrier, card type (lists joined by U+FF0C).
void WritePlainLine(OutputBuffer& out, const Report& report);

// {"number":"...","result":N,"answer":"..."} LF; with details, "kind" and,
// as the kind has them, "province", "cities", "countries", "carrier",
// "card_type" before the closing brace.
void WriteJsonLine(OutputBuffer& out, const Report& report);

// The fields WritePlainLine puts after the number, each after delimiter and
// quoted as AppendField quotes (for a record with appended answer fields).
void WriteAnswerFields(OutputBuffer& out, char delimiter, const Report& report);

}  // namespace whereabouts::command
