// Splits standard input into lines, or into CSV/TSV records, with a fixed
// amount of memory, however long a line is.
#pragma once

#include <cstddef>

namespace whereabouts::command {

// Longest number that is looked up, in bytes of UTF-8. A longer line is
// reported cut to this length and not looked up.
constexpr std::size_t MaxNumberBytes = 1024;
// Longest record (a line of fields) whose field is looked up.
constexpr std::size_t MaxRecordBytes = 16 * 1024;

// Where a record's scan stands: a record ends at an LF outside quotes. A
// field that begins with a double quote is quoted up to the next lone
// quote (a doubled quote stands for one), and may hold delimiters, CR and
// LF.
struct RecordScan {
    bool FieldStart = true;
    bool Quoted = false;
    bool AfterQuote = false;  // the last byte closed a quoted part
};

// The LF that ends the record in [begin, end), or null when the record goes
// on after end; *scan then holds the state at end, for the next bytes.
const char* FindRecordEnd(const char* begin, const char* end, char delimiter, RecordScan* scan);

class LineReader {
public:
    // Lines are cut at maxLineBytes (MaxNumberBytes or MaxRecordBytes).
    // beforeRead, when given, runs each time the reader is about to wait for
    // more input, not before reads that return at once (the command writes
    // its output there, so that each answer goes out as soon as the input
    // pauses, while a file is still written in large blocks).
    LineReader(std::size_t maxLineBytes, void (*beforeRead)(void*), void* context);

    // Reads the n bytes at data from here on (which stay valid meanwhile),
    // as if they were all of standard input, from a fresh start.
    void ReadFrom(const char* data, std::size_t n) {
        Source_ = data;
        SourceLeft_ = n;
        Begin_ = End_ = 0;
        Ended_ = Failed_ = false;
        LineEnd_ = "\n";
    }

    // Replaces what runs before the reader waits for more input.
    void SetBeforeRead(void (*beforeRead)(void*), void* context) {
        BeforeRead_ = beforeRead;
        Context_ = context;
    }

    // Reads records instead of lines: an LF inside a quoted field (fields
    // split at delimiter) does not end the record.
    void ReadRecords(char delimiter) {
        Records_ = true;
        Delimiter_ = delimiter;
    }

    // The next line, without its LF and without one CR just before the LF or
    // the end of input. A last line without LF counts; an empty input has no
    // line. *overlong is true for a line of more than maxLineBytes bytes:
    // then only its first maxLineBytes bytes are given, and the rest of it
    // is read and dropped. The text stays valid until the next call.
    // False at the end of input or after a read error (see Failed).
    bool Next(const char** line, std::size_t* length, bool* overlong);

    // The end of the line Next gave last, as the input had it: "\n",
    // "\r\n", or "" for a last line without LF.
    const char* LineEnd() const { return LineEnd_; }

    bool Failed() const { return Failed_; }

private:
    // Moves the unread bytes to the front and reads more after them.
    // False at the end of input or on an error.
    bool Fill();
    // Drops input up to and including the LF that ends the line or record
    // (scan: the record's state where the dropping starts).
    void SkipRestOfLine(RecordScan scan);
    // The LF that ends the line or record that begins at start, within n
    // bytes; null when there is none.
    const char* FindEnd(const char* start, std::size_t n, RecordScan* scan) const;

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
    bool Records_ = false;
    char Delimiter_ = '\t';
    const char* LineEnd_ = "\n";
    void (*BeforeRead_)(void*);
    void* Context_;
    const char* Source_ = nullptr;  // read from memory (ReadFrom) when not null
    std::size_t SourceLeft_ = 0;
};

}  // namespace whereabouts::command
