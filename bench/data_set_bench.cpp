// The query on one data set, every class of number beside its floor (the
// direct index, direct_index.h) and today's bare search (bare_answers.h), on
// the same tables and the same numbers: hot (1,000 numbers, over and over)
// and random (10^6 numbers, each once per pass). Then the details calls
// (WhereaboutsGetAnswer, WhereaboutsLookUpBatch) beside the floor's UTF-8
// answer and batch, and the mix on 1, 2, 4, ... threads. Every number is
// checked first: the floor, the bare search and the library give the same
// result and text, and so do the UTF-8 floor and the details calls.
//
//   data_set_bench --data-set bundled|largest [benchmark flags]
// After the usual report, prints one row per figure, TAB-separated:
//   figure  measured  reference  ratio  goal
//
//   data_set_bench --write-mix FILE LINES
// instead writes LINES numbers of the bundled set's mix, UTF-8, one per line,
// for timing the command.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bare_answers.h"
#include "data_set_region.h"
#include "direct_index.h"
#include "largest_data_set.h"
#include "number_text.h"
#include "query/answer_number.h"
#include "support/utf_text.h"
#include "whereabouts.h"
#include "whereabouts_details.h"

using namespace whereabouts;
using namespace whereabouts::bench;

namespace {

using BareFunction = int (*)(const BareTables&, const char16_t*, char16_t*) noexcept;
using FloorFunction = int (*)(const DirectIndex&, const char16_t*, char16_t*) noexcept;

constexpr std::size_t HotNumbers = 1000;
constexpr std::size_t RandomNumbers = 1000000;
constexpr std::size_t BatchNumbers = 1000;  // numbers per batch call

// Numbers packed one after the other, each with its NUL, as UTF-16 and as
// UTF-8, so that a pass over 10^6 of them reads memory as a host's would.
struct NumberPool {
    std::vector<char16_t> Units;
    std::vector<std::uint32_t> At16;
    std::vector<char> Bytes;  // each followed by an LF: a batch's text
    std::vector<std::uint32_t> At8;
    std::vector<std::uint32_t> Length8;

