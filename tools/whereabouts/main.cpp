// whereabouts: looks telephone numbers up with the Whereabouts library and
// prints one line per number.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "answer_memo.h"
#include "data_set_version.h"
#include "data_status.h"
#include "line_reader.h"
#include "output_buffer.h"
#include "record_fields.h"
#include "report_line.h"
#include "standard_streams.h"
#include "utf_text.h"
#include "whereabouts.h"
#include "whereabouts_details.h"

#ifndef WHEREABOUTS_VERSION
// Stands in when the build defines no version, so that --version still has something to print.
#define WHEREABOUTS_VERSION "unknown"
#endif

namespace whereabouts::command {
namespace {

// The char16_t buffers below are passed to the library as WhereaboutsUnit arrays, so the element
// counts given with them hold for both types.
static_assert(sizeof(WhereaboutsUnit) == sizeof(char16_t));

constexpr int ExitAllAnswered = 0;
constexpr int ExitSomeUnanswered = 1;
constexpr int ExitUsage = 2;
constexpr int ExitInputOutput = 3;

// The limits of 1024 and 16384 bytes in this text are MaxNumberBytes and MaxRecordBytes, and the
// exit statuses are the constants above; a change to either has to be made here too.
const char Usage[] =
    "Usage: whereabouts [OPTION...] [--] [NUMBER...]\n"
    "\n"
    "Tells where each telephone NUMBER belongs, one output line per number:\n"
    "the number, a TAB and the answer (empty when there is none). With no\n"
    "NUMBER, reads numbers from standard input, one per line.\n"
    "\n"
    "Numbers are cleaned up before they are looked up: a tel: URI gives its\n"
    "number, blanks, hyphens, dots and brackets are removed, fullwidth digits\n"
    "and plus made ASCII, an extension (ext. 123, #123, x123) dropped, and a\n"
    "landline written after +86, 0086 or 86 given its trunk 0. The number is\n"
    "printed as given (a TAB in it as a space).\n"
    "\n"
    "  --raw          look each number up exactly as given\n"
    "  --details      add TAB-separated columns after the answer: kind,\n"
    "                 province, cities, countries, carrier, card type\n"
    "  --json         print one JSON object per line: number, result (0 is\n"
    "                 answered, 2 is no answer), answer, kind and as the kind\n"
    "                 has them province, cities, countries, carrier, card_type\n"
    "  --field N      each input record is a line of fields, or more than one\n"
    "                 line where a quoted field holds line breaks: look up\n"
    "                 its N-th field (1 for the first) and print the record\n"
    "                 with the answer (and with --details the detail\n"
    "                 columns) appended, and its line end as given (CRLF\n"
    "                 stays CRLF)\n"
    "  --delimiter C  the field delimiter: one character, or \"tab\" (the\n"
    "                 default); with any delimiter a field may be quoted\n"
    "                 with double quotes as in CSV\n"
    "  --header       with --field: the first record names the columns; it\n"
    "                 is printed with the names of the appended ones (answer,\n"
    "                 and with --details kind, province, cities, countries,\n"
    "                 carrier, card_type)\n"
    "  --data-status  tell what data the library reads and whether it can\n"
    "                 answer (exit status 0 when it can, 1 otherwise)\n"
    "  --host-folder DIR\n"
    "                 with --data-status: tell it for a host whose executable\n"
    "                 lies in DIR, rather than beside this command\n"
    "  --help, -h     print this help and exit\n"
    "  --version      print the version of the command and of its data set\n"
    "  --             end of options: later arguments are numbers, even with \"-\"\n"
    "\n"
    "A number that is not valid UTF-8 (or holds a NUL byte) is not looked up:\n"
    "it gets no answer and is printed with U+FFFD for each bad part. A number\n"
    "of more than 1024 bytes (a record of more than 16384 bytes) is not\n"
    "looked up either: it gets no answer and is printed as its first bytes\n"
    "followed by \"...\". A CR before the LF of an input line is dropped\n"
    "(with --field it is kept).\n"
    "\n"
    "Exit status:\n"
    "  0  every number was answered (with --field: the number of every\n"
    "     record; a header record does not count)\n"
    "  1  some number was not answered (a record without the field too)\n"
    "  2  usage error (an unknown option or a bad option value)\n"
    "  3  standard input could not be read or standard output not written\n";

// Filled by ParseOptions, then copied into Command, so later changes to the original have no
// effect on the answers.
struct Options {
    bool Json = false;
    bool Raw = false;
    bool Details = false;
    bool Header = false;  // with Field: the first record names the columns
    int Field = 0;  // 0: a line is a number; else the field of a record
    char Delimiter = '\t';
    int FirstNumber = 0;  // first argument that is a number
    int NumberCount = 0;
};

// Widens printable ASCII bytes into units; false at the first other byte
// (a control character such as NUL or TAB, or a byte of UTF-8).
bool WidenAscii(const char* bytes, std::size_t n, char16_t* out) {
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        // The units written so far stay in out. Report then decodes the whole text again from its
        // first byte, which overwrites them.
        if (b < 0x20 || b >= 0x80) return false;
        out[i] = b;
    }
    return true;
}

// Turns one input at a time into one output line. Report puts the decoded number into Number_ and
// the shown part into Out_, then WriteAnswer adds the answer from the memo or the library. The
// buffers are members reused by each call, so nothing in them outlasts the next Report, and a
// single object serves the whole run so that the memo and AllAnswered_ build up across lines.
class Command {
public:
    // Field comes before Json and Json before Details. WithDetails_ is kept apart from the layout
    // because a record may carry details too: --field 2 --details gives Layout::Record with
    // WithDetails_ true.
    explicit Command(const Options& options)
        : Options_(options),
          Layout_(options.Field > 0 ? Layout::Record
                  : options.Json    ? Layout::Json
                  : options.Details ? Layout::Details
                                    : Layout::Plain),
          WithDetails_(options.Details || options.Json) {}

