#include "output_buffer.h"

#include <cstring>

#include "platform/program_streams.h"

namespace whereabouts::command {

void OutputBuffer::Append(const char* bytes, std::size_t n) {
    while (n > 0) {
        if (Used_ == Capacity) Flush();
        std::size_t room = Capacity - Used_;
        std::size_t chunk = n < room ? n : room;
        std::memcpy(Buffer_ + Used_, bytes, chunk);
        Used_ += chunk;
        bytes += chunk;
        n -= chunk;
    }
}

void OutputBuffer::AppendBlock(const char* bytes, std::size_t n) {
    if (Collect_ != nullptr || n < Capacity / 2) {
        Append(bytes, n);
        return;
    }
    Flush();
    if (!Failed_ && n > 0 && !platform::WriteStandardOutput(bytes, n)) Failed_ = true;
}

void OutputBuffer::Flush() {
    if (Collect_ != nullptr) {
        Collect_->append(Buffer_, Used_);
        Used_ = 0;
        return;
    }
    if (!Failed_ && Used_ > 0 && !platform::WriteStandardOutput(Buffer_, Used_)) Failed_ = true;
    Used_ = 0;
}

}  // namespace whereabouts::command
