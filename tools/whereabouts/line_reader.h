// Splits standard input into lines with a fixed amount of memory, however
// long a line is.
#pragma once

#include <cstddef>

namespace whereabouts::command {

// Longest number that is looked up, in bytes of UTF-8. A longer line is
// reported cut to this length and not looked up.
constexpr std::size_t MaxNumberBytes = 1024;
// Longest record (a line of fields) whose field is looked up.
constexpr std::size_t MaxRecordBytes = 16 * 1024;

class LineReader {
public:
    // Lines are cut at maxLineBytes (MaxNumberBytes or MaxRecordBytes).
    // beforeRead, when given, runs each time the reader is about to wait for
    // more input, not before reads that return at once (the command writes
    // its output there, so that each answer goes out as soon as the input
    // pauses, while a file is still written in large blocks).
    LineReader(std::size_t maxLineBytes, void (*beforeRead)(void*), void* context);

    // The next line, without its LF and without one CR just before the LF or
    // the end of input. A last line without LF counts; an empty input has no
    // line. *overlong is true for a line of more than maxLineBytes bytes:
    // then only its first maxLineBytes bytes are given, and the rest of it
    // is read and dropped. The text stays valid until the next call.
    // False at the end of input or after a read error (see Failed).
    bool Next(const char** line, std::size_t* length, bool* overlong);

    bool Failed() const { return Failed_; }

private:
    // Moves the unread bytes to the front and reads more after them.
    // False at the end of input or on an error.
    bool Fill();
    // Drops input up to and including the next LF.
    void SkipRestOfLine();

    // Holds several lines at once; must hold a whole line of the longest
    // kind: MaxRecordBytes, a CR and the LF.
    static constexpr std::size_t Capacity = 64 * 1024;
    static_assert(Capacity >= MaxRecordBytes + 2 && MaxRecordBytes >= MaxNumberBytes);

    std::size_t MaxLine_;
    char Buffer_[Capacity];
    char Cut_[MaxRecordBytes];
    std::size_t Begin_ = 0;
    std::size_t End_ = 0;
    bool Ended_ = false;
    bool Failed_ = false;
    void (*BeforeRead_)(void*);
    void* Context_;
};

}  // namespace whereabouts::command
