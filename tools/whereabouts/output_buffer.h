// Collects output and writes it to standard output in large blocks.
#pragma once

#include <cstddef>

namespace whereabouts::command {

class OutputBuffer {
public:
    void Append(const char* bytes, std::size_t n);
    void Append(char c) {
        if (Used_ == Capacity) Flush();
        Buffer_[Used_++] = c;
    }
    // Writes what is held. After a failed write nothing more is written.
    void Flush();
    bool Failed() const { return Failed_; }

private:
    static constexpr std::size_t Capacity = 64 * 1024;
    char Buffer_[Capacity];
    std::size_t Used_ = 0;
    bool Failed_ = false;
};

}  // namespace whereabouts::command