    // Handles one line or argument: looks up the number it is (or, for a
    // record, the number of its field) and prints its line. overlong: the
    // text was cut short and is not looked up.
    // lineEnd: how the record ended in the input ("" when it did not), kept
    // for records; other lines end with LF.
    void Report(const char* bytes, std::size_t n, bool overlong, const char* lineEnd = "\n") {
        if (Layout_ == Layout::Record) {
            // A record without a line end (the last of the input) ends as
            // the one before it.
            if (*lineEnd != 0) LineEnd_ = lineEnd;
            // Cleared before the header is written, so that just the first record is treated as
            // one. The header is not looked up and leaves AllAnswered_ as it is.
            if (HeaderPending_) {
                HeaderPending_ = false;
                ReportHeader(bytes, n, overlong);
            } else {
                ReportRecord(bytes, n, overlong);
            }
            return;
        }
        const auto* raw = reinterpret_cast<const unsigned char*>(bytes);
        // A cut at a fixed byte count can split a character: 1024 bytes of three-byte characters
        // hold 341 whole ones and one stray byte.
        if (overlong) n = WholeCharacterPrefix(raw, n);
        // Plain ASCII gives one unit per byte and is valid UTF-8, so the usual number skips the
        // decoder. A TAB makes this false, which is why the search for TABs below is limited to
        // text that is not plain.
        const bool plain = WidenAscii(bytes, n, Number_);
        bool valid = plain;
        std::size_t units = n;
        if (!plain) units = DecodeUtf8(raw, n, Number_, &valid);
        // The library calls in WriteAnswer take these units without a length, so they need the
        // closing zero. Number_ has one unit more than MaxNumberBytes for it.
        Number_[units] = 0;

        // A valid number is printed as given; anything else as decoded.
        const char* shown = bytes;
        std::size_t shownBytes = n;
        // A TAB in a column of TABs is shown as a space, so that the columns
        // stay where they are.
        if (!plain && Layout_ != Layout::Json && std::memchr(bytes, '\t', n) != nullptr) {
            for (std::size_t i = 0; i < n; ++i) Shown_[i] = bytes[i] == '\t' ? ' ' : bytes[i];
            shown = Shown_;
        }
        if (!valid || overlong) {
            shownBytes = EncodeUtf8(Number_, Shown_);
            if (overlong) {
                std::memcpy(Shown_ + shownBytes, "...", 3);
                shownBytes += 3;
            }
            shown = Shown_;
        }
        WriteNumber(Out_, Layout_, shown, shownBytes);
        // An overlong number is not looked up because its first bytes alone could match a place
        // that belongs to another number.
        WriteAnswer(valid && !overlong);
    }

