#include "dataset/build_answer_index.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/utf8_text.h"
#include "dataset/data_files.h"
#include "dataset/data_set_retry.h"
#include "dataset/optional_tables.h"
#include "query/answer_index.h"
#include "query/compose_answer.h"
#include "query/query_object.h"
#include "query/resolve_number.h"
#include "query/table_searches.h"

namespace whereabouts {
namespace {

constexpr std::uint64_t Align8(std::uint64_t n) { return (n + 7) / 8 * 8; }

// Bytes of the finished texts, both encodings with their NULs and a byte to
// keep the next answer's UTF-16 aligned, that each source can give at most:
// a block's answer is a province, a separator and a city (17 units); a run
// of n area-code records gives at most 9 (n + 1) units, one of n
// calling-code records at most 17 n.
constexpr std::uint64_t HandsetAnswerBytes = 2 * 18 + 3 * 17 + 2;           // 89
constexpr std::uint64_t AreaCodeRecordBytes = 2 * 18 + 3 * 18 + 2 + 2;      // 94: per record, runs counted in
constexpr std::uint64_t CallingCodeRecordBytes = 2 * 17 + 3 * 17 + 2 + 2;   // 89
// The same for the English answers: each part's English name takes at most
// 32 units (its Chinese name, in its place, fewer) and a separator 2, so a
// block's answer at most 66 units, an area-code run 34 (n + 1) and a
// calling-code run 34 n.
constexpr std::uint64_t HandsetEnglishBytes = 2 * 67 + 3 * 66 + 2;          // 334
constexpr std::uint64_t AreaCodeRecordEnglishBytes = 5 * 68 + 2 + 2;         // 344
constexpr std::uint64_t CallingCodeRecordEnglishBytes = 5 * 34 + 2 + 2;      // 174

// Ids are 16 bits; 0 names no answer and NoId stands for "known to have none"
// in the working tables.
constexpr std::uint16_t NoId = 0xFFFF;
constexpr std::uint32_t MaxAnswers = NoId;  // ids 1 to 0xFFFE

struct Plan {
    int HandsetTables = 0;            // prefixes 11 to 19 with a planned table
    std::uint64_t HandsetAnswers = 0;  // distinct block answers at most
    std::uint64_t AreaCodeRecords = 0;
    std::uint64_t CallingCodeRecords = 0;
    std::uint64_t Blocks = 0;
    std::uint64_t Answers = 0;  // ids at most, 0 included
    std::uint64_t TextBytes = 0;
    bool English = false;  // the data set has English names: answers in English too
    std::uint64_t EnglishTextBytes = 0;
};

Plan PlanIndex() {
    const CQueryWhereabouts& q = OpeningQueryObject();
    Plan plan;
    bool seen[IndexedHandsetPrefixes] = {};
    std::uint64_t records = 0;
    const int entries = std::clamp(q.HandSetDirectoryCount, 0, HandSetDirectorySlots);
    for (int i = 0; i < entries; ++i) {
        const int slot = q.HandSetDirectory[i].Prefix - FirstIndexedHandsetPrefix;
        if (slot < 0 || slot >= IndexedHandsetPrefixes) continue;
        records += q.HandSetDirectory[i].Size / sizeof(HandSetCodeRecord);
        if (!seen[slot]) ++plan.HandsetTables;
        seen[slot] = true;
    }
    const std::uint64_t pairs = std::uint64_t{q.ProvinceAndCitySize / sizeof(ProvinceAndCityEntry)} * CitiesPerProvince;
    plan.HandsetAnswers = std::min(records, pairs);
    plan.AreaCodeRecords = q.CityCodeSize / sizeof(CityCodeRecord);
    plan.CallingCodeRecords = q.CountryCodeSize / sizeof(CountryCodeRecord);
    plan.Blocks = std::min<std::uint64_t>(plan.CallingCodeRecords, 900);  // first digits 100 to 999
    plan.Answers = 1 + plan.HandsetAnswers + std::min<std::uint64_t>(plan.AreaCodeRecords, LandlineKeyEntries) +
                   plan.CallingCodeRecords;
    plan.TextBytes = HandsetAnswerBytes * plan.HandsetAnswers + AreaCodeRecordBytes * plan.AreaCodeRecords +
                     CallingCodeRecordBytes * plan.CallingCodeRecords;
    plan.English = OptionalTableSize(ProvinceAndCityEnFile) != 0 || OptionalTableSize(CarrierNameEnFile) != 0 ||
                   OptionalTableSize(CountryNameEnFile) != 0;
    if (plan.English)
        plan.EnglishTextBytes = HandsetEnglishBytes * plan.HandsetAnswers +
                                AreaCodeRecordEnglishBytes * plan.AreaCodeRecords +
                                CallingCodeRecordEnglishBytes * plan.CallingCodeRecords;
    return plan;
}

// A calling code that the search finds, and its run.
struct CallingCodeHit {
    std::uint32_t Value;
    CodeRun Run;
};

class Builder {
public:
    Builder(const CQueryWhereabouts& query, unsigned char* index, std::uint64_t room)
        : Q_(query), Index_(index), Room_(room) {}

