// The POSIX side of a program's arguments and standard streams
// (program_streams.h).
#include "platform/program_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace whereabouts::platform {

// Reads, writes and polls descriptors 0 and 1, repeating a call that a signal interrupts;
// arguments and stream modes are left as they are.
void UseUtf8Arguments(int*, char***) {}

void UseBinaryStreams(unsigned) {}

long ReadStandardInput(char* buffer, std::size_t room) {
    for (;;) {
        ssize_t done = read(0, buffer, room);
        if (done >= 0) return static_cast<long>(done);
        if (errno != EINTR) return -1;
    }
}

bool WriteStandardOutput(const char* bytes, std::size_t n) {
    while (n > 0) {
        ssize_t done = write(1, bytes, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        // After a short write, say 4 of 10 bytes, the next pass sends the remaining 6.
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

bool StandardInputIsTerminal() { return isatty(0) != 0; }

bool StandardInputReady() {
    pollfd input{0, POLLIN, 0};
    for (;;) {
        int ready = poll(&input, 1, 0);
        // The zero timeout makes poll return at once; hang-up and error count as ready too, since
        // poll reports them unasked.
        if (ready >= 0) return ready > 0;
        if (errno != EINTR) return true;  // let the read report the error
    }
}

}  // namespace whereabouts::platform