    OutputBuffer& Out() { return Out_; }
    bool AllAnswered() const { return AllAnswered_; }

private:
    // The header record: copied, with the names of the appended columns.
    void ReportHeader(const char* bytes, std::size_t n, bool cut) {
        // These names have to stand in the order in which the detail columns are rendered, or the
        // headings no longer fit the values.
        static const char* const Names[] = {"answer", "kind", "province", "cities", "countries", "carrier",
                                            "card_type"};
        if (cut) n = WholeCharacterPrefix(reinterpret_cast<const unsigned char*>(bytes), n);
        Out_.Append(bytes, n);
        if (cut) Out_.Append("...", 3);
        // 7 is the length of Names and has to grow with it. Without --details the answer is the
        // one column added: name,phone becomes name,phone,answer when the delimiter is a comma.
        const int columns = Options_.Details ? 7 : 1;
        for (int i = 0; i < columns; ++i) {
            Out_.Append(Options_.Delimiter);
            for (const char* c = Names[i]; *c != 0; ++c) Out_.Append(*c);
        }
        AppendLineEnd();
    }

    // LineEnd_ starts as LF and Report replaces it with each non-empty end, so even a lone record
    // without a line end gets one.
    void AppendLineEnd() {
        for (const char* c = LineEnd_; *c != 0; ++c) Out_.Append(*c);
    }

    // A record: the line is printed as given (one cut short with "..."),
    // then the answer fields of the number in its field.
    void ReportRecord(const char* bytes, std::size_t n, bool cut) {
        if (cut) n = WholeCharacterPrefix(reinterpret_cast<const unsigned char*>(bytes), n);
        std::size_t fieldBytes = CopyField(bytes, n, Options_.Field, Options_.Delimiter, Field_);
        bool valid = false;
        std::size_t units = 0;
        // A field can be as long as its record, but Number_ holds MaxNumberBytes units. A longer
        // field is not decoded: valid stays false and the record gets no answer.
        if (fieldBytes <= MaxNumberBytes) {
            units = DecodeUtf8(reinterpret_cast<const unsigned char*>(Field_), fieldBytes, Number_, &valid);
        }
        Number_[units] = 0;
        // The record goes out byte for byte, including parts that are not valid UTF-8, unlike a
        // bare number, which Report encodes again in that case.
        Out_.Append(bytes, n);
        if (cut) Out_.Append("...", 3);
        WriteAnswer(valid && !cut);
    }