    std::uint32_t Build() {
        const Plan plan = PlanIndex();
        if (plan.Answers > MaxAnswers + 1) return 0;
        CityCodes_ = CityCodeRecordCount(Q_);
        CountryCodes_ = CountryCodeRecordCount(Q_);
        PairIds_.reset(new (std::nothrow) std::uint16_t[256 * 256]());
        AreaRunIds_.reset(new (std::nothrow) std::uint16_t[CityCodes_ + 1]());
        CallingRunIds_.reset(new (std::nothrow) std::uint16_t[CountryCodes_ + 1]());
        if (!PairIds_ || !AreaRunIds_ || !CallingRunIds_ || !FindCallingCodeHits()) return 0;

        // The layout: head, handset tables, landline, the two tables of
        // short international keys, the blocks, the sources and answers of
        // every id the plan allows, the texts.
        std::uint64_t at = Align8(sizeof(AnswerIndexHeader));
        auto take = [&](std::uint64_t bytes) {
            const std::uint64_t start = at;
            at += Align8(bytes);
            return start;
        };
        std::uint64_t handsetAt[IndexedHandsetPrefixes] = {}, detailAt[IndexedHandsetPrefixes] = {};
        for (int i = 0; i < IndexedHandsetPrefixes; ++i) {
            const HandSetCodeRecord* records = nullptr;
            std::int32_t n = 0;
            if (!HandSetTableOf(Q_, FirstIndexedHandsetPrefix + i, &records, &n) || n == 0) continue;
            handsetAt[i] = take(HandsetKeyEntries * 2);
            detailAt[i] = take(HandsetKeyEntries * 2);
        }
        const std::uint64_t landlineAt = take(LandlineKeyEntries * 2);
        const std::uint64_t shortAt = take(InternationalShortEntries * 2);
        const std::uint64_t blockOfAt = take(InternationalShortEntries * 2);
        const std::uint64_t blocksAt = take(std::uint64_t{BlockCount_} * InternationalBlockEntries * 2);
        Capacity_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(plan.Answers, MaxAnswers));
        const std::uint64_t sourcesAt = take(std::uint64_t{Capacity_} * sizeof(AnswerSource));
        const std::uint64_t answersAt = take(std::uint64_t{Capacity_} * sizeof(FinishedAnswer));
        const std::uint64_t englishAt = plan.English ? take(std::uint64_t{Capacity_} * sizeof(FinishedAnswer)) : 0;
        const std::uint64_t textsAt = at;
        if (textsAt > Room_ || textsAt > 0xFFFFFFFFu) return 0;
        Sources_ = reinterpret_cast<AnswerSource*>(Index_ + sourcesAt);
        Answers_ = reinterpret_cast<FinishedAnswer*>(Index_ + answersAt);
        Texts_ = Index_ + textsAt;
        TextRoom_ = std::min<std::uint64_t>(Room_ - textsAt, 0xFFFFFFFFu - textsAt);

        for (int i = 0; i < IndexedHandsetPrefixes; ++i)
            if (handsetAt[i] != 0)
                FillHandsetKeys(FirstIndexedHandsetPrefix + i, Table(handsetAt[i]), Table(detailAt[i]));
        FillLandlineKeys(Table(landlineAt));
        FillInternationalKeys(Table(shortAt), Table(blockOfAt), Table(blocksAt));
        if (Failed_) return 0;
        const std::uint64_t chineseBytes = TextUsed_;
        // Without room for them (which the plan leaves only for tables
        // unlike any it knows), the English answers are left to the
        // searches.
        const bool english =
            plan.English && FillEnglishAnswers(reinterpret_cast<FinishedAnswer*>(Index_ + englishAt), chineseBytes);
        if (!english) TextUsed_ = chineseBytes;

