// The writing half of the platform layer (folder_writer.h): a program's
// arguments and its raw, unbuffered standard streams, in binary mode.
#pragma once

#include <cstddef>

namespace whereabouts::platform {

// Replaces argc and argv by the program's arguments as UTF-8 where the
// platform hands them over in another encoding (Windows: from the UTF-16
// command line). Leaves them as they are elsewhere, or when that fails.
void UseUtf8Arguments(int* argc, char*** argv);

// The standard streams, for UseBinaryStreams.
enum StandardStream : unsigned { StandardInput = 1, StandardOutput = 2, StandardError = 4 };

// Switches the standard streams named in streams (StandardStream values
// or'd together) to binary mode where the platform has a text mode.
void UseBinaryStreams(unsigned streams);

// Reads at most room bytes from standard input, as many as are there now.
// Returns the bytes read, 0 at the end of input, or -1 on an error.
long ReadStandardInput(char* buffer, std::size_t room);

// Writes all n bytes to standard output. False when a write failed.
bool WriteStandardOutput(const char* bytes, std::size_t n);

bool StandardInputIsTerminal();

// True when a read of standard input would return at once (input is there,
// or its end or an error); false when it would wait for more input.
bool StandardInputReady();

}  // namespace whereabouts::platform
