/*
 * Renders each data set as sorted maps from a key to the full text of its answer, then compares
 * the two maps of each kind. DiffAnswers decodes both sets, has one function per kind build the
 * maps, and passes each pair to Compare, which adds to shared counts and lines. Table indexes are
 * turned into names before anything is compared, so renumbered names make no difference.
 * CountsLine works on the finished result alone.
 */
#include "datakit/data_set_diff.h"

#include <map>

#include "datakit/utf_text.h"

namespace whereabouts::datakit {

namespace {

using Answers = std::map<std::string, std::string>;  // key as written -> answer

// Compares two maps of answers, keys in order, and joins runs of blocks
// (keys one apart with the same change) into one line.
void Compare(const Answers& a, const Answers& b, bool blocks, AnswerDifferences::Counts& counts,
             std::vector<std::string>& lines) {
    // The run still open, not yet in lines. Kind 0 means that there is none.
    struct Run {
        char Kind = 0;
        std::string First, Last, Old, New;
        long long LastNumber = -2;
    } run;
    // Writes the open run as one line and closes it. With no run open it does nothing, so the
    // first add can call it too.
    auto flush = [&] {
        if (run.Kind == 0) return;
        const std::string keys = run.First + (run.Last != run.First ? "-" + run.Last : "");
        if (run.Kind == '~')
            lines.push_back("~ " + keys + " " + run.Old + " → " + run.New);
        else
            lines.push_back(std::string(1, run.Kind) + " " + keys + " " + (run.Kind == '+' ? run.New : run.Old));
        run.Kind = 0;
    };
    auto add = [&](char kind, const std::string& key, const std::string& old, const std::string& now) {
        // Only block keys are parsed as numbers; for other kinds the number is a filler, as their
        // keys are never joined.
        const long long number = blocks ? std::stoll(key) : -10;
        // The quotient by 100000 is the prefix, so a run stays within one table: 1399998 and
        // 1399999 join (both 13), but 1400000 follows 1399999 and starts a new run (14). An
        // unchanged block in between leaves a gap in the numbers and ends the run as well.
        if (blocks && run.Kind == kind && number == run.LastNumber + 1 && number / 100000 == run.LastNumber / 100000 &&
            old == run.Old && now == run.New) {
            run.Last = key;
            run.LastNumber = number;
            return;
        }
        flush();
        run = {kind, key, key, old, now, number};
    };
    // Walks both sorted maps in step; the smaller key is missing from the other side. Counts go up
    // per key, not per line: ten joined blocks are one line but count as 10.
    auto ia = a.begin(), ib = b.begin();
    while (ia != a.end() || ib != b.end()) {
        // The end tests come first because neither iterator may be dereferenced at its end.
        if (ib == b.end() || (ia != a.end() && ia->first < ib->first)) {
            ++counts.Removed;
            add('-', ia->first, ia->second, "");
            ++ia;
        } else if (ia == a.end() || ib->first < ia->first) {
            ++counts.Added;
            add('+', ib->first, "", ib->second);
            ++ib;
        } else {
            if (ia->second != ib->second) {
                ++counts.Changed;
                add('~', ia->first, ia->second, ib->second);
            }
            ++ia;
            ++ib;
        }
    }
    // The last run has no later add to push it out; without this its line would be lost.
    flush();
}

// An index past the table gives "?" instead of a read beyond its end.
std::string Name(const std::vector<std::u16string>& names, std::size_t i) {
    return i < names.size() ? ToUtf8(names[i]) : "?";
}

// An English name as an English answer shows it: the Chinese name where
// there is no English one.
std::string English(const std::vector<std::u16string>& english, const std::vector<std::u16string>& chinese,
                    std::size_t i) {
    return i < english.size() && !english[i].empty() ? ToUtf8(english[i]) : Name(chinese, i);
}

std::string ProvinceEnglish(const DataSetTables& t, std::size_t p) {
    if (p >= t.Names.Provinces.size()) return "?";
    // The conditional yields a temporary string, which the const reference keeps alive to the end
    // of the function.
    const std::u16string& name = p < t.English.Provinces.size() ? t.English.Provinces[p].Name : u"";
    return name.empty() ? ToUtf8(t.Names.Provinces[p].Name) : ToUtf8(name);
}

std::string CityEnglish(const DataSetTables& t, std::size_t p, std::size_t c) {
    if (p >= t.Names.Provinces.size()) return "?";
    // A named empty list lets the conditional below pick between two existing vectors without
    // copying one. With it, English finds no entry and falls back to the Chinese city name.
    static const std::vector<std::u16string> none;
    return English(p < t.English.Provinces.size() ? t.English.Provinces[p].Cities : none,
                   t.Names.Provinces[p].Cities, c);
}

// Whether a record's province and city are one name (a municipality).
bool OneName(const DataSetTables& t, std::size_t p, std::size_t c) {
    // Compares the Chinese names, so the result is the same whether or not the set has English
    // ones.
    return p < t.Names.Provinces.size() && c < t.Names.Provinces[p].Cities.size() &&
           t.Names.Provinces[p].Name == t.Names.Provinces[p].Cities[c];
}

// One decision for both sets: if only one side carried the English part, every answer would count
// as changed.
bool WithEnglish(const DataSetTables& a, const DataSetTables& b) { return a.HasEnglish || b.HasEnglish; }

Answers MobileAnswers(const DataSetTables& t, bool english) {
    Answers answers;
    for (const auto& [prefix, records] : t.HandSets)
        for (const auto& r : records) {
            std::string answer = DescribeBlock(t.Names, r);
            if (english) {
                // Carrier entries are structures, while English takes plain names; the copy keeps
                // their order, so CarrierIndex still fits.
                std::vector<std::u16string> carriers;
                for (const auto& c : t.Names.Carriers) carriers.push_back(c.Name);
                // A municipality is named once, any other place as "Jiangsu, Lianyungang".
                answer += " / " + (OneName(t, r.ProvinceIndex, r.CityIndex)
                                       ? CityEnglish(t, r.ProvinceIndex, r.CityIndex)
                                       : ProvinceEnglish(t, r.ProvinceIndex) + ", " +
                                             CityEnglish(t, r.ProvinceIndex, r.CityIndex)) +
                          " " + English(t.English.Carriers, carriers, r.CarrierIndex);
            }
            answers[BlockDigits(prefix, r.Key)] = answer;
        }
    return answers;
}

Answers LandlineAnswers(const DataSetTables& t, bool english) {
    Answers answers, inEnglish;
    for (const auto& r : t.CityCodes) {
        const std::string code = "0" + std::to_string(r.AreaCode);
        // Records that share an area code build one answer: the first gives the province, and each
        // adds its city. Two records of code 28 with cities A and B in province P give "028" the
        // answer "P，A，B". Record order shows in the text, so B before A is a different answer.
        std::string& answer = answers[code];
        const bool known = r.ProvinceIndex < t.Names.Provinces.size();
        const std::string province = known ? ToUtf8(t.Names.Provinces[r.ProvinceIndex].Name) : "?";
        if (answer.empty()) answer = province;
        answer += "，" + (known ? Name(t.Names.Provinces[r.ProvinceIndex].Cities, r.CityIndex) : "?");
        std::string& en = inEnglish[code];
        if (en.empty()) en = ProvinceEnglish(t, r.ProvinceIndex);
        en += ", " + CityEnglish(t, r.ProvinceIndex, r.CityIndex);
    }
    // Added only after all records are read, since the English part follows the complete Chinese
    // list.
    if (english)
        for (auto& [code, answer] : answers) answer += " / " + inEnglish[code];
    return answers;
}

Answers InternationalAnswers(const DataSetTables& t, bool english) {
    Answers answers, inEnglish;
    for (const auto& r : t.CountryCodes) {
        const std::string code = "+" + std::to_string(r.CallingCode);
        std::string& answer = answers[code];
        // Countries that share a calling code are listed in record order; the separator is left
        // out before the first.
        answer += (answer.empty() ? "" : "，") + Name(t.Names.Countries, r.NameIndex);
        std::string& en = inEnglish[code];
        en += (en.empty() ? "" : ", ") + English(t.English.Countries, t.Names.Countries, r.NameIndex);
    }
    if (english)
        for (auto& [code, answer] : answers) answer += " / " + inEnglish[code];
    return answers;
}

// The zones of every prefix, "+86 Asia/Shanghai".
Answers TimeZoneAnswers(const DataSetTables& t) {
    Answers answers;
    for (const auto& r : t.TimeZones.Codes) {
        std::string& answer = answers["+" + std::to_string(r.Prefix)];
        answer += (answer.empty() ? "" : " ") + Name(t.TimeZones.Names, r.ZoneIndex);
    }
    return answers;
}

// The kind of every prefix and length, "95588/5 short standard_rate".
Answers NumberKindAnswers(const DataSetTables& t) {
    Answers answers;
    for (const auto& r : t.NumberKinds) {
        std::string prefix = std::to_string(r.Prefix);
        // Restores leading zeros lost in the number: prefix 12 with 4 digits becomes "0012",
        // distinct from a plain "12". The size test also keeps the unsigned subtraction from
        // wrapping.
        if (prefix.size() < r.PrefixDigits) prefix.insert(0, r.PrefixDigits - prefix.size(), '0');
        const char* kind = NumberKindName(r.Kind);
        const char* cost = NumberCostName(r.Cost);
        // The length is part of the key, so one prefix can have a separate kind for each number
        // length. A missing cost name leaves out its space too.
        answers[prefix + "/" + std::to_string(r.NumberDigits)] =
            std::string(kind != nullptr ? kind : "?") + (cost != nullptr && *cost != 0 ? std::string(" ") + cost : "");
    }
    return answers;
}

}  // namespace

AnswerDifferences DiffAnswers(const DataSetFiles& a, const DataSetFiles& b) {
    const DataSetTables ta = DecodeDataSet(a), tb = DecodeDataSet(b);
    AnswerDifferences d;
    const bool english = WithEnglish(ta, tb);
    // Every call appends to the same Lines, so the order of the calls is the order of the kinds in
    // the output.
    Compare(MobileAnswers(ta, english), MobileAnswers(tb, english), true, d.Mobile, d.Lines);
    Compare(LandlineAnswers(ta, english), LandlineAnswers(tb, english), false, d.Landline, d.Lines);
    Compare(InternationalAnswers(ta, english), InternationalAnswers(tb, english), false, d.International, d.Lines);
    d.WithTimeZones = ta.HasTimeZones || tb.HasTimeZones;
    if (d.WithTimeZones) Compare(TimeZoneAnswers(ta), TimeZoneAnswers(tb), false, d.TimeZones, d.Lines);
    d.WithNumberKinds = ta.HasNumberKinds || tb.HasNumberKinds;
    if (d.WithNumberKinds) Compare(NumberKindAnswers(ta), NumberKindAnswers(tb), false, d.NumberKinds, d.Lines);
    return d;
}

std::string CountsLine(const AnswerDifferences& d) {
    auto part = [](const char* kind, const AnswerDifferences::Counts& c) {
        return std::string(kind) + ": " + std::to_string(c.Added) + " added, " + std::to_string(c.Removed) +
               " removed, " + std::to_string(c.Changed) + " changed";
    };
    // The optional tables are counted where they differ.
    auto changed = [](const AnswerDifferences::Counts& c) { return c.Added + c.Removed + c.Changed != 0; };
    // The first three kinds appear even with zero counts; an optional table that is present but
    // equal in both sets adds nothing.
    return part("mobile blocks", d.Mobile) + "; " + part("area codes", d.Landline) + "; " +
           part("calling codes", d.International) +
           (changed(d.TimeZones) ? "; " + part("time-zone prefixes", d.TimeZones) : "") +
           (changed(d.NumberKinds) ? "; " + part("number kinds", d.NumberKinds) : "");
}

}  // namespace whereabouts::datakit