        AnswerIndexHeader h{};
        h.Marker = AnswerIndexMarker;
        h.HeaderBytes = sizeof h;
        h.AnswerCount = Count_;
        for (int i = 0; i < IndexedHandsetPrefixes; ++i) {
            h.HandsetAt[i] = static_cast<std::uint32_t>(handsetAt[i]);
            h.HandsetDetailAt[i] = static_cast<std::uint32_t>(detailAt[i]);
        }
        h.LandlineAt = static_cast<std::uint32_t>(landlineAt);
        h.InternationalShortAt = static_cast<std::uint32_t>(shortAt);
        h.InternationalBlockOfAt = static_cast<std::uint32_t>(blockOfAt);
        h.InternationalBlocksAt = static_cast<std::uint32_t>(blocksAt);
        h.InternationalBlockCount = BlockCount_;
        h.SourcesAt = static_cast<std::uint32_t>(sourcesAt);
        h.LanguageCount = english ? 2 : 1;
        h.Languages[0] = AnswerTexts{static_cast<std::uint32_t>(answersAt), static_cast<std::uint32_t>(textsAt),
                                     static_cast<std::uint32_t>(chineseBytes), 0};
        if (english)
            h.Languages[EnglishAnswers] =
                AnswerTexts{static_cast<std::uint32_t>(englishAt), static_cast<std::uint32_t>(textsAt + chineseBytes),
                            static_cast<std::uint32_t>(TextUsed_ - chineseBytes), 0};
        h.IndexBytes = static_cast<std::uint32_t>(Align8(textsAt + TextUsed_));
        std::memcpy(Index_, &h, sizeof h);
        return h.IndexBytes;
    }

private:
    std::uint16_t* Table(std::uint64_t at) { return reinterpret_cast<std::uint16_t*>(Index_ + at); }

    // Stores a finished text in both encodings for answer *a, at offsets
    // from base (where its language's texts begin); false when there is no
    // room.
    bool StoreText(const char16_t* text, FinishedAnswer* a, std::uint64_t base) {
        std::size_t units = 0;
        while (text[units] != 0) ++units;
        const std::uint64_t need = 2 * units + 2 + 3 * units + 1 + 1;
        if (TextUsed_ + need > TextRoom_) return false;
        a->Utf16At = static_cast<std::uint32_t>(TextUsed_ - base);
        a->Utf16Units = static_cast<std::uint16_t>(units);
        std::memcpy(Texts_ + TextUsed_, text, 2 * units + 2);
        TextUsed_ += 2 * units + 2;
        a->Utf8At = static_cast<std::uint32_t>(TextUsed_ - base);
        const std::size_t bytes = text::EncodeUtf8(text, reinterpret_cast<char*>(Texts_ + TextUsed_));
        a->Utf8Bytes = static_cast<std::uint16_t>(bytes);
        Texts_[TextUsed_ + bytes] = 0;
        TextUsed_ += (bytes + 1 + 1) / 2 * 2;
        return true;
    }

    // The id of a composed answer: kept once, with its source.
    std::uint16_t Keep(NumberKind kind, std::uint32_t of, const AnswerSlots& slots, int filled) {
        if (filled == 0) return NoId;
        char16_t text[ComposedAnswerUnits];
        ComposeAnswer(slots, kind, filled, text);
        if (Count_ == Capacity_ || !StoreText(text, &Answers_[Count_], 0)) {
            Failed_ = true;
            return NoId;
        }
        const std::uint16_t id = static_cast<std::uint16_t>(Count_++);
        Sources_[id] = AnswerSource{static_cast<std::uint32_t>(kind), of};
        return id;
    }

    // The English answer of every id, composed from its source's records
    // as an English lookup composes it, after the texts from base on.
    bool FillEnglishAnswers(FinishedAnswer* answers, std::uint64_t base) {
        for (std::uint32_t id = 1; id < Count_; ++id) {
            AnswerSlots slots;
            ClearSlots(&slots);
            EnglishNames names{};
            const Resolution resolution = ResolveSource(Q_, Sources_[id], &slots, &names);
            if (!resolution.Answered) return false;
            char16_t text[ComposedAnswerUnits];
            ComposeEnglishAnswer(slots, names, resolution.Kind, resolution.SlotCount, text);
            if (!StoreText(text, &answers[id], base)) return false;
        }
        return true;
    }

    static void ClearSlots(AnswerSlots* slots) {
        for (auto& slot : slots->Slots) slot[0] = 0;
    }

    std::uint16_t HandsetAnswer(const HandSetCodeRecord& record) {
        const std::uint32_t pair = record.ProvinceIndex * 256u + record.CityIndex;
        std::uint16_t& id = PairIds_[pair];
        if (id == 0) {
            AnswerSlots slots;
            ClearSlots(&slots);
            id = Keep(NumberKind::Handset, pair, slots, FillHandsetSlots(Q_, record, &slots));
        }
        return id == NoId ? 0 : id;
    }