    // Writes the answer text of the units in Number_ and the LF; looks them
    // up only when lookUp is true.
    void WriteAnswer(bool lookUp) {
        if (!lookUp) {
            AllAnswered_ = false;
            AnswerParts parts{WHEREABOUTS_NO_ANSWER, AnswerText_, 0, nullptr};
            if (WithDetails_) {
                // Details_ may still hold the previous number's values, which would otherwise
                // appear in this line's columns.
                Details_ = WhereaboutsDetails{};
                Details_.result = WHEREABOUTS_NO_ANSWER;
                parts.Details = &Details_;
            }
            RenderAnswer(Text_, Layout_, Options_.Delimiter, parts);
            Out_.Append(Text_.Data(), Text_.Size());
            AppendLineEnd();
            return;
        }
        const char16_t* number = Number_;
        // Cleaning happens here once, before the memo is asked, so that two spellings that clean
        // up to the same number share a slot. The library calls below pass WHEREABOUTS_DETAILS_RAW
        // for that reason: the text has been cleaned already, or --raw asked for it as given.
        if (!Options_.Raw) {
            WhereaboutsCleanNumber16(reinterpret_cast<const WhereaboutsUnit*>(Number_),
                                     reinterpret_cast<WhereaboutsUnit*>(Clean_), std::size(Clean_), nullptr);
            number = Clean_;
        }

        // Answers come from the library; the memo keeps the text of each one
        // for the block, area code or calling-code key it belongs to.
        const std::uint32_t slot = AnswerMemo::SlotOf(number);
        const char* kept = nullptr;
        std::size_t keptBytes = 0;
        bool answered = false;
        // On a hit Find fills in the text, its size and whether it was an answer, and the library
        // is not called.
        if (slot == AnswerMemo::NoSlot || !Memo_.Find(slot, &kept, &keptBytes, &answered)) {
            const auto* text = reinterpret_cast<const WhereaboutsUnit*>(number);
            AnswerParts parts{WHEREABOUTS_NO_ANSWER, AnswerText_, 0, nullptr};
            if (WithDetails_) {
                // The details hold the answer too.
                answered = WhereaboutsGetDetails16(text, WHEREABOUTS_DETAILS_RAW, &Details_) ==
                           WHEREABOUTS_ANSWERED;
                parts.Answer = Details_.answer;
                parts.AnswerBytes = std::strlen(Details_.answer);
                parts.Details = &Details_;
            } else {
                answered = WhereaboutsGetAnswer16(text, WHEREABOUTS_DETAILS_RAW,
                                                  reinterpret_cast<WhereaboutsUnit*>(Answer_)) ==
                           WHEREABOUTS_ANSWERED;
                parts.AnswerBytes = answered ? EncodeUtf8(Answer_, AnswerText_) : 0;
            }
            parts.Result = answered ? WHEREABOUTS_ANSWERED : WHEREABOUTS_NO_ANSWER;
            // The rendered text is made without a line end, since that can differ from record to
            // record while the kept text is shared.
            RenderAnswer(Text_, Layout_, Options_.Delimiter, parts);
            kept = Text_.Data();
            keptBytes = Text_.Size();
            if (slot != AnswerMemo::NoSlot) Memo_.Keep(slot, answered, kept, keptBytes);
        }
        // Applies to memo hits as well: a kept text without an answer carries its flag, so that a
        // repeated number still counts as unanswered.
        if (!answered) AllAnswered_ = false;
        Out_.Append(kept, keptBytes);
        AppendLineEnd();
    }

