// Collects output and writes it to standard output in large blocks, or
// into a block of the caller's that grows as it is filled.
#pragma once

#include <cstddef>
#include <memory>

namespace whereabouts::command {

// Output kept for later: its bytes stay allocated between uses, so that a
// block filled again and again allocates only while it grows.
class OutputBlock {
public:
    const char* Data() const { return Bytes_.get(); }
    std::size_t Size() const { return Size_; }
    void Clear() { Size_ = 0; }

private:
    friend class OutputBuffer;
    std::unique_ptr<char[]> Bytes_;
    std::size_t Size_ = 0;
    std::size_t Capacity_ = 0;
};

class OutputBuffer {
public:
    OutputBuffer() = default;
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;
    // From now on collects into *block, from its start, instead of writing
    // to standard output (null: standard output again). What was held
    // before must have been flushed.
    void CollectInto(OutputBlock* block);

    void Append(const char* bytes, std::size_t n);
    void Append(char c) {
        if (Used_ == Room_) MakeRoom();
        Data_[Used_++] = c;
    }
    // Appends a block of output, written as it is when it is large rather
    // than copied.
    void AppendBlock(const char* bytes, std::size_t n);
    // Writes what is held; when collecting, gives the block its size.
    // After a failed write nothing more is written.
    void Flush();
    bool Failed() const { return Failed_; }

private:
    static constexpr std::size_t Capacity = 64 * 1024;
    // Writes what is held, or when collecting makes the block larger.
    void MakeRoom();

    char Buffer_[Capacity];
    // Where output goes now: Buffer_, or the bytes of Block_ written in
    // place, so that collected output is copied only when its block grows.
    char* Data_ = Buffer_;
    std::size_t Room_ = Capacity;
    std::size_t Used_ = 0;
    bool Failed_ = false;
    OutputBlock* Block_ = nullptr;
};

}  // namespace whereabouts::command