    std::uint16_t RunAnswer(NumberKind kind, const CodeRun& run) {
        std::uint16_t* ids = kind == NumberKind::Landline ? AreaRunIds_.get() : CallingRunIds_.get();
        std::uint16_t& id = ids[run.First];
        if (id == 0) {
            AnswerSlots slots;
            ClearSlots(&slots);
            const int filled = kind == NumberKind::Landline ? FillLandlineSlots(Q_, run, &slots)
                                                            : FillInternationalSlots(Q_, run, &slots);
            id = Keep(kind, static_cast<std::uint32_t>(run.First), slots, filled);
        }
        return id == NoId ? 0 : id;
    }

    // A table whose keys rise strictly is read once, record by record: the
    // search finds exactly its keys. Any other is asked key by key. Beside
    // each answer, the carrier and card type of the record.
    void FillHandsetKeys(int prefix, std::uint16_t* table, std::uint16_t* detail) {
        auto put = [&](const HandSetCodeRecord& record) {
            table[record.Key] = HandsetAnswer(record);
            detail[record.Key] = static_cast<std::uint16_t>(record.CarrierIndex * 256u + record.CardTypeIndex);
        };
        const HandSetCodeRecord* records = nullptr;
        std::int32_t n = 0;
        HandSetTableOf(Q_, prefix, &records, &n);
        bool rising = true;
        for (std::int32_t i = 1; i < n && rising; ++i) rising = records[i - 1].Key < records[i].Key;
        if (rising) {
            for (std::int32_t i = 0; i < n; ++i)
                if (records[i].Key >= 0 && records[i].Key < static_cast<std::int32_t>(HandsetKeyEntries))
                    put(records[i]);
            return;
        }
        for (std::int32_t key = 0; key < static_cast<std::int32_t>(HandsetKeyEntries); ++key) {
            HandSetCodeRecord record;
            if (FindHandSetRecord(Q_, prefix, key, &record)) put(record);
        }
    }

    // Each key value: its code, then the code without its last digit.
    void FillLandlineKeys(std::uint16_t* table) {
        if (CityCodes_ == 0) return;
        std::unique_ptr<CodeRun[]> runs(new (std::nothrow) CodeRun[LandlineKeyEntries]());
        if (!runs) {
            Failed_ = true;
            return;
        }
        for (std::uint32_t code = 0; code < LandlineKeyEntries; ++code)
            if (!FindCityCodeRun(Q_, static_cast<std::int32_t>(code), &runs[code])) runs[code].Length = 0;
        for (std::uint32_t key = 1; key < LandlineKeyEntries; ++key) {
            const CodeRun& run = runs[key].Length > 0 ? runs[key] : runs[key / 10];
            if (run.Length > 0) table[key] = RunAnswer(NumberKind::Landline, run);
        }
    }

    // Every calling code of one to six digits that the search finds.
    bool FindCallingCodeHits() {
        Hits_.reset(new (std::nothrow) CallingCodeHit[CountryCodes_ + 1]);
        if (!Hits_) return false;
        const CountryCodeRecord* records = Q_.CountryCodeTable;
        for (std::int32_t i = 0; i < CountryCodes_; ++i) {
            const std::uint32_t value = records[i].CallingCode;
            if (value == 0 || value > 999999 || (i > 0 && records[i - 1].CallingCode == value)) continue;
            CodeRun run;
            if (FindCallingCodeRun(Q_, value, &run)) Hits_[HitCount_++] = CallingCodeHit{value, run};
        }
        std::sort(Hits_.get(), Hits_.get() + HitCount_,
                  [](const CallingCodeHit& a, const CallingCodeHit& b) { return a.Value < b.Value; });
        HitCount_ = static_cast<std::int32_t>(
            std::unique(Hits_.get(), Hits_.get() + HitCount_,
                        [](const CallingCodeHit& a, const CallingCodeHit& b) { return a.Value == b.Value; }) -
            Hits_.get());
        // A block for each first three digits (but 179) that a code of four
        // or more digits begins with.
        for (std::int32_t i = 0; i < HitCount_; ++i) {
            std::uint32_t first3 = Hits_[i].Value;
            if (first3 < 1000) continue;
            while (first3 >= 1000) first3 /= 10;
            if (first3 != 179 && BlockOf_[first3] == 0) BlockOf_[first3] = static_cast<std::uint16_t>(++BlockCount_);
        }
        return true;
    }

