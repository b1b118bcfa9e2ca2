/*
 * Reads and writes descriptors 0 and 1 directly, with one set of functions for Windows and one for
 * POSIX systems. Writes repeat until all bytes are out, while a read may return fewer than asked
 * for. Nothing passes through stdio, so text held there must be flushed before these functions
 * write.
 */
#include "standard_streams.h"

#include <cerrno>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace whereabouts::command {

#if defined(_WIN32)

void UseBinaryStreams() {
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
}

long ReadStandardInput(char* buffer, std::size_t room) {
    // _read returns an int, so one call asks for at most 1 GiB, which fits.
    unsigned chunk = room > 0x40000000 ? 0x40000000u : static_cast<unsigned>(room);
    return _read(0, buffer, chunk);
}

bool WriteStandardOutput(const char* bytes, std::size_t n) {
    while (n > 0) {
        unsigned chunk = n > 0x40000000 ? 0x40000000u : static_cast<unsigned>(n);
        int done = _write(1, bytes, chunk);
        if (done <= 0) return false;
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

bool StandardInputIsTerminal() { return _isatty(0) != 0; }

// Without a cheap test for every kind of handle, a read is taken as one
// that may wait: the output is written before each read.
bool StandardInputReady() { return false; }

#else

void UseBinaryStreams() {}

long ReadStandardInput(char* buffer, std::size_t room) {
    for (;;) {
        ssize_t done = read(0, buffer, room);
        if (done >= 0) return static_cast<long>(done);
        // EINTR means a signal came before any data, so the read is tried again.
        if (errno != EINTR) return -1;
    }
}

bool WriteStandardOutput(const char* bytes, std::size_t n) {
    while (n > 0) {
        ssize_t done = write(1, bytes, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

bool StandardInputIsTerminal() { return isatty(0) != 0; }

bool StandardInputReady() {
    pollfd input{0, POLLIN, 0};
    for (;;) {
        // The timeout of 0 makes poll answer at once instead of waiting.
        int ready = poll(&input, 1, 0);
        if (ready >= 0) return ready > 0;
        if (errno != EINTR) return true;  // let the read report the error
    }
}

#endif

}  // namespace whereabouts::command
