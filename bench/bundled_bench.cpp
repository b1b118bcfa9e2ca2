// GetWhereabouts on the bundled data set, each class of number beside its
// bare baseline (bare_answers.h) over the same tables and the same numbers,
// and the mix on 1, 2, 4, ... threads. Numbers are prepared, and every
// baseline is checked against the library on its class, before timing.
//
// After the usual report, prints one row per figure, TAB-separated:
//   figure  measured  reference  ratio  goal
//
//   bundled_bench --write-mix FILE LINES
// instead writes LINES numbers of the mix, UTF-8, one per line, for timing
// the command.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bare_answers.h"
#include "query/answer_number.h"
#include "bundled_region.h"
#include "number_text.h"
#include "query/query_object.h"
#include "support/utf_text.h"
#include "whereabouts.h"

using namespace whereabouts;
using namespace whereabouts::bench;

namespace {

using BareFunction = int (*)(const BareTables&, const char16_t*, char16_t*) noexcept;

struct Workload {
    const char* Name;
    BareFunction Bare;
    std::vector<std::u16string> Numbers;
    std::vector<const char16_t*> Pointers;
};

// Joins parts without operator+, which draws false -Wrestrict warnings from
// GCC 12 on UTF-16 strings.
std::u16string Join(std::initializer_list<std::u16string_view> parts) {
    std::u16string text;
    for (auto part : parts) text.append(part);
    return text;
}

bool Answered(const std::u16string& number) {
    char16_t answer[WHEREABOUTS_ANSWER_UNITS];
    return GetWhereabouts(number.c_str(), answer) == WHEREABOUTS_ANSWERED;
}

constexpr std::size_t WorkloadSize = 8192;

// Draws up to WorkloadSize numbers of make(random), keeping those whose
// answeredness is wanted.
template <typename Make>
std::vector<std::u16string> Draw(std::mt19937& random, bool wanted, Make make) {
    std::vector<std::u16string> numbers;
    for (std::size_t tries = 0; numbers.size() < WorkloadSize && tries < 50 * WorkloadSize; ++tries) {
        std::u16string number = make(random);
        if (Answered(number) == wanted) numbers.push_back(std::move(number));
    }
    return numbers;
}

struct Workloads {
    BareTables Tables;
    std::map<std::string, Workload> ByName;
};

Workloads* TheWorkloads = nullptr;

void MakeWorkloads(Workloads* w) {
    const BareTables& t = w->Tables;
    std::mt19937 random(20261218);
    std::uniform_int_distribution<std::uint64_t> subscriber(0, 99999999);

    // Mobile: blocks drawn evenly over the records of every handset table.
    std::vector<std::pair<int, std::int32_t>> blocks;  // prefix, record
    for (int prefix = 10; prefix < 100; ++prefix)
        for (std::int32_t i = 0; i < t.HandSets[prefix].Count; ++i) blocks.emplace_back(prefix, i);
    auto mobile = [&](std::mt19937& r) {
        const auto [prefix, i] = blocks[std::uniform_int_distribution<std::size_t>(0, blocks.size() - 1)(r)];
        return Join({Decimal(prefix), Digits(t.HandSets[prefix].Records[i].Key, 5), Digits(subscriber(r) % 10000, 4)});
    };

    // Landline: every area code equally often, written with the trunk 0 and
    // an 8-digit (2-digit code) or 7-digit subscriber number. Codes of 2
    // digits are the ones the key is cut for; the others take two tries.
    std::vector<int> cutCodes, otherCodes;
    for (std::int32_t i = 0; i < t.CityCodeCount; ++i) {
        const int code = t.CityCodes[i].AreaCode;
        std::vector<int>& codes = code < 100 ? cutCodes : otherCodes;
        if (codes.empty() || codes.back() != code) codes.push_back(code);
    }
    auto landlineOf = [&](const std::vector<int>& codes) {
        return [&, codes](std::mt19937& r) {
            const int code = codes[std::uniform_int_distribution<std::size_t>(0, codes.size() - 1)(r)];
            return Join({u"0", Decimal(code), Digits(subscriber(r), code < 100 ? 8 : 7)});
        };
    };
    std::vector<int> allCodes = cutCodes;
    allCodes.insert(allCodes.end(), otherCodes.begin(), otherCodes.end());

    // International: every calling code equally often, "+" and 8 digits.
    // 86 is the home code: the library reads such numbers as national.
    std::vector<std::uint32_t> callingCodes;
    for (std::int32_t i = 0; i < t.CountryCodeCount; ++i) {
        const std::uint32_t code = t.CountryCodes[i].CallingCode;
        if (code != 86 && (callingCodes.empty() || callingCodes.back() != code)) callingCodes.push_back(code);
    }
    auto international = [&](std::mt19937& r) {
        const auto code = callingCodes[std::uniform_int_distribution<std::size_t>(0, callingCodes.size() - 1)(r)];
        return Join({u"+", Decimal(code), Digits(subscriber(r), 8)});
    };

    // Unanswerable: blocks and codes no table holds, and bad forms.
    const std::u16string badForms[] = {u"138 1234 5678", u"", u"abcdefg", u"13812a45678",
                                       u"+44 20 7946 0958", u"(0755)12345678", u"+", u"0",
                                       u"+0123456789", u"+17912345678", u"2345678", u"１３８１２３４５６７８"};
    // Codes of three digits for unknown area and calling codes, none
    // beginning with the home code 86 (such numbers are read as national).
    auto threeDigits = [&](std::mt19937& r) {
        std::uint64_t code = subscriber(r) % 700 + 300;
        if (code / 10 == 86) code += 20;
        return Digits(code, 3);
    };
    auto unanswerable = [&](std::mt19937& r) -> std::u16string {
        switch (std::uniform_int_distribution<int>(0, 3)(r)) {
            case 0:  // a mobile number of any block, most of them unknown
                return Join({u"1", Digits(subscriber(r) % 10000000 + 30000000, 8), Digits(subscriber(r) % 100, 2)});
            case 1:  // an area code not in the table
                return Join({u"0", threeDigits(r), Digits(subscriber(r), 8)});
            case 2:  // a calling code not in the table
                return Join({u"+", threeDigits(r), Digits(subscriber(r), 8)});
            default:
                return badForms[std::uniform_int_distribution<std::size_t>(0, std::size(badForms) - 1)(r)];
        }
    };

    auto add = [&](const char* name, BareFunction bare, std::vector<std::u16string> numbers) {
        Workload& workload = w->ByName[name];
        workload.Name = name;
        workload.Bare = bare;
        workload.Numbers = std::move(numbers);
    };
    add("mobile", BareMobile, Draw(random, true, mobile));
    add("landline", BareLandline, Draw(random, true, landlineOf(allCodes)));
    add("landline-2-digit-code", BareLandline, Draw(random, true, landlineOf(cutCodes)));
    add("landline-3-digit-code", BareLandline, Draw(random, true, landlineOf(otherCodes)));
    add("international", BareInternational, Draw(random, true, international));
    add("unanswerable", BareAny, Draw(random, false, unanswerable));

    // The mix: 60% mobile, 25% landline, 10% international, 5% unanswerable.
    std::vector<std::u16string> mix;
    const std::pair<const char*, int> shares[] = {
        {"mobile", 60}, {"landline", 25}, {"international", 10}, {"unanswerable", 5}};
    for (const auto& [name, share] : shares) {
        const auto& from = w->ByName[name].Numbers;
        for (std::size_t i = 0; i < WorkloadSize * share / 100; ++i) mix.push_back(from[i % from.size()]);
    }
    std::shuffle(mix.begin(), mix.end(), random);
    add("mix", BareAny, std::move(mix));

    for (auto& [name, workload] : w->ByName)
        for (const auto& number : workload.Numbers) workload.Pointers.push_back(number.c_str());
}

// Every baseline gives the library's result and answer text, unit for unit,
// on every number of its class.
bool CheckBaselines(const Workloads& w) {
    bool same = true;
    for (const auto& [name, workload] : w.ByName) {
        if (workload.Numbers.size() < WorkloadSize / 2) {
            std::fprintf(stderr, "workload %s: only %zu numbers\n", name.c_str(), workload.Numbers.size());
            same = false;
        }
        for (const auto& number : workload.Numbers) {
            char16_t library[WHEREABOUTS_ANSWER_UNITS], bare[WHEREABOUTS_ANSWER_UNITS];
            const int a = GetWhereabouts(number.c_str(), library);
            const int b = workload.Bare(w.Tables, number.c_str(), bare);
            if (a != b || std::u16string(library) != std::u16string(bare)) {
                std::fprintf(stderr, "baseline %s differs from the library (%d against %d) on ", name.c_str(), b, a);
                for (char16_t unit : number) std::fprintf(stderr, unit < 128 ? "%c" : "\\u%04x", unit);
                std::fprintf(stderr, "\n");
                same = false;
                break;
            }
        }
    }
    return same;
}

void Library(benchmark::State& state, const char* name) {
    const std::vector<const char16_t*>& numbers = TheWorkloads->ByName.at(name).Pointers;
    char16_t answer[WHEREABOUTS_ANSWER_UNITS];
    // Threads start at different places of the list.
    std::size_t i = (numbers.size() / 16 * state.thread_index()) % numbers.size();
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetWhereabouts(numbers[i], answer));
        benchmark::ClobberMemory();
        if (++i == numbers.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// The same numbers answered in English: the resolution of GetWhereabouts
// and the English names of its records.
void English(benchmark::State& state, const char* name) {
    const std::vector<const char16_t*>& numbers = TheWorkloads->ByName.at(name).Pointers;
    char16_t answer[WHEREABOUTS_ANSWER_UNITS];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(whereabouts::AnswerNumberInEnglish(numbers[i], answer));
        benchmark::ClobberMemory();
        if (++i == numbers.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void Bare(benchmark::State& state, const char* name) {
    const Workload& workload = TheWorkloads->ByName.at(name);
    const std::vector<const char16_t*>& numbers = workload.Pointers;
    const BareTables& tables = TheWorkloads->Tables;
    char16_t answer[WHEREABOUTS_ANSWER_UNITS];
    std::size_t i = (numbers.size() / 16 * state.thread_index()) % numbers.size();
    for (auto _ : state) {
        benchmark::DoNotOptimize(workload.Bare(tables, numbers[i], answer));
        benchmark::ClobberMemory();
        if (++i == numbers.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

const char* const Classes[] = {"mobile",        "landline",     "landline-2-digit-code", "landline-3-digit-code",
                               "international", "unanswerable", "mix"};

// Keeps the fastest of every benchmark's repetitions ("min"), or its one run
// when it is not repeated. On a shared machine other work only ever adds
// time, so the fastest repetition is the steadiest figure.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, benchmark::BenchmarkReporter::Run> Figures;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
                Figures[run.run_name.str()] = run;
            else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                Figures.emplace(run.run_name.str(), run);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

double Nanoseconds(const benchmark::BenchmarkReporter::Run& run) {
    return run.GetAdjustedRealTime();  // time unit is ns
}

// All threads' queries per second of real time: Google Benchmark gives the
// real time per query of all threads together.
double QueriesPerSecond(const benchmark::BenchmarkReporter::Run& run) {
    const double ns = run.GetAdjustedRealTime();
    return ns > 0 ? 1e9 / ns : 0.0;
}

// The mix repeated to lines numbers, one per line.
int WriteMix(const Workloads& w, const char* path, long lines) {
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return 1;
    const auto& mix = w.ByName.at("mix").Numbers;
    for (long i = 0; i < lines; ++i) {
        const std::string line = whereabouts::testing::Utf8(mix[std::size_t(i) % mix.size()]);
        std::fwrite(line.data(), 1, line.size(), out);
        std::fputc('\n', out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    BundledRegion region(WHEREABOUTS_BUNDLED_DATA_DIR);
    if (!region.Loaded()) {
        std::fprintf(stderr, "the bundled data set at %s did not load\n", WHEREABOUTS_BUNDLED_DATA_DIR);
        return 1;
    }
    Workloads workloads;
    workloads.Tables = TakeTables();
    MakeWorkloads(&workloads);
    if (!CheckBaselines(workloads)) return 1;
    TheWorkloads = &workloads;
    if (argc == 4 && std::string(argv[1]) == "--write-mix") return WriteMix(workloads, argv[2], std::atol(argv[3]));

    auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    for (const char* name : Classes) {
        benchmark::RegisterBenchmark((std::string("library/") + name).c_str(), Library, name)
            ->UseRealTime()
            ->ComputeStatistics("min", fastest);
        benchmark::RegisterBenchmark((std::string("bare/") + name).c_str(), Bare, name)
            ->UseRealTime()
            ->ComputeStatistics("min", fastest);
        benchmark::RegisterBenchmark((std::string("english/") + name).c_str(), English, name)
            ->UseRealTime()
            ->ComputeStatistics("min", fastest);
    }
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<int> threadCounts;
    for (int n = 1; n < cores; n *= 2) threadCounts.push_back(n);
    threadCounts.push_back(cores);
    // The baseline on as many threads shows what the machine allows.
    for (auto* threads : {benchmark::RegisterBenchmark("library/mix/threads", Library, "mix"),
                          benchmark::RegisterBenchmark("bare/mix/threads", Bare, "mix")}) {
        threads->UseRealTime()->ComputeStatistics("min", fastest);
        for (int n : threadCounts) threads->Threads(n);
    }

    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nfigure\tmeasured\treference\tratio\tgoal\n");
    for (const char* name : Classes) {
        const auto library = reporter.Figures.find(std::string("library/") + name + "/real_time");
        const auto bare = reporter.Figures.find(std::string("bare/") + name + "/real_time");
        if (library == reporter.Figures.end() || bare == reporter.Figures.end()) continue;
        const double l = Nanoseconds(library->second), b = Nanoseconds(bare->second);
        std::printf("query %s\t%.1f ns\tbare %.1f ns\t%.2fx\t<= 1.30x\n", name, l, b, l / b);
    }
    // The answer in English against the Chinese one of the same numbers.
    for (const char* name : Classes) {
        const auto english = reporter.Figures.find(std::string("english/") + name + "/real_time");
        const auto library = reporter.Figures.find(std::string("library/") + name + "/real_time");
        if (english == reporter.Figures.end() || library == reporter.Figures.end()) continue;
        const double e = Nanoseconds(english->second), l = Nanoseconds(library->second);
        std::printf("query %s in English\t%.1f ns\tChinese %.1f ns\t%.2fx\t<= 1.20x\n", name, e, l, e / l);
    }
    double single = 0, bareSingle = 0;
    for (int n : threadCounts) {
        const std::string threads = "/mix/threads/real_time/threads:" + std::to_string(n);
        const auto run = reporter.Figures.find("library" + threads);
        const auto bare = reporter.Figures.find("bare" + threads);
        if (run == reporter.Figures.end() || bare == reporter.Figures.end()) continue;
        const double qps = QueriesPerSecond(run->second), bareQps = QueriesPerSecond(bare->second);
        if (n == 1) single = qps, bareSingle = bareQps;
        if (single == 0 || bareSingle == 0) continue;
        std::printf("mix on %d threads\t%.2f M queries/s\t%d x %.2f M; bare %.2f of linear\t%.2f of linear\t>= 0.80\n",
                    n, qps / 1e6, n, single / 1e6, bareQps / (n * bareSingle), qps / (n * single));
    }
    benchmark::Shutdown();
    return 0;
}
