#include "line_reader.h"

#include <cstring>

#include "platform/program_streams.h"

namespace whereabouts::command {

const char* FindRecordEnd(const char* begin, const char* end, char delimiter, RecordScan* scan) {
    for (const char* p = begin; p < end; ++p) {
        const char c = *p;
        if (scan->Quoted) {
            if (c == '"') {
                // This is either the closing quote or the first of a doubled one; the next byte
                // decides. In "a""b" the third quote finds AfterQuote set and puts the scan back
                // inside the field.
                scan->Quoted = false;
                scan->AfterQuote = true;
            }
            continue;
        }
        // A quote just after the closing one: the two stand for one quote
        // of the field, which goes on quoted.
        if (c == '"' && scan->AfterQuote) {
            scan->Quoted = true;
            scan->AfterQuote = false;
            continue;
        }
        scan->AfterQuote = false;
        if (c == '\n') return p;
        if (c == '"' && scan->FieldStart) {
            scan->Quoted = true;
            scan->FieldStart = false;
            continue;
        }
        // A quote opens a quoted part at the start of a field. In 5"x it is an ordinary byte, and
        // the next LF still ends the record.
        scan->FieldStart = c == delimiter;
    }
    return nullptr;
}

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
    long done = 0;
    if (Source_ != nullptr) {
        const std::size_t take = SourceLeft_ < Capacity - End_ ? SourceLeft_ : Capacity - End_;
        std::memcpy(Buffer_ + End_, Source_, take);
        Source_ += take;
        SourceLeft_ -= take;
        done = static_cast<long>(take);
    } else {
        if (BeforeRead_ != nullptr && !platform::StandardInputReady()) BeforeRead_(Context_);
        done = platform::ReadStandardInput(Buffer_ + End_, Capacity - End_);
    }
    if (done <= 0) {
        Ended_ = true;
        Failed_ = done < 0;
        return false;
    }
    End_ += static_cast<std::size_t>(done);
    return true;
}

const char* LineReader::FindEnd(const char* start, std::size_t n, RecordScan* scan) const {
    if (!Records_) return static_cast<const char*>(std::memchr(start, '\n', n));
    return FindRecordEnd(start, start + n, Delimiter_, scan);
}

void LineReader::SkipRestOfLine(RecordScan scan) {
    for (;;) {
        const char* start = Buffer_ + Begin_;
        const char* lf = FindEnd(start, End_ - Begin_, &scan);
        if (lf != nullptr) {
            Begin_ += static_cast<std::size_t>(lf - start) + 1;
            LineEnd_ = lf > start && lf[-1] == '\r' ? "\r\n" : "\n";
            return;
        }
        Begin_ = End_;
        if (!Fill()) {
            LineEnd_ = "";
            return;
        }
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
        RecordScan scan;
        const char* lf = FindEnd(start, look, &scan);
        std::size_t n = 0;
        bool found = false;
        if (lf != nullptr) {
            n = static_cast<std::size_t>(lf - start);
            Begin_ += n + 1;
            LineEnd_ = "\n";
            found = true;
        } else if (available >= Window) {
            // Copied before the rest is dropped, because Fill moves and overwrites Buffer_ on the
            // way.
            std::memcpy(Cut_, start, MaxLine_);
            Begin_ += Window;
            // The CR and LF may be the window's last bytes: the scan stands
            // at the window's end either way.
            SkipRestOfLine(scan);
            *line = Cut_;
            *length = MaxLine_;
            *overlong = true;
            return true;
        } else if (Ended_ || !Fill()) {
            // Fill may have moved the unread bytes to the front.
            start = Buffer_ + Begin_;
            available = End_ - Begin_;
            // After a read error the unfinished line is discarded rather than passed on as a whole
            // one.
            if (available == 0 || Failed_) return false;
            // The last line, without LF.
            n = available;
            Begin_ = End_;
            LineEnd_ = "";
            found = true;
        }
        if (found) {
            // With MaxLine_ 1024, a line of 1024 bytes with CR and LF has its LF at index 1025: n
            // goes from 1025 to 1024 and the line is not overlong. With 1025 other bytes before
            // the LF it is.
            if (n > 0 && start[n - 1] == '\r') {
                --n;
                if (*LineEnd_ != 0) LineEnd_ = "\r\n";
            }
            *line = start;
            *overlong = n > MaxLine_;
            *length = *overlong ? MaxLine_ : n;
            return true;
        }
    }
}

}  // namespace whereabouts::command
