/*
 * Gathers appended bytes in a fixed buffer bound for standard output, or in a caller's block that
 * doubles when full. Append fills whatever Data_, Room_ and Used_ describe and turns to MakeRoom
 * at the limit. A failed write sets Failed_ for good, and later output is dropped.
 */
#include "output_buffer.h"

#include <cstring>

#include "platform/program_streams.h"

namespace whereabouts::command {

void OutputBuffer::CollectInto(OutputBlock* block) {
    Block_ = block;
    Used_ = 0;
    if (block == nullptr) {
        Data_ = Buffer_;
        Room_ = Capacity;
        return;
    }
    if (block->Capacity_ == 0) {
        block->Bytes_ = std::make_unique_for_overwrite<char[]>(Capacity);
        block->Capacity_ = Capacity;
    }
    block->Size_ = 0;
    Data_ = block->Bytes_.get();
    Room_ = block->Capacity_;
}

void OutputBuffer::Append(const char* bytes, std::size_t n) {
    while (n > 0) {
        // Gives at least one free byte in either mode, so the loop moves on: 100000 bytes into an
        // empty buffer go as 65536 and 34464.
        if (Used_ == Room_) MakeRoom();
        std::size_t room = Room_ - Used_;
        std::size_t chunk = n < room ? n : room;
        std::memcpy(Data_ + Used_, bytes, chunk);
        Used_ += chunk;
        bytes += chunk;
        n -= chunk;
    }
}

void OutputBuffer::AppendBlock(const char* bytes, std::size_t n) {
    if (Block_ != nullptr || n < Capacity / 2) {
        Append(bytes, n);
        return;
    }
    // What is held must go out first to keep the order.
    Flush();
    if (!Failed_ && n > 0 && !platform::WriteStandardOutput(bytes, n)) Failed_ = true;
}

void OutputBuffer::MakeRoom() {
    if (Block_ == nullptr) {
        Flush();
        return;
    }
    const std::size_t capacity = 2 * Block_->Capacity_;
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
    // Copied before the assignment below frees the old bytes.
    std::memcpy(bytes.get(), Data_, Used_);
    Block_->Bytes_ = std::move(bytes);
    Block_->Capacity_ = capacity;
    Data_ = Block_->Bytes_.get();
    Room_ = capacity;
}

void OutputBuffer::Flush() {
    if (Block_ != nullptr) {
        Block_->Size_ = Used_;
        return;
    }
    if (!Failed_ && Used_ > 0 && !platform::WriteStandardOutput(Buffer_, Used_)) Failed_ = true;
    Used_ = 0;
}

}  // namespace whereabouts::command