    void Add(const std::u16string& number) {
        At16.push_back(static_cast<std::uint32_t>(Units.size()));
        Units.insert(Units.end(), number.begin(), number.end());
        Units.push_back(0);
        const std::string bytes = testing::Utf8(number);
        At8.push_back(static_cast<std::uint32_t>(Bytes.size()));
        Length8.push_back(static_cast<std::uint32_t>(bytes.size()));
        Bytes.insert(Bytes.end(), bytes.begin(), bytes.end());
        Bytes.push_back('\n');
    }
    std::size_t Size() const { return At16.size(); }
    const char16_t* Number16(std::size_t i) const { return Units.data() + At16[i]; }
    const char* Number8(std::size_t i) const { return Bytes.data() + At8[i]; }
};

struct Workload {
    BareFunction Bare;
    FloorFunction Floor;
    NumberPool Hot, Random;
    const NumberPool& Pool(bool random) const { return random ? Random : Hot; }
};

struct Workloads {
    std::string DataSet;
    BareTables Tables;
    const DirectIndex* Index = nullptr;
    std::map<std::string, Workload> ByName;
};

Workloads* The = nullptr;

bool Answered(const std::u16string& number) {
    char16_t answer[WHEREABOUTS_ANSWER_UNITS];
    return GetWhereabouts(number.c_str(), answer) == WHEREABOUTS_ANSWERED;
}

std::u16string Join(std::initializer_list<std::u16string_view> parts) {
    std::u16string text;
    for (auto part : parts) text.append(part);
    return text;
}

// Fills a workload with numbers of make(random) whose answeredness is
// wanted: the first HotNumbers distinct draws are the hot set.
template <typename Make>
void Fill(Workload& w, std::mt19937& random, bool wanted, Make make) {
    for (std::size_t tries = 0; w.Random.Size() < RandomNumbers && tries < 50 * RandomNumbers; ++tries) {
        const std::u16string number = make(random);
        if (Answered(number) != wanted) continue;
        w.Random.Add(number);
        if (w.Hot.Size() < HotNumbers) w.Hot.Add(number);
    }
}

void MakeWorkloads(Workloads* w) {
    const BareTables& t = w->Tables;
    std::mt19937 random(20261218);
    std::uniform_int_distribution<std::uint64_t> subscriber(0, 99999999);

    // Mobile: blocks drawn evenly over the records of the handset tables
    // that numbers reach (prefixes 11 to 19).
    std::vector<std::pair<int, std::int32_t>> blocks;
    for (int prefix = 11; prefix <= 19; ++prefix)
        for (std::int32_t i = 0; i < t.HandSets[prefix].Count; ++i) blocks.emplace_back(prefix, i);
    auto mobile = [&](std::mt19937& r) {
        const auto [prefix, i] = blocks[std::uniform_int_distribution<std::size_t>(0, blocks.size() - 1)(r)];
        return Join({Decimal(prefix), Digits(t.HandSets[prefix].Records[i].Key, 5), Digits(subscriber(r) % 10000, 4)});
    };

    // Landline: area codes that a number of the trunk 0, the code and 8
    // (2-digit code) or 7 more digits is looked up by, each equally often:
    // 10 and 20 to 29 (01x is a mobile number), 300 to 999 and 3000 to 9999
    // (a key that begins with 1 or 2 is cut to two digits), but for codes
    // that begin with 86 (0 and 86 is a home prefix).
    std::vector<int> cutCodes, otherCodes;
    for (std::int32_t i = 0; i < t.CityCodeCount; ++i) {
        const int code = t.CityCodes[i].AreaCode;
        const bool cut = code == 10 || (code >= 20 && code < 30);
        if (!cut && !(code >= 300 && code <= 999) && !(code >= 3000 && code <= 9999)) continue;
        if (code / 10 == 86 || code / 100 == 86) continue;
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

    // International: calling codes of up to six digits, "+" and 8 digits.
    // 86 is the home code: the library reads such numbers as national.
    std::vector<std::uint32_t> callingCodes;
    for (std::int32_t i = 0; i < t.CountryCodeCount; ++i) {
        const std::uint32_t code = t.CountryCodes[i].CallingCode;
        const std::u16string text = Decimal(code);
        if (code > 999999 || text.rfind(u"86", 0) == 0) continue;
        if (callingCodes.empty() || callingCodes.back() != code) callingCodes.push_back(code);
    }
    auto international = [&](std::mt19937& r) {
        for (;;) {
            const auto code = callingCodes[std::uniform_int_distribution<std::size_t>(0, callingCodes.size() - 1)(r)];
            std::u16string number = Join({u"+", Decimal(code), Digits(subscriber(r), 8)});
            if (number.rfind(u"+86", 0) != 0) return number;
        }
    };

    // Unanswerable: blocks and codes no table holds, and bad forms.
    const std::u16string badForms[] = {u"138 1234 5678", u"", u"abcdefg", u"13812a45678",
                                       u"+44 20 7946 0958", u"(0755)12345678", u"+", u"0",
                                       u"+0123456789", u"+17912345678", u"2345678", u"１３８１２３４５６７８"};
    auto threeDigits = [&](std::mt19937& r) {
        std::uint64_t code = subscriber(r) % 700 + 300;
        if (code / 10 == 86) code += 20;
        return Digits(code, 3);
    };
    auto unanswerable = [&](std::mt19937& r) -> std::u16string {
        switch (std::uniform_int_distribution<int>(0, 3)(r)) {
            case 0:
                return Join({u"1", Digits(subscriber(r) % 10000000 + 30000000, 8), Digits(subscriber(r) % 100, 2)});
            case 1:
                return Join({u"0", threeDigits(r), Digits(subscriber(r), 8)});
            case 2:
                return Join({u"+", threeDigits(r), Digits(subscriber(r), 8)});
            default:
                return badForms[std::uniform_int_distribution<std::size_t>(0, std::size(badForms) - 1)(r)];
        }
    };

    auto add = [&](const char* name, BareFunction bare, FloorFunction floor) -> Workload& {
        Workload& workload = w->ByName[name];
        workload.Bare = bare;
        workload.Floor = floor;
        return workload;
    };
    Fill(add("mobile", BareMobile, FloorMobile), random, true, mobile);
    Fill(add("landline", BareLandline, FloorLandline), random, true, landlineOf(allCodes));
    Fill(add("landline-2-digit-code", BareLandline, FloorLandline), random, true, landlineOf(cutCodes));
    Fill(add("landline-3-digit-code", BareLandline, FloorLandline), random, true, landlineOf(otherCodes));
    Fill(add("international", BareInternational, FloorInternational), random, true, international);
    Fill(add("unanswerable", BareAny, FloorAny), random, false, unanswerable);

    // The mix: 60% mobile, 25% landline, 10% international, 5% unanswerable.
    Workload& mix = add("mix", BareAny, FloorAny);
    const std::pair<const char*, int> shares[] = {
        {"mobile", 60}, {"landline", 25}, {"international", 10}, {"unanswerable", 5}};
    auto pick = [&](std::mt19937& r) {
        int roll = std::uniform_int_distribution<int>(0, 99)(r);
        for (const auto& [name, share] : shares) {
            if ((roll -= share) < 0) {
                const NumberPool& from = w->ByName.at(name).Random;
                return std::u16string(from.Number16(std::uniform_int_distribution<std::size_t>(0, from.Size() - 1)(r)));
            }
        }
        return std::u16string();
    };
    // The details calls clean numbers up; their mix holds only numbers that
    // are plain already (digits after an optional "+"), which the floor
    // takes as they are.
    Workload& plain = add("plain-mix", BareAny, FloorAny);
    auto isPlain = [](const std::u16string& number) {
        for (std::size_t i = 0; i < number.size(); ++i)
            if (!(number[i] >= u'0' && number[i] <= u'9') && !(i == 0 && number[i] == u'+')) return false;
        return true;
    };
    while (mix.Random.Size() < RandomNumbers || plain.Random.Size() < RandomNumbers) {
        const std::u16string number = pick(random);
        for (Workload* w : {&mix, &plain}) {
            if (w == &plain && !isPlain(number)) continue;
            if (w->Random.Size() == RandomNumbers) continue;
            w->Random.Add(number);
            if (w->Hot.Size() < HotNumbers) w->Hot.Add(number);
        }
    }
}

std::string Shown(const char16_t* number) {
    std::string text;
    for (const char16_t* c = number; *c != 0; ++c) {
        char unit[8];
        std::snprintf(unit, sizeof unit, *c < 128 ? "%c" : "\\u%04x", static_cast<unsigned>(*c));
        text += unit;
    }
    return text;
}

// Every number of every workload: the floor, the bare search and the
// library agree, in UTF-16; the UTF-8 floor, WhereaboutsGetAnswer and the
// batches agree on the mobile numbers and the mix.
bool CheckWorkloads(const Workloads& w) {
    const DirectIndex& index = *w.Index;
    for (const auto& [name, workload] : w.ByName) {
        const NumberPool& pool = workload.Random;
        if (pool.Size() < RandomNumbers) {
            std::fprintf(stderr, "workload %s: only %zu numbers\n", name.c_str(), pool.Size());
            return false;
        }
        for (std::size_t i = 0; i < pool.Size(); ++i) {
            char16_t library[WHEREABOUTS_ANSWER_UNITS], bare[WHEREABOUTS_ANSWER_UNITS], floor[WHEREABOUTS_ANSWER_UNITS];
            const int a = GetWhereabouts(pool.Number16(i), library);
            const int b = workload.Bare(w.Tables, pool.Number16(i), bare);
            const int f = workload.Floor(index, pool.Number16(i), floor);
            if (a != b || a != f || std::u16string(library) != bare || std::u16string(library) != floor) {
                std::fprintf(stderr, "%s: library %d, bare %d, floor %d on %s\n", name.c_str(), a, b, f,
                             Shown(pool.Number16(i)).c_str());
                return false;
            }
            if (name != "mobile" && name != "plain-mix") continue;
            char answer[WHEREABOUTS_DETAILS_ANSWER_BYTES], floor8[WHEREABOUTS_DETAILS_ANSWER_BYTES];
            std::size_t n = 0, m = 0;
            const int c = WhereaboutsGetAnswer(pool.Number8(i), pool.Length8[i], 0, answer, sizeof answer, &n);
            const int d = FloorAnswer8(index, pool.Number8(i), pool.Length8[i], floor8, sizeof floor8, &m);
            if (c != d || c != a || std::strcmp(answer, floor8) != 0) {
                std::fprintf(stderr, "%s: WhereaboutsGetAnswer %d, floor %d on %s\n", name.c_str(), c, d,
                             Shown(pool.Number16(i)).c_str());
                return false;
            }
        }
        if (name != "plain-mix") continue;
        std::vector<char> out(BatchNumbers * 64), floorOut(out.size());
        std::vector<std::size_t> ends(BatchNumbers), floorEnds(BatchNumbers);
        for (std::size_t first = 0; first + BatchNumbers <= pool.Size(); first += BatchNumbers) {
            const char* text = pool.Number8(first);
            const std::size_t bytes = pool.Bytes.size() - pool.At8[first];
            std::size_t used = 0, floorUsed = 0;
            const std::size_t a = WhereaboutsLookUpBatch(text, bytes, BatchNumbers, 0, out.data(), out.size(),
                                                         ends.data(), &used);
            const std::size_t b =
                FloorBatch(index, text, bytes, BatchNumbers, floorOut.data(), floorOut.size(), floorEnds.data(), &floorUsed);
            if (a != b || used != floorUsed || ends != floorEnds ||
                std::memcmp(out.data(), floorOut.data(), ends[a - 1]) != 0) {
                std::fprintf(stderr, "the batch from number %zu differs from the direct batch\n", first);
                return false;
            }
        }
    }
    return true;
}

// Threads start at different places of the pool.
std::size_t FirstOf(const benchmark::State& state, std::size_t size) {
    return (size / 16 * static_cast<std::size_t>(state.thread_index())) % size;
}

// Library: GetWhereabouts; English: the same numbers answered in English,
// as a host asks for them.
enum class Path { Library, Floor, Bare, English };

void Query(benchmark::State& state, const char* name, bool random, Path path) {
    const Workload& workload = The->ByName.at(name);
    const NumberPool& pool = workload.Pool(random);
    const DirectIndex& index = *The->Index;
    const BareTables& tables = The->Tables;
    char16_t answer[WHEREABOUTS_ANSWER_UNITS];
    std::size_t i = FirstOf(state, pool.Size());
    for (auto _ : state) {
        const char16_t* number = pool.Number16(i);
        int result;
        switch (path) {
            case Path::Library: result = GetWhereabouts(number, answer); break;
            case Path::Floor: result = workload.Floor(index, number, answer); break;
            case Path::English: result = whereabouts::AnswerNumberInEnglish(number, answer); break;
            default: result = workload.Bare(tables, number, answer); break;
        }
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
        if (++i == pool.Size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void Answer8(benchmark::State& state, const char* name, bool random, Path path) {
    const NumberPool& pool = The->ByName.at(name).Pool(random);
    const DirectIndex& index = *The->Index;
    char answer[WHEREABOUTS_DETAILS_ANSWER_BYTES];
    std::size_t i = FirstOf(state, pool.Size()), n = 0;
    for (auto _ : state) {
        const int result = path == Path::Library
                               ? WhereaboutsGetAnswer(pool.Number8(i), pool.Length8[i], 0, answer, sizeof answer, &n)
                               : FloorAnswer8(index, pool.Number8(i), pool.Length8[i], answer, sizeof answer, &n);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
        if (++i == pool.Size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// One call per iteration, BatchNumbers numbers each.
void Batch(benchmark::State& state, const char* name, bool random, Path path) {
    const NumberPool& pool = The->ByName.at(name).Pool(random);
    const DirectIndex& index = *The->Index;
    std::vector<char> out(BatchNumbers * 64);
    std::vector<std::size_t> ends(BatchNumbers);
    std::size_t first = 0, used = 0;
    for (auto _ : state) {
        const char* text = pool.Number8(first);
        const std::size_t bytes = pool.Bytes.size() - pool.At8[first];
        const std::size_t done =
            path == Path::Library
                ? WhereaboutsLookUpBatch(text, bytes, BatchNumbers, 0, out.data(), out.size(), ends.data(), &used)
                : FloorBatch(index, text, bytes, BatchNumbers, out.data(), out.size(), ends.data(), &used);
        benchmark::DoNotOptimize(done);
        benchmark::ClobberMemory();
        first += BatchNumbers;
        if (first + BatchNumbers > pool.Size()) first = 0;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(BatchNumbers));
}

const char* const Classes[] = {"mobile",        "landline",     "landline-2-digit-code", "landline-3-digit-code",
                               "international", "unanswerable", "mix"};
const char* const PathNames[] = {"library", "floor", "bare", "english"};

// Keeps the fastest of every benchmark's repetitions ("min"), or its one run
// when it is not repeated: on a shared machine other work only adds time.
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
    // Real nanoseconds per iteration of the run's fastest repetition (of
    // all threads together), or 0 when the figure is missing.
    double Nanoseconds(const std::string& run) const {
        const auto found = Figures.find(run);
        return found == Figures.end() ? 0 : found->second.GetAdjustedRealTime();
    }
};

// The mix repeated to lines numbers, one per line.
int WriteMix(const Workloads& w, const char* path, long lines) {
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return 1;
    const NumberPool& mix = w.ByName.at("mix").Random;
    for (long i = 0; i < lines; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) % mix.Size();
        std::fwrite(mix.Number8(at), 1, mix.Length8[at] + 1, out);  // with its LF
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

std::string Register(const std::string& kind, const char* name, bool random, int path) {
    return kind + "/" + name + (random ? "/random/" : "/hot/") + PathNames[path];
}

std::string Timed(const std::string& name) { return name + "/real_time";
}

}  // namespace

int main(int argc, char** argv) {
    std::string dataSet = "bundled";
    const char* mixFile = nullptr;
    long mixLines = 0;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--data-set" && i + 1 < argc) {
            dataSet = argv[++i];
        } else if (arg == "--write-mix" && i + 2 < argc) {
            mixFile = argv[i + 1];
            mixLines = std::atol(argv[i + 2]);
            i += 2;
        } else {
            rest.push_back(argv[i]);
        }
    }
    std::string folder = WHEREABOUTS_BUNDLED_DATA_DIR;
    std::filesystem::path largest;
    if (dataSet == "largest") {
        largest = std::filesystem::temp_directory_path() / ("whereabouts-largest-" + std::to_string(::getpid()));
        WriteLargestDataSet(largest);
        folder = largest.string() + "/";
    } else if (dataSet != "bundled") {
        std::fprintf(stderr, "--data-set is bundled or largest, not %s\n", dataSet.c_str());
        return 2;
    }
    DataSetRegion region(folder);
    if (!largest.empty()) std::filesystem::remove_all(largest);
    if (!region.Loaded()) {
        std::fprintf(stderr, "the data set at %s did not load\n", folder.c_str());
        return 1;
    }
    Workloads workloads;
    workloads.DataSet = dataSet;
    workloads.Tables = TakeTables();
    const DirectIndex index(workloads.Tables);
    workloads.Index = &index;
    MakeWorkloads(&workloads);
    if (!CheckWorkloads(workloads)) return 1;
    The = &workloads;
    if (mixFile != nullptr) return WriteMix(workloads, mixFile, mixLines);

    auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    auto add = [&](const std::string& name, auto function, const char* workload, bool random, Path path) {
        return benchmark::RegisterBenchmark(name.c_str(), function, workload, random, path)
            ->UseRealTime()
            ->ComputeStatistics("min", fastest);
    };
    for (const char* name : Classes)
        for (bool random : {false, true})
            for (int path = 0; path < 4; ++path)
                add(Register("query", name, random, path), Query, name, random, static_cast<Path>(path));
    for (const char* name : {"mobile", "plain-mix"})
        for (bool random : {false, true})
            for (int path = 0; path < 2; ++path)
                add(Register("answer8", name, random, path), Answer8, name, random, static_cast<Path>(path));
    for (bool random : {false, true})
        for (int path = 0; path < 2; ++path)
            add(Register("batch", "plain-mix", random, path), Batch, "plain-mix", random, static_cast<Path>(path));
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<int> threadCounts;
    for (int n = 1; n < cores; n *= 2) threadCounts.push_back(n);
    threadCounts.push_back(cores);
    for (int path = 0; path < 2; ++path) {
        auto* threads = add(std::string("threads/mix/") + PathNames[path], Query, "mix", true, static_cast<Path>(path));
        for (int n : threadCounts) threads->Threads(n);
    }

    int benchmarkArgc = static_cast<int>(rest.size());
    benchmark::Initialize(&benchmarkArgc, rest.data());
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const std::string set = "[" + dataSet + "] ";
    std::printf("\nfigure\tmeasured\treference\tratio\tgoal\n");
    for (const char* name : Classes) {
        for (bool random : {false, true}) {
            const double l = reporter.Nanoseconds(Timed(Register("query", name, random, 0)));
            const double f = reporter.Nanoseconds(Timed(Register("query", name, random, 1)));
            const double b = reporter.Nanoseconds(Timed(Register("query", name, random, 2)));
            if (l == 0 || f == 0) continue;
            std::printf("%sGetWhereabouts %s, %s\t%.1f ns\tfloor %.1f ns, bare search %.1f ns\t%.2fx\t<= 3x\n", set.c_str(),
                        name, random ? "random" : "hot", l, f, b, l / f);
        }
    }
    // The answer in English against the Chinese one of the same numbers.
    for (const char* name : Classes) {
        for (bool random : {false, true}) {
            const double l = reporter.Nanoseconds(Timed(Register("query", name, random, 0)));
            const double e = reporter.Nanoseconds(Timed(Register("query", name, random, 3)));
            if (l == 0 || e == 0) continue;
            std::printf("%sanswer in English %s, %s\t%.1f ns\tChinese %.1f ns\t%.2fx\t<= 1.20x\n", set.c_str(), name,
                        random ? "random" : "hot", e, l, e / l);
        }
    }
    for (const char* name : {"mobile", "plain-mix"}) {
        for (bool random : {false, true}) {
            const double l = reporter.Nanoseconds(Timed(Register("answer8", name, random, 0)));
            const double f = reporter.Nanoseconds(Timed(Register("answer8", name, random, 1)));
            if (l == 0 || f == 0) continue;
            std::printf("%sWhereaboutsGetAnswer %s, %s\t%.1f ns\tfloor %.1f ns\t%.2fx\t<= 3x\n", set.c_str(), name,
                        random ? "random" : "hot", l, f, l / f);
        }
    }
    for (bool random : {false, true}) {
        const double l = reporter.Nanoseconds(Timed(Register("batch", "plain-mix", random, 0))) / BatchNumbers;
        const double f = reporter.Nanoseconds(Timed(Register("batch", "plain-mix", random, 1))) / BatchNumbers;
        if (l == 0 || f == 0) continue;
        std::printf("%sWhereaboutsLookUpBatch plain-mix, %s\t%.1f ns per number\tdirect batch %.1f ns\t%.2fx\t<= 2x\n",
                    set.c_str(), random ? "random" : "hot", l, f, l / f);
    }
    double single[2] = {0, 0};
    for (int n : threadCounts) {
        double perSecond[2];
        for (int path = 0; path < 2; ++path) {
            const double ns = reporter.Nanoseconds(Timed(std::string("threads/mix/") + PathNames[path]) +
                                                   "/threads:" + std::to_string(n));
            perSecond[path] = ns > 0 ? 1e9 / ns : 0;
            if (n == 1) single[path] = perSecond[path];
        }
        if (single[0] == 0 || single[1] == 0) continue;
        std::printf("%smix, random, on %d threads\t%.2f M queries/s\tfloor %.2f of linear\t%.2f of linear\t>= 0.85\n",
                    set.c_str(), n, perSecond[0] / 1e6, perSecond[1] / (n * single[1]), perSecond[0] / (n * single[0]));
    }
    benchmark::Shutdown();
    return 0;
}
