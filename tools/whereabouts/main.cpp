// whereabouts: looks telephone numbers up with the Whereabouts library and
// prints one line per number.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "answer_lines.h"
#include "command_options.h"
#include "data_status.h"
#include "line_answerer.h"
#include "line_reader.h"
#include "output_buffer.h"
#include "platform/program_streams.h"
#include "whereabouts_details.h"

#ifndef WHEREABOUTS_VERSION
// A build may define this itself; the value has to be a quoted string literal, since PrintVersion
// passes it to printf for a %s.
#define WHEREABOUTS_VERSION "unknown"
#endif

namespace whereabouts::command {
namespace {

// Scripts rely on these four values, and the end of Usage spells them out by number, so a change
// here has to be made there too.
constexpr int ExitAllAnswered = 0;
constexpr int ExitSomeUnanswered = 1;
constexpr int ExitUsage = 2;
constexpr int ExitInputOutput = 3;

// One string joined from adjacent literals and printed with fputs, so a percent sign in it needs
// no doubling. The limits and exit statuses in it are typed by hand and do not follow the
// constants in the code.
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
    "  --lang LANG    the language of the answer and of the detail columns:\n"
    "                 zh (Chinese, the default) or en (English; a name the\n"
    "                 data set has no English name for stays in Chinese)\n"
    "  --details      add TAB-separated columns after the answer: kind,\n"
    "                 province, cities, countries, carrier, card type and\n"
    "                 complete (true or false for mobile and landline\n"
    "                 numbers: whether they have all their digits; else empty)\n"
    "  --json         print one JSON object per line: number, result (0 is\n"
    "                 answered, 2 is no answer), answer, kind and as the kind\n"
    "                 has them province, cities, countries, carrier,\n"
    "                 card_type and cost; then answer_en, province_en,\n"
    "                 cities_en, countries_en and carrier_en, in English; and\n"
    "                 time_zones. Kinds: mobile, landline, international, and\n"
    "                 for numbers without a place toll_free, shared_cost,\n"
    "                 premium_rate, short, emergency or none; and last\n"
    "                 complete (true, false or null)\n"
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
    "                 carrier, card_type, complete)\n"
    "  --jobs N       answer the lines of standard input on N threads at once\n"
    "                 (default: one per core); the output is the same, in the\n"
    "                 order of the input\n"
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
    "  3  no data set could be opened (nothing is looked up; standard error\n"
    "     names the folders tried), or standard input could not be read or\n"
    "     standard output not written\n";

// Lies outside the exit statuses 0 to 3, so that the one int ParseOptions returns can mean either
// "carry on" or "exit with this".
constexpr int GoOn = -1;

// The argument is printed in quotes straight after the message, so messages are worded to run into
// it: "--header needs" with "--field" reads: --header needs '--field'. Returning the status lets
// callers report and leave in one statement.
int UsageError(const char* message, const char* arg) {
    std::fprintf(stderr, "whereabouts: %s '%s'\nTry 'whereabouts --help'.\n", message, arg);
    return ExitUsage;
}

// The value of an option given as "--name VALUE" or "--name=VALUE": null
// when arg is not that option. *i moves past a separate value.
const char* OptionValue(const char* name, int argc, char** argv, int* i, bool* missing) {
    const char* arg = argv[*i];
    // The name is compared as a prefix and the character after it decides. For "--field", the
    // argument "--field=3" gives "3", "--field" alone takes the next argument, and "--fields" is
    // not a match. "--field=" gives an empty value, not null, and leaves the caller to refuse it.
    std::size_t length = std::strlen(name);
    if (std::strncmp(arg, name, length) != 0) return nullptr;
    if (arg[length] == '=') return arg + length + 1;
    if (arg[length] != 0) return nullptr;
    if (*i + 1 >= argc) {
        *missing = true;
        // Has to be non-null, or the caller would take the option for one it does not know. The
        // text is only a marker; missing tells that there is no value.
        return arg;
    }
    // Moves the caller's loop index too, so that the value is not read again as an option or a
    // number. Whatever follows is taken, even with a leading hyphen: "--lang --raw" gives the
    // value "--raw".
    return argv[++*i];
}

// A whole number from lowest to highest, written in decimal and nothing else.
bool CountIn(const char* value, long lowest, long highest, int* count) {
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    // end == value means no digits at all, as in an empty value, and *end != 0 means something
    // follows them, as in "3x". A number too large for long comes back from strtol as its largest
    // value, which the callers' upper limits refuse. Those limits must fit an int for the cast
    // below, and *count is left alone on failure.
    if (end == value || *end != 0 || n < lowest || n > highest) return false;
    *count = static_cast<int>(n);
    return true;
}

int PrintVersion() {
    std::printf("whereabouts %s\n", WHEREABOUTS_VERSION);
    char text[WHEREABOUTS_DETAILS_VERSION_BYTES];
    WhereaboutsDescribeDataSetVersion(text, sizeof text, nullptr);
    std::fputs(text, stdout);
    // stdio may hold the text until now, so only the flush shows whether it could be written, for
    // example to a full disk.
    return std::fflush(stdout) == 0 ? ExitAllAnswered : ExitInputOutput;
}

// GoOn, or the exit status when the command ends here (after --help,
// --version or a usage error).
int ParseOptions(int argc, char** argv, Options* options) {
    // Options may stand anywhere before "--"; the numbers keep their order.
    int numbers = 0;
    bool endOfOptions = false;
    // --version and --data-status are only noted in the loop and acted on after it, while --help
    // ends the command on the spot. So "--version --bogus" is a usage error, but "--help --bogus"
    // prints the help.
    bool version = false;
    bool dataStatus = false;
    const char* hostFolder = nullptr;
    // The loop reads argv and gathers the numbers into it in one pass. The slot written is never
    // beyond i, so no unread argument is overwritten. For "--json 123 --raw 456" it leaves "123"
    // in argv[1] and "456" in argv[2].
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A lone "-" comes in here as well and ends as an unknown option; an empty argument does
        // not and counts as a number.
        if (!endOfOptions && arg[0] == '-') {
            bool missing = false;
            // Assigned by the tests in the chain below. OptionValue moves i only when the name
            // matches, so the tests that fail on the way change nothing.
            const char* value = nullptr;
            if (std::strcmp(arg, "--") == 0) {
                endOfOptions = true;
            } else if (std::strcmp(arg, "--json") == 0) {
                options->Json = true;
            } else if (std::strcmp(arg, "--raw") == 0) {
                options->Raw = true;
            } else if ((value = OptionValue("--lang", argc, argv, &i, &missing)) != nullptr) {
                // Comes before any use of value, which is the option's own name when its value is
                // missing. arg was read before i moved, so it still names the option.
                if (missing) return UsageError("missing value for", arg);
                if (std::strcmp(value, "en") == 0) {
                    options->English = true;
                } else if (std::strcmp(value, "zh") == 0) {
                    // Set rather than left at its default, so that the last --lang wins: "--lang
                    // en --lang zh" answers in Chinese.
                    options->English = false;
                } else {
                    return UsageError("--lang needs en or zh, not", value);
                }
            } else if (std::strcmp(arg, "--details") == 0) {
                options->Details = true;
            } else if (std::strcmp(arg, "--header") == 0) {
                options->Header = true;
            } else if ((value = OptionValue("--field", argc, argv, &i, &missing)) != nullptr) {
                if (missing) return UsageError("missing value for", arg);
                if (!CountIn(value, 1, 1000000, &options->Field))
                    return UsageError("--field needs a field number from 1, not", value);
            } else if ((value = OptionValue("--delimiter", argc, argv, &i, &missing)) != nullptr) {
                if (missing) return UsageError("missing value for", arg);
                // Besides the word, a backslash followed by the letter t is accepted, since a real
                // TAB is awkward to type in a shell.
                if (std::strcmp(value, "tab") == 0 || std::strcmp(value, "\\t") == 0) {
                    options->Delimiter = '\t';
                } else if (std::strlen(value) == 1 && value[0] != '"' && value[0] != '\n' &&
                           value[0] != '\r') {
                    // The length is counted in bytes, so a character that takes several in UTF-8
                    // is refused, as is an empty value. A quote, CR or LF already has a meaning of
                    // its own within records.
                    options->Delimiter = value[0];
                } else {
                    return UsageError("--delimiter needs one character other than quote, CR and LF, not",
                                      value);
                }
            } else if ((value = OptionValue("--jobs", argc, argv, &i, &missing)) != nullptr) {
                if (missing) return UsageError("missing value for", arg);
                // 0 is refused because Run reads a job count of 0 as "use DefaultJobs".
                if (!CountIn(value, 1, 1024, &options->Jobs))
                    return UsageError("--jobs needs a number of threads from 1 to 1024, not", value);
            } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
                std::fputs(Usage, stdout);
                return std::fflush(stdout) == 0 ? ExitAllAnswered : ExitInputOutput;
            } else if (std::strcmp(arg, "--data-status") == 0) {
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
    if (hostFolder != nullptr && !dataStatus) return UsageError("--host-folder needs", "--data-status");
    // Comes before --version and the checks on --json and --header, so those options have no
    // effect next to --data-status.
    if (dataStatus) {
        const int status = PrintDataStatus(stdout, hostFolder != nullptr ? hostFolder : "");
        // A failed write outranks the status of the data: the caller never saw the report.
        return std::fflush(stdout) == 0 ? status : ExitInputOutput;
    }
    if (version) return PrintVersion();
    // A --field line starts with the input record itself, a --json line is an object of its own,
    // so one line cannot be both.
    if (options->Json && options->Field > 0) return UsageError("--json cannot be used with", "--field");
    if (options->Header && options->Field == 0) return UsageError("--header needs", "--field");
    options->FirstNumber = 1;
    options->NumberCount = numbers;
    return GoOn;
}

int Run(int argc, char** argv) {
    Options options;
    int status = ParseOptions(argc, argv, &options);
    if (status != GoOn) return status;

    // Before the details open the data set (see DataSetProblem).
    const std::string problem = DataSetProblem();
    // Without a data set every answer would be empty: a whole file enriched
    // with nothing looks like numbers without a place. Nothing is read.
    if (WhereaboutsDetailsHasDataSet() == 0) {
        char message[WHEREABOUTS_DETAILS_MESSAGE_BYTES];
        WhereaboutsNoDataSetMessage(message, sizeof message, nullptr);
        std::fprintf(stderr, "whereabouts: %s\n", message);
        // Leaves before standard input is touched, so it is still unread for whoever runs the
        // command.
        return ExitInputOutput;
    }
    // Not fatal, as a data set is open: the lookups go on, and the warning goes to standard error
    // to keep it out of the answers.
    if (!problem.empty())
        std::fprintf(stderr, "whereabouts: %s (see 'whereabouts --data-status')\n", problem.c_str());
    // Without this Windows would turn each LF written into CRLF and drop the CR of a CRLF read,
    // and records could not keep their line ends. Help and version text has gone out before this
    // point, in the stream's usual mode.
    platform::UseBinaryStreams(platform::StandardInput | platform::StandardOutput);
    // Static because the buffer of 64 KiB lies inside the object, which is a lot to put on the
    // stack.
    static OutputBuffer out;
    bool allAnswered = true;
    bool inputFailed = false;
    if (options.NumberCount > 0) {
        auto answerer = std::make_unique<LineAnswerer>(options, out);
        // With --field each argument is a whole record rather than a number, so the larger limit
        // applies.
        const std::size_t limit = options.Field > 0 ? MaxRecordBytes : MaxNumberBytes;
        for (int i = 0; i < options.NumberCount; ++i) {
            const char* arg = argv[options.FirstNumber + i];
            std::size_t n = std::strlen(arg);
            bool overlong = n > limit;
            // An overlong argument is passed cut to the limit, with the flag to tell that it was
            // cut. Only the first argument can be the header.
            answerer->Report(arg, overlong ? limit : n, overlong, "\n", options.Header && i == 0);
        }
        allAnswered = answerer->AllAnswered();
    } else {
        static LineReader reader(options.Field > 0 ? MaxRecordBytes : MaxNumberBytes, nullptr, nullptr);
        // Must be set before AnswerLines starts reading: a quoted field may hold line breaks, and
        // the delimiter is needed to tell where a field begins.
        if (options.Field > 0) reader.ReadRecords(options.Delimiter);
        allAnswered = AnswerLines(reader, options, options.Jobs > 0 ? options.Jobs : DefaultJobs(), out, &inputFailed);
    }
    // Up to 64 KiB may still be held, and a write error shows only once it is written, so this has
    // to come before Failed is asked.
    out.Flush();

    // Failures of the streams are tested before allAnswered, since incomplete output must not end
    // with status 0 or 1.
    if (out.Failed()) {
        std::fprintf(stderr, "whereabouts: cannot write standard output\n");
        return ExitInputOutput;
    }
    if (inputFailed) {
        std::fprintf(stderr, "whereabouts: cannot read standard input\n");
        return ExitInputOutput;
    }
    return allAnswered ? ExitAllAnswered : ExitSomeUnanswered;
}

}  // namespace
}  // namespace whereabouts::command

int main(int argc, char** argv) {
    // Has to come first, as Run compares, reorders and looks up the arguments as UTF-8 bytes. Both
    // are passed by address because the call may replace them.
    whereabouts::platform::UseUtf8Arguments(&argc, &argv);
    return whereabouts::command::Run(argc, argv);
}
