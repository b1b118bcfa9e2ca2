// Raw, unbuffered access to standard input and output, in binary mode.
#pragma once

#include <cstddef>

namespace whereabouts::command {

// Replaces argc and argv by the program's arguments as UTF-8 where the
// platform hands them over in another encoding (Windows: from the UTF-16
// command line). Leaves them as they are elsewhere, or when that fails.
void UseUtf8Arguments(int* argc, char*** argv);

// Switches standard input and output to binary mode where the platform has
// a text mode.
void UseBinaryStreams();

// Reads at most room bytes from standard input, as many as are there now.
// Returns the bytes read, 0 at the end of input, or -1 on an error.
long ReadStandardInput(char* buffer, std::size_t room);

// Writes all n bytes to standard output. False when a write failed.
bool WriteStandardOutput(const char* bytes, std::size_t n);

bool StandardInputIsTerminal();

}  // namespace whereabouts::command
