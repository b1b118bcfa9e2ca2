#include "line_reader.h"

#include <cstring>

#include "standard_streams.h"

namespace whereabouts::command {

LineReader::LineReader(std::size_t maxLineBytes, void (*beforeRead)(void*), void* context)
    : MaxLine_(maxLineBytes < MaxRecordBytes ? maxLineBytes : MaxRecordBytes),
      BeforeRead_(beforeRead),
      Context_(context) {}

bool LineReader::Fill() {
    if (Ended_) return false;
    if (Begin_ > 0) {
        std::memmove(Buffer_, Buffer_ + Begin_, End_ - Begin_);
        End_ -= Begin_;
        Begin_ = 0;
    }
    if (End_ == Capacity) return true;
    if (BeforeRead_ != nullptr && !StandardInputReady()) BeforeRead_(Context_);
    long done = ReadStandardInput(Buffer_ + End_, Capacity - End_);
    if (done <= 0) {
        Ended_ = true;
        Failed_ = done < 0;
        return false;
    }
    End_ += static_cast<std::size_t>(done);
    return true;
}

void LineReader::SkipRestOfLine() {
    for (;;) {
        const char* start = Buffer_ + Begin_;
        const void* lf = std::memchr(start, '\n', End_ - Begin_);
        if (lf != nullptr) {
            Begin_ += static_cast<const char*>(lf) - start + 1;
            return;
        }
        Begin_ = End_;
        if (!Fill()) return;
    }
}

bool LineReader::Next(const char** line, std::size_t* length, bool* overlong) {
    // A line of up to MaxLine_ bytes, with a CR before its LF, is found
    // within this many bytes.
    const std::size_t Window = MaxLine_ + 2;
    for (;;) {
        const char* start = Buffer_ + Begin_;
        std::size_t available = End_ - Begin_;
        std::size_t look = available < Window ? available : Window;
        const void* lf = std::memchr(start, '\n', look);
        std::size_t n = 0;
        bool found = false;
        if (lf != nullptr) {
            n = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
            Begin_ += n + 1;
            found = true;
        } else if (available >= Window) {
            std::memcpy(Cut_, start, MaxLine_);
            Begin_ += Window;
            SkipRestOfLine();
            *line = Cut_;
            *length = MaxLine_;
            *overlong = true;
            return true;
        } else if (Ended_ || !Fill()) {
            // Fill may have moved the unread bytes to the front.
            start = Buffer_ + Begin_;
            available = End_ - Begin_;
            if (available == 0 || Failed_) return false;
            // The last line, without LF.
            n = available;
            Begin_ = End_;
            found = true;
        }
        if (found) {
            if (n > 0 && start[n - 1] == '\r') --n;
            *line = start;
            *overlong = n > MaxLine_;
            *length = *overlong ? MaxLine_ : n;
            return true;
        }
    }
}

}  // namespace whereabouts::command
