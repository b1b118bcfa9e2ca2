// Time per GetWhereabouts call on a full-size synthetic region: 20 handset
// tables about half full, a few thousand area-code records and a few
// hundred calling codes. Numbers are prepared before timing starts.
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fixture_region.h"
#include "number_text.h"
#include "whereabouts.h"

namespace {

using whereabouts::bench::Digits;


using whereabouts::CityCodeRecord;
using whereabouts::CountryCodeRecord;
using whereabouts::HandSetCodeRecord;
using whereabouts::testing::FixtureData;
using whereabouts::testing::FixtureProvince;
using whereabouts::testing::FixtureRegion;

constexpr int HandSetPrefixes[] = {13, 14, 15, 16, 17, 18, 19, 11, 12, 10,
                                   20, 21, 22, 23, 24, 25, 26, 27, 28, 29};

struct Workload {
    FixtureData Data;
    std::vector<std::u16string> Mobile, Landline, International;
};

// Joins parts without operator+, which draws false -Wrestrict warnings from
// GCC 12 on UTF-16 strings.
std::u16string Text(std::initializer_list<std::u16string_view> parts) {
    std::u16string text;
    for (auto part : parts) text.append(part);
    return text;
}

Workload MakeWorkload() {
    Workload w;
    std::mt19937 random(20240601);

    for (int p = 0; p < 34; ++p) {
        FixtureProvince province{Text({u"省", Digits(p, 2)}), {}};
        for (int c = 0; c < 40; ++c) province.Cities.push_back(Text({u"市", Digits(p * 40 + c, 4)}));
        w.Data.Provinces.push_back(province);
    }

    // Handset tables: every other key, so about 50000 records each. Prefixes
    // 10 and 20 to 29 do not occur as mobile numbers (the rules send 10... and
    // 2... elsewhere) but still take their share of the region.
    for (int prefix : HandSetPrefixes) {
        std::vector<HandSetCodeRecord> records;
        for (std::int32_t key = 0; key < 100000; key += 2) {
            records.push_back({key, std::uint8_t(key % 34), std::uint8_t(key % 40), 0, 0});
        }
        w.Data.HandSetTables.push_back({prefix, std::move(records), {}});
    }

    // Area codes 10, 20 to 29 and 300 to 999, some with runs of several
    // cities (01x is a mobile number written with the trunk digit, so 11 to
    // 19 are no area codes, nor is 86x, which reads as the home prefix).
    // Written numbers take a 4-digit key first, so most 3-digit codes
    // resolve on the second try.
    for (int code = 10; code <= 999; ++code) {
        if ((code > 10 && code < 20) || (code >= 30 && code < 300) || code / 10 == 86) continue;
        const int cities = 1 + code % 4;
        for (int c = 0; c < cities; ++c) {
            w.Data.CityCodes.push_back(
                {std::uint16_t(code), std::uint8_t(code % 34), std::uint8_t((code + c) % 40)});
        }
    }
    // Some 4-digit codes as well, so the first try hits now and then.
    std::vector<CityCodeRecord> four;
    for (int code = 3000; code <= 9999; code += 7) {
        if (code / 100 != 86) four.push_back({std::uint16_t(code), 1, 1});
    }
    w.Data.CityCodes.insert(w.Data.CityCodes.end(), four.begin(), four.end());

    // A few hundred calling codes of 1 to 4 digits, a few shared.
    for (std::uint32_t code = 1; code <= 9999; code += (code < 100 ? 1 : 37)) {
        const int countries = (code % 50 == 0) ? 3 : 1;
        for (int c = 0; c < countries; ++c) {
            w.Data.CountryCodes.push_back({code, std::uint32_t(w.Data.CountryNames.size())});
            w.Data.CountryNames.push_back(Text({u"国家", Digits(w.Data.CountryNames.size(), 4)}));
        }
    }

    std::uniform_int_distribution<int> prefixOf(0, 6);  // mobile numbers use 13 to 19
    std::uniform_int_distribution<std::uint64_t> rest(0, 99999999);
    std::uniform_int_distribution<std::uint64_t> evenKey(0, 49999);
    std::uniform_int_distribution<std::size_t> cityCodeOf(0, w.Data.CityCodes.size() - 1);
    std::uniform_int_distribution<std::size_t> callingCodeOf(0, w.Data.CountryCodes.size() - 1);
    for (int i = 0; i < 4096; ++i) {
        const int prefix = HandSetPrefixes[prefixOf(random)];
        // Every mobile number lies in a block the tables hold: an even key.
        w.Mobile.push_back(Text({Digits(prefix, 2), Digits(2 * evenKey(random), 5), Digits(rest(random), 4)}));

        const int code = w.Data.CityCodes[cityCodeOf(random)].AreaCode;
        const int width = code < 100 ? 2 : (code < 1000 ? 3 : 4);
        w.Landline.push_back(Text({u"0", Digits(code, width), Digits(rest(random), 8)}));

        const std::uint32_t calling = w.Data.CountryCodes[callingCodeOf(random)].CallingCode;
        const int cwidth = calling < 10 ? 1 : (calling < 100 ? 2 : (calling < 1000 ? 3 : 4));
        w.International.push_back(Text({u"+", Digits(calling, cwidth), Digits(rest(random), 8)}));
    }
    return w;
}

const Workload& TheWorkload() {
    static const Workload workload = MakeWorkload();
    return workload;
}

void RunQueries(benchmark::State& state, const std::vector<const char16_t*>& numbers) {
    FixtureRegion region(TheWorkload().Data);
    char16_t answer[WHEREABOUTS_ANSWER_UNITS];
    std::size_t i = 0;
    std::int64_t answered = 0;
    for (auto _ : state) {
        const int result = GetWhereabouts(numbers[i], answer);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(answer);
        answered += (result == WHEREABOUTS_ANSWERED);
        if (++i == numbers.size()) i = 0;
    }
    state.counters["answered"] = benchmark::Counter(double(answered) / double(state.iterations()));
}

std::vector<const char16_t*> Pointers(const std::vector<std::u16string>& texts) {
    std::vector<const char16_t*> pointers;
    for (const auto& text : texts) pointers.push_back(text.c_str());
    return pointers;
}

void BM_Mobile(benchmark::State& state) { RunQueries(state, Pointers(TheWorkload().Mobile)); }
void BM_Landline(benchmark::State& state) { RunQueries(state, Pointers(TheWorkload().Landline)); }
void BM_International(benchmark::State& state) {
    RunQueries(state, Pointers(TheWorkload().International));
}
void BM_Mix(benchmark::State& state) {
    const Workload& w = TheWorkload();
    std::vector<const char16_t*> mix;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> kind(0, 2);
    for (std::size_t i = 0; i < w.Mobile.size(); ++i) {
        const int k = kind(random);
        mix.push_back(k == 0 ? w.Mobile[i].c_str() : k == 1 ? w.Landline[i].c_str() : w.International[i].c_str());
    }
    RunQueries(state, mix);
}

BENCHMARK(BM_Mobile);
BENCHMARK(BM_Landline);
BENCHMARK(BM_International);
BENCHMARK(BM_Mix);

}  // namespace

BENCHMARK_MAIN();
