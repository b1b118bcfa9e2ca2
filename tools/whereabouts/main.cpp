// whereabouts: looks telephone numbers up with the Whereabouts library and
// prints one line per number.
#include <cstdio>
#include <cstring>

#include "line_reader.h"
#include "output_buffer.h"
#include "report_line.h"
#include "standard_streams.h"
#include "utf_text.h"
#include "whereabouts.h"

#ifndef WHEREABOUTS_VERSION
#define WHEREABOUTS_VERSION "unknown"
#endif

namespace whereabouts::command {
namespace {

static_assert(sizeof(WhereaboutsUnit) == sizeof(char16_t));

constexpr int ExitAllAnswered = 0;
constexpr int ExitSomeUnanswered = 1;
constexpr int ExitUsage = 2;
constexpr int ExitInputOutput = 3;

const char Usage[] =
    "Usage: whereabouts [--json] [--] [NUMBER...]\n"
    "\n"
    "Tells where each telephone NUMBER belongs, one output line per number:\n"
    "the number, a TAB and the answer (empty when there is none). With no\n"
    "NUMBER, reads numbers from standard input, one per line.\n"
    "\n"
    "  --json     print {\"number\":...,\"result\":...,\"answer\":...} per line;\n"
    "             result 0 is answered, 2 is no answer\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "  --         end of options: later arguments are numbers, even with \"-\"\n"
    "\n"
    "A number that is not valid UTF-8 (or holds a NUL byte) is not looked up:\n"
    "it gets no answer and is printed with U+FFFD for each bad part. A number\n"
    "of more than 1024 bytes is not looked up either: it gets no answer and\n"
    "is printed as its first 1024 bytes followed by \"...\". A CR before the\n"
    "LF of an input line is dropped.\n"
    "\n"
    "Exit status:\n"
    "  0  every number was answered\n"
    "  1  some number was not answered\n"
    "  2  usage error (an unknown option)\n"
    "  3  standard input could not be read or standard output not written\n";

struct Options {
    bool Json = false;
    int FirstNumber = 0;  // first argument that is a number
    int NumberCount = 0;
};

class Command {
public:
    explicit Command(bool json) : Json_(json) {}

    // Looks one number up and prints its line. overlong: the number was cut
    // to MaxNumberBytes and is not looked up.
    void Report(const char* bytes, std::size_t n, bool overlong) {
        const auto* raw = reinterpret_cast<const unsigned char*>(bytes);
        if (overlong) n = WholeCharacterPrefix(raw, n);
        bool valid = false;
        std::size_t units = DecodeUtf8(raw, n, Number_, &valid);
        Number_[units] = 0;

        int result = WHEREABOUTS_NO_ANSWER;
        Answer_[0] = 0;
        if (valid && !overlong) {
            result = GetWhereabouts(reinterpret_cast<const WhereaboutsUnit*>(Number_),
                                    reinterpret_cast<WhereaboutsUnit*>(Answer_));
        }
        if (result != WHEREABOUTS_ANSWERED) {
            Answer_[0] = 0;
            AllAnswered_ = false;
        }

        // A valid number is printed as given; anything else as decoded.
        const char* shown = bytes;
        std::size_t shownBytes = n;
        if (!valid || overlong) {
            shownBytes = EncodeUtf8(Number_, Shown_);
            if (overlong) {
                std::memcpy(Shown_ + shownBytes, "...", 3);
                shownBytes += 3;
            }
            shown = Shown_;
        }
        std::size_t answerBytes = EncodeUtf8(Answer_, AnswerText_);
        command::Report line{shown, shownBytes, result, AnswerText_, answerBytes};
        if (Json_) {
            WriteJsonLine(Out_, line);
        } else {
            WritePlainLine(Out_, line);
        }
    }

    OutputBuffer& Out() { return Out_; }
    bool AllAnswered() const { return AllAnswered_; }

private:
    bool Json_;
    bool AllAnswered_ = true;
    char16_t Number_[MaxNumberBytes + 1];
    char16_t Answer_[WHEREABOUTS_ANSWER_UNITS];
    char Shown_[3 * MaxNumberBytes + 3];
    char AnswerText_[3 * WHEREABOUTS_ANSWER_UNITS];
    OutputBuffer Out_;
};

void FlushOutput(void* command) { static_cast<Command*>(command)->Out().Flush(); }

constexpr int GoOn = -1;

// GoOn, or the exit status when the command ends here (after --help,
// --version or a usage error).
int ParseOptions(int argc, char** argv, Options* options) {
    // Options may stand anywhere before "--"; the numbers keep their order.
    int numbers = 0;
    bool endOfOptions = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!endOfOptions && arg[0] == '-') {
            if (std::strcmp(arg, "--") == 0) {
                endOfOptions = true;
            } else if (std::strcmp(arg, "--json") == 0) {
                options->Json = true;
            } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
                std::fputs(Usage, stdout);
                return std::fflush(stdout) == 0 ? ExitAllAnswered : ExitInputOutput;
            } else if (std::strcmp(arg, "--version") == 0) {
                std::printf("whereabouts %s\n", WHEREABOUTS_VERSION);
                return std::fflush(stdout) == 0 ? ExitAllAnswered : ExitInputOutput;
            } else {
                std::fprintf(stderr, "whereabouts: unknown option '%s'\n"
                                     "Try 'whereabouts --help'.\n", arg);
                return ExitUsage;
            }
            continue;
        }
        // Gather the numbers at the front of argv, in order.
        argv[1 + numbers++] = argv[i];
    }
    options->FirstNumber = 1;
    options->NumberCount = numbers;
    return GoOn;
}

int Run(int argc, char** argv) {
    Options options;
    int status = ParseOptions(argc, argv, &options);
    if (status != GoOn) return status;

    UseBinaryStreams();
    static Command command(options.Json);
    bool inputFailed = false;
    if (options.NumberCount > 0) {
        for (int i = 0; i < options.NumberCount; ++i) {
            const char* arg = argv[options.FirstNumber + i];
            std::size_t n = std::strlen(arg);
            bool overlong = n > MaxNumberBytes;
            command.Report(arg, overlong ? MaxNumberBytes : n, overlong);
        }
    } else {
        // Interactive use sees each answer before the next line is typed.
        bool interactive = StandardInputIsTerminal();
        static LineReader reader(interactive ? FlushOutput : nullptr, &command);
        const char* line;
        std::size_t n;
        bool overlong;
        while (reader.Next(&line, &n, &overlong)) {
            command.Report(line, n, overlong);
            if (command.Out().Failed()) break;
        }
        inputFailed = reader.Failed();
    }
    command.Out().Flush();

    if (command.Out().Failed()) {
        std::fprintf(stderr, "whereabouts: cannot write standard output\n");
        return ExitInputOutput;
    }
    if (inputFailed) {
        std::fprintf(stderr, "whereabouts: cannot read standard input\n");
        return ExitInputOutput;
    }
    return command.AllAnswered() ? ExitAllAnswered : ExitSomeUnanswered;
}

}  // namespace
}  // namespace whereabouts::command

int main(int argc, char** argv) {
    whereabouts::command::UseUtf8Arguments(&argc, &argv);
    return whereabouts::command::Run(argc, argv);
}
