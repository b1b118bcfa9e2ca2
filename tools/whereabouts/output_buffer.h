// Collects output and writes it to standard output in large blocks, or
// into a text of the caller's.
#pragma once

#include <cstddef>
#include <string>

namespace whereabouts::command {

class OutputBuffer {
public:
    OutputBuffer() = default;
    // Flushes into *collect instead of standard output (null: standard
    // output).
    explicit OutputBuffer(std::string* collect) : Collect_(collect) {}
    void CollectInto(std::string* collect) { Collect_ = collect; }

    void Append(const char* bytes, std::size_t n);
    void Append(char c) {
        if (Used_ == Capacity) Flush();
        Buffer_[Used_++] = c;
    }
    // Appends a block of output, written as it is when it is large rather
    // than copied.
    void AppendBlock(const char* bytes, std::size_t n);
    // Writes what is held. After a failed write nothing more is written.
    void Flush();
    bool Failed() const { return Failed_; }

private:
    static constexpr std::size_t Capacity = 64 * 1024;
    char Buffer_[Capacity];
    std::size_t Used_ = 0;
    bool Failed_ = false;
    std::string* Collect_ = nullptr;
};

}  // namespace whereabouts::command