    Options Options_;
    Layout Layout_;
    bool WithDetails_;
    bool AllAnswered_ = true;
    // Reads Options_, which therefore has to stay declared before it: members are initialized in
    // the order of their declaration.
    bool HeaderPending_ = Options_.Header;
    const char* LineEnd_ = "\n";  // records keep theirs; other lines end with LF
    char16_t Number_[MaxNumberBytes + 1];
    char16_t Clean_[MaxNumberBytes + 3];
    char16_t Answer_[WHEREABOUTS_ANSWER_UNITS];
    // A unit takes at most three bytes of UTF-8, so this holds 3072 bytes for 1024 units and three
    // more for the "..." after a cut number.
    char Shown_[3 * MaxNumberBytes + 3];
    char AnswerText_[3 * WHEREABOUTS_ANSWER_UNITS];
    char Field_[MaxRecordBytes];
    WhereaboutsDetails Details_;
    LineText Text_;
    AnswerMemo Memo_;
    OutputBuffer Out_;
};

// LineReader takes a plain function and a context pointer; the context given in Run is the Command
// whose output is flushed.
void FlushOutput(void* command) { static_cast<Command*>(command)->Out().Flush(); }

// Lies outside the exit statuses 0 to 3, so Run can tell "carry on" from a finished command.
constexpr int GoOn = -1;

// The argument is printed in quotes after the message, so a message has to read on into it:
// "--header needs" with "--field" gives: whereabouts: --header needs '--field'.
int UsageError(const char* message, const char* arg) {
    std::fprintf(stderr, "whereabouts: %s '%s'\nTry 'whereabouts --help'.\n", message, arg);
    return ExitUsage;
}

// The value of an option given as "--name VALUE" or "--name=VALUE": null
// when arg is not that option. *i moves past a separate value.
const char* OptionValue(const char* name, int argc, char** argv, int* i, bool* missing) {
    const char* arg = argv[*i];
    std::size_t length = std::strlen(name);
    if (std::strncmp(arg, name, length) != 0) return nullptr;
    // With the name --field, the argument --field=3 gives "3" and --field= gives an empty text,
    // which is not null and so still counts as this option. --fields fails the next test and ends
    // up as an unknown option.
    if (arg[length] == '=') return arg + length + 1;
    if (arg[length] != 0) return nullptr;
    if (*i + 1 >= argc) {
        *missing = true;
        // Not null, so that the caller enters the branch of this option, where it has to test
        // missing before it uses the value.
        return arg;
    }
    // The next argument is taken whatever it looks like, so --delimiter - sets a hyphen. Moving *i
    // keeps the loop in ParseOptions from reading it again as an option or a number.
    return argv[++*i];
}

int PrintVersion() {
    std::printf("whereabouts %s\n", WHEREABOUTS_VERSION);
    char text[256];
    WhereaboutsDescribeDataSet(text, sizeof text, nullptr);
    std::printf("data set: %s\n", text);
    PrintProvenance(stdout);
    // Output to stdout is buffered, so a write error may first show at the flush; it then decides
    // the exit status.
    return std::fflush(stdout) == 0 ? ExitAllAnswered : ExitInputOutput;
}

// GoOn, or the exit status when the command ends here (after --help,
// --version or a usage error).
int ParseOptions(int argc, char** argv, Options* options) {
    // Options may stand anywhere before "--"; the numbers keep their order.
    int numbers = 0;
    bool endOfOptions = false;
    bool version = false;
    bool dataStatus = false;
    const char* hostFolder = nullptr;
    // Numbers are moved down within argv. The place written to is never past i, so no unread
    // argument is lost: for A --raw B, A stays at 1 and B moves from 3 to 2.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A lone hyphen counts as an option too and is refused as unknown. After "--" this test is
        // off, and a second "--" is taken as a number.
        if (!endOfOptions && arg[0] == '-') {
            bool missing = false;
            const char* value = nullptr;
            if (std::strcmp(arg, "--") == 0) {
                endOfOptions = true;
            } else if (std::strcmp(arg, "--json") == 0) {
                options->Json = true;
            } else if (std::strcmp(arg, "--raw") == 0) {
                options->Raw = true;
            } else if (std::strcmp(arg, "--details") == 0) {
                options->Details = true;
            } else if (std::strcmp(arg, "--header") == 0) {
                options->Header = true;
            } else if ((value = OptionValue("--field", argc, argv, &i, &missing)) != nullptr) {
                if (missing) return UsageError("missing value for", arg);
                char* end = nullptr;
                long field = std::strtol(value, &end, 10);
                // Refuses an empty value, trailing text as in 3x, and 0, which in Options means
                // that there is no field. A value too large for long comes back from strtol as its
                // limit and fails the range test.
                if (end == value || *end != 0 || field < 1 || field > 1000000)
                    return UsageError("--field needs a field number from 1, not", value);
                options->Field = static_cast<int>(field);
            } else if ((value = OptionValue("--delimiter", argc, argv, &i, &missing)) != nullptr) {
                if (missing) return UsageError("missing value for", arg);
                // Also accepts a backslash followed by the letter t, as it arrives when the shell
                // does not turn it into a TAB.
                if (std::strcmp(value, "tab") == 0 || std::strcmp(value, "\\t") == 0) {
                    options->Delimiter = '\t';
                } else if (std::strlen(value) == 1 && value[0] != '"' && value[0] != '\n' &&
                           value[0] != '\r') {
                    // One character means one byte here, since the scan compares bytes; a
                    // character of several UTF-8 bytes is refused. Quote, CR and LF are excluded
                    // because they already have a meaning in a record.
                    options->Delimiter = value[0];
                } else {
                    return UsageError("--delimiter needs one character other than quote, CR and LF, not",
                                      value);
                }
            } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
                // Acts at once, so arguments after --help are not looked at, while an error before
                // it has already ended the command.
                std::fputs(Usage, stdout);
                return std::fflush(stdout) == 0 ? ExitAllAnswered : ExitInputOutput;
            } else if (std::strcmp(arg, "--data-status") == 0) {
                // Noted here and acted on after the loop, so that --host-folder may stand before
                // or after it and a bad option later on is still reported.
                dataStatus = true;
            } else if ((value = OptionValue("--host-folder", argc, argv, &i, &missing)) != nullptr) {
                if (missing) return UsageError("missing value for", arg);
                hostFolder = value;
            } else if (std::strcmp(arg, "--version") == 0) {
                version = true;
            } else {
                return UsageError("unknown option", arg);
            }
            continue;
        }
        // Gather the numbers at the front of argv, in order.
        argv[1 + numbers++] = argv[i];
    }
    // The checks of options against each other wait until all arguments have been read, because
    // options may come in any order.
    if (hostFolder != nullptr && !dataStatus) return UsageError("--host-folder needs", "--data-status");
    // Comes before --version when both are given. A failed flush replaces the status of the
    // report, since the reader may not have received it.
    if (dataStatus) {
        const int status = PrintDataStatus(stdout, hostFolder != nullptr ? hostFolder : "");
        return std::fflush(stdout) == 0 ? status : ExitInputOutput;
    }
    if (version) return PrintVersion();
    if (options->Json && options->Field > 0) return UsageError("--json cannot be used with", "--field");
    if (options->Header && options->Field == 0) return UsageError("--header needs", "--field");
    // The loop gathered the numbers from index 1 on, whatever options stood between them.
    options->FirstNumber = 1;
    options->NumberCount = numbers;
    return GoOn;
}

