#include "data_set_diff.h"

#include <map>

#include "utf_text.h"

namespace whereabouts::datatool {

namespace {

using Answers = std::map<std::string, std::string>;  // key as written -> answer

// Compares two maps of answers, keys in order, and joins runs of blocks
// (keys one apart with the same change) into one line.
void Compare(const Answers& a, const Answers& b, bool blocks, AnswerDifferences::Counts& counts,
             std::vector<std::string>& lines) {
    // The run collected so far and not yet written. Kind is 0 when no run is open, otherwise the
    // sign that starts its line.
    struct Run {
        char Kind = 0;
        std::string First, Last, Old, New;
        long long LastNumber = -2;
    } run;
    // Writes the open run as one line and closes it. The old texts stay in run, but with Kind 0
    // add cannot extend them.
    auto flush = [&] {
        if (run.Kind == 0) return;
        const std::string keys = run.First + (run.Last != run.First ? "-" + run.Last : "");
        if (run.Kind == '~')
            lines.push_back("~ " + keys + " " + run.Old + " → " + run.New);
        else
            lines.push_back(std::string(1, run.Kind) + " " + keys + " " + (run.Kind == '+' ? run.New : run.Old));
        run.Kind = 0;
    };
    // Extends the open run or starts another. Unchanged blocks do not come here, so a gap in the
    // numbers ends a run: 1300001, 1300002 and 1300004 with the same change give 1300001-1300002
    // and 1300004.
    auto add = [&](char kind, const std::string& key, const std::string& old, const std::string& now) {
        const long long number = blocks ? std::stoll(key) : -10;
        // The division keeps a run within one two-digit prefix: 1399999 and 1400000 are
        // neighbours, but 13 and 14 differ, so they stay on separate lines.
        if (blocks && run.Kind == kind && number == run.LastNumber + 1 && number / 100000 == run.LastNumber / 100000 &&
            old == run.Old && now == run.New) {
            run.Last = key;
            run.LastNumber = number;
            return;
        }
        flush();
        run = {kind, key, key, old, now, number};
    };
    // Both maps are sorted by key, so the smaller of the two current keys is missing from the
    // other map. The order is that of text: +1242 comes before +20.
    auto ia = a.begin(), ib = b.begin();
    while (ia != a.end() || ib != b.end()) {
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
    // The last run has no later difference to push it out.
    flush();
}

Answers MobileAnswers(const DataSetTables& t) {
    Answers answers;
    for (const auto& [prefix, records] : t.HandSets)
        for (const auto& r : records) answers[BlockDigits(prefix, r.Key)] = DescribeBlock(t.Names, r);
    return answers;
}

std::string Name(const std::vector<std::u16string>& names, std::size_t i) {
    return i < names.size() ? ToUtf8(names[i]) : "?";
}

Answers LandlineAnswers(const DataSetTables& t) {
    Answers answers;
    for (const auto& r : t.CityCodes) {
        std::string& answer = answers["0" + std::to_string(r.AreaCode)];
        const bool known = r.ProvinceIndex < t.Names.Provinces.size();
        const std::string province = known ? ToUtf8(t.Names.Provinces[r.ProvinceIndex].Name) : "?";
        if (answer.empty()) answer = province;
        answer += "，" + (known ? Name(t.Names.Provinces[r.ProvinceIndex].Cities, r.CityIndex) : "?");
    }
    return answers;
}

Answers InternationalAnswers(const DataSetTables& t) {
    Answers answers;
    for (const auto& r : t.CountryCodes) {
        std::string& answer = answers["+" + std::to_string(r.CallingCode)];
        answer += (answer.empty() ? "" : "，") + Name(t.Names.Countries, r.NameIndex);
    }
    return answers;
}

}  // namespace

AnswerDifferences DiffAnswers(const DataSetFiles& a, const DataSetFiles& b) {
    const DataSetTables ta = DecodeDataSet(a), tb = DecodeDataSet(b);
    AnswerDifferences d;
    Compare(MobileAnswers(ta), MobileAnswers(tb), true, d.Mobile, d.Lines);
    Compare(LandlineAnswers(ta), LandlineAnswers(tb), false, d.Landline, d.Lines);
    Compare(InternationalAnswers(ta), InternationalAnswers(tb), false, d.International, d.Lines);
    return d;
}

std::string CountsLine(const AnswerDifferences& d) {
    auto part = [](const char* kind, const AnswerDifferences::Counts& c) {
        return std::string(kind) + ": " + std::to_string(c.Added) + " added, " + std::to_string(c.Removed) +
               " removed, " + std::to_string(c.Changed) + " changed";
    };
    return part("mobile blocks", d.Mobile) + "; " + part("area codes", d.Landline) + "; " +
           part("calling codes", d.International);
}

}  // namespace whereabouts::datatool
