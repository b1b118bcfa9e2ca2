// Building the answer index (query/answer_index.h) into a new region, after
// its tables, by the process that loaded them.
#pragma once

#include <cstdint>

namespace whereabouts {

// The most bytes the index of the planned data set can take (the plan of
// the query object being opened): what the region keeps for it after the tables. Worked out
// from the planned sizes alone, so that every process of the same data set
// plans the same section.
std::uint64_t AnswerIndexRoom();

// Builds the index from the tables the query object being opened points at
// (a load has just placed them) into index, which is zero-filled, 8-aligned and room
// bytes long. Every answer is found by the searches of table_searches.h and
// composed as ResolveNumber and ComposeAnswer compose it. Returns the bytes
// the index took, 0 when it could not be built (no memory for its working
// tables, or more than room, which a sound plan never gives).
std::uint32_t BuildAnswerIndex(unsigned char* index, std::uint64_t room);

}  // namespace whereabouts