int Run(int argc, char** argv) {
    Options options;
    int status = ParseOptions(argc, argv, &options);
    if (status != GoOn) return status;

    // A warning on standard error and no more: the run goes on and the exit status comes from the
    // answers.
    WarnWhenNoDataSet(stderr);
    // Has to come before the first read or write of the loop below, so that CR and LF bytes pass
    // through unchanged where the platform would translate them in text mode.
    UseBinaryStreams();
    // Static because of its size: the record buffer alone takes 16 KB, and the reader below holds
    // more than 64 KB, which is much to ask of a stack.
    static Command command(options);
    bool inputFailed = false;
    if (options.NumberCount > 0) {
        // With --field an argument is treated as a whole record, so the larger limit applies to
        // it. A text of exactly the limit is still looked up.
        const std::size_t limit = options.Field > 0 ? MaxRecordBytes : MaxNumberBytes;
        for (int i = 0; i < options.NumberCount; ++i) {
            const char* arg = argv[options.FirstNumber + i];
            std::size_t n = std::strlen(arg);
            bool overlong = n > limit;
            command.Report(arg, overlong ? limit : n, overlong);
        }
    } else {
        // What has been answered goes out whenever the input pauses.
        static LineReader reader(options.Field > 0 ? MaxRecordBytes : MaxNumberBytes, FlushOutput,
                                 &command);
        // Has to be set before the first call of Next, and with the delimiter that ReportRecord
        // uses, so that both split fields in the same places.
        if (options.Field > 0) reader.ReadRecords(options.Delimiter);
        const char* line;
        std::size_t n;
        bool overlong;
        while (reader.Next(&line, &n, &overlong)) {
            command.Report(line, n, overlong, reader.LineEnd());
            // Once output has failed, further answers would be lost, so the rest of the input is
            // left unread.
            if (command.Out().Failed()) break;
        }
        inputFailed = reader.Failed();
    }
    // Sends what is still buffered. It has to come before the test of Failed, since this last
    // write can fail as well.
    command.Out().Flush();

    if (command.Out().Failed()) {
        std::fprintf(stderr, "whereabouts: cannot write standard output\n");
        return ExitInputOutput;
    }
    if (inputFailed) {
        std::fprintf(stderr, "whereabouts: cannot read standard input\n");
        return ExitInputOutput;
    }
    // Input without a single line leaves AllAnswered_ true, so the exit status is then 0.
    return command.AllAnswered() ? ExitAllAnswered : ExitSomeUnanswered;
}

}  // namespace
}  // namespace whereabouts::command

// The arguments are replaced before Run sees them, because ParseOptions rearranges argv in place
// and Command expects its text as UTF-8.
int main(int argc, char** argv) {
    whereabouts::command::UseUtf8Arguments(&argc, &argv);
    return whereabouts::command::Run(argc, argv);
}
