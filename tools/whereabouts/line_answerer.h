// The output line of one input line or argument: the number as given (or
// the record it came from) and its answer, as the options ask for it.
#pragma once

#include <cstddef>

#include "answer_memo.h"
#include "command_options.h"
#include "line_reader.h"
#include "output_buffer.h"
#include "report_line.h"
#include "whereabouts_details.h"

namespace whereabouts::command {

class LineAnswerer {
public:
    // Lines go to out.
    LineAnswerer(const Options& options, OutputBuffer& out);

    // Handles one line or argument: looks up the number it is (or, for a
    // record, the number of its field) and writes its line. overlong: the
    // text was cut short and is not looked up. lineEnd: how a record ends in
    // the output ("\n" or "\r\n"; a last record without one ends as the one
    // before it, which the caller tells); other lines end with LF. header:
    // the record names the columns.
    void Report(const char* bytes, std::size_t n, bool overlong, const char* lineEnd = "\n",
                bool header = false);

    bool AllAnswered() const { return AllAnswered_; }

private:
    void ReportHeader(const char* bytes, std::size_t n, bool cut);
    void ReportRecord(const char* bytes, std::size_t n, bool cut);
    void AppendLineEnd();
    // Writes the answer text of the number (its bytes as UTF-8 and, decoded,
    // in Number_) and the line end; looks it up only when lookUp is true.
    void WriteAnswer(bool lookUp, const char* number, std::size_t n);

    Options Options_;
    Layout Layout_;
    bool WithDetails_;
    unsigned Flags_;  // for the library: the language and parts asked for
    bool AllAnswered_ = true;
    const char* LineEnd_ = "\n";
    OutputBuffer& Out_;
    char16_t Number_[MaxNumberBytes + 1];
    char16_t Clean_[MaxNumberBytes + 3];
    char Shown_[3 * MaxNumberBytes + 3];
    char16_t Answer_[WHEREABOUTS_ANSWER_UNITS];
    char AnswerText_[WHEREABOUTS_DETAILS_ANSWER_BYTES];
    char Field_[MaxRecordBytes];
    WhereaboutsDetails Details_;
    LineText Text_;
    AnswerMemo Memo_;
};

}  // namespace whereabouts::command