    // Whether the search finds the calling code value; *id its answer then
    // (0 when its run names a country that is not there: such a key gets
    // no answer, rather than that of a shorter code).
    bool CallingCodeAnswer(std::uint32_t value, std::uint16_t* id) {
        const CallingCodeHit* begin = Hits_.get();
        const CallingCodeHit* end = begin + HitCount_;
        const CallingCodeHit* hit = std::lower_bound(begin, end, value,
                                                     [](const CallingCodeHit& h, std::uint32_t v) { return h.Value < v; });
        if (hit == end || hit->Value != value) return false;
        *id = RunAnswer(NumberKind::International, hit->Run);
        return true;
    }

    // The longest calling code a key begins with: its own value's, else that
    // of the key without its last digit.
    void FillInternationalKeys(std::uint16_t* shortKeys, std::uint16_t* blockOf, std::uint16_t* blocks) {
        for (std::uint32_t key = 1; key < InternationalShortEntries; ++key) {
            if (key == 179) continue;
            std::uint16_t id = 0;
            shortKeys[key] = CallingCodeAnswer(key, &id) ? id : shortKeys[key / 10];
        }
        std::memcpy(blockOf, BlockOf_, sizeof BlockOf_);
        const CallingCodeHit* begin = Hits_.get();
        const CallingCodeHit* end = begin + HitCount_;
        for (std::uint32_t first3 = 100; first3 < InternationalShortEntries; ++first3) {
            if (BlockOf_[first3] == 0) continue;
            std::uint16_t* block = blocks + (BlockOf_[first3] - 1u) * InternationalBlockEntries;
            std::uint32_t scale = 10;
            for (int digits = 1; digits <= 3; ++digits, scale *= 10) {
                // The keys of these digits after first3 are one run of
                // values, and so are the codes among them: walked together.
                const std::uint32_t lowest = first3 * scale;
                const CallingCodeHit* hit = std::lower_bound(
                    begin, end, lowest, [](const CallingCodeHit& h, std::uint32_t v) { return h.Value < v; });
                for (std::uint32_t rest = 0; rest < scale; ++rest) {
                    std::uint16_t id = 0;
                    if (hit != end && hit->Value == lowest + rest) {
                        id = RunAnswer(NumberKind::International, hit->Run);
                        ++hit;
                    } else {
                        id = digits == 1 ? shortKeys[first3] : block[InternationalRestBase[digits - 1] + rest / 10];
                    }
                    block[InternationalRestBase[digits] + rest] = id;
                }
            }
        }
    }

    const CQueryWhereabouts& Q_;  // whose tables the index is built from
    unsigned char* Index_;
    std::uint64_t Room_;
    std::int32_t CityCodes_ = 0;
    std::int32_t CountryCodes_ = 0;
    std::unique_ptr<std::uint16_t[]> PairIds_, AreaRunIds_, CallingRunIds_;
    std::unique_ptr<CallingCodeHit[]> Hits_;
    std::int32_t HitCount_ = 0;
    std::uint16_t BlockOf_[InternationalShortEntries] = {};
    std::uint32_t BlockCount_ = 0;
    AnswerSource* Sources_ = nullptr;
    FinishedAnswer* Answers_ = nullptr;
    unsigned char* Texts_ = nullptr;
    std::uint64_t TextRoom_ = 0;
    std::uint64_t TextUsed_ = 0;
    std::uint32_t Count_ = 1;  // id 0 names no answer
    std::uint32_t Capacity_ = 0;
    bool Failed_ = false;
};

}  // namespace

std::uint64_t AnswerIndexRoom() {
    const Plan plan = PlanIndex();
    return Align8(sizeof(AnswerIndexHeader)) + plan.HandsetTables * 2 * Align8(HandsetKeyEntries * 2) +
           Align8(LandlineKeyEntries * 2) + 2 * Align8(InternationalShortEntries * 2) +
           Align8(plan.Blocks * InternationalBlockEntries * 2) + Align8(plan.Answers * sizeof(AnswerSource)) +
           Align8(plan.Answers * sizeof(FinishedAnswer)) + Align8(plan.TextBytes) +
           (plan.English ? Align8(plan.Answers * sizeof(FinishedAnswer)) + Align8(plan.EnglishTextBytes) : 0);
}

std::uint32_t BuildAnswerIndex(unsigned char* index, std::uint64_t room) {
    if (index == nullptr || reinterpret_cast<std::uintptr_t>(index) % 8 != 0 || room < sizeof(AnswerIndexHeader))
        return 0;
    return Builder(OpeningQueryObject(), index, room).Build();
}

}  // namespace whereabouts
