// Compares what two data sets answer, not their bytes: every mobile block
// (place, carrier and card type), area code and calling code, in Chinese
// and, where either set has English names, in English too ("江苏省，连云港市
// 中国移动 / Jiangsu, Lianyungang China Mobile"); the time zones of every
// prefix and the kind of every number prefix, where either set has them.
// Sets whose name tables are numbered differently but answer alike are
// the same.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "datakit/data_set_tables.h"

namespace whereabouts::datakit {

struct AnswerDifferences {
    // "+ KEY ANSWER", "- KEY ANSWER", "~ KEY OLD → NEW", by kind and key
    // (time zones by "+PREFIX", kinds by "PREFIX/LENGTH");
    // runs of blocks with the same change are one line "FIRST-LAST".
    std::vector<std::string> Lines;
    struct Counts {
        std::size_t Added = 0, Removed = 0, Changed = 0;
    } Mobile, Landline, International, TimeZones, NumberKinds;
    bool WithTimeZones = false, WithNumberKinds = false;  // either set has the table
    bool Same() const { return Lines.empty(); }
};

// a and b: data sets that passed the check (an update already combined).
AnswerDifferences DiffAnswers(const DataSetFiles& a, const DataSetFiles& b);

// "mobile blocks: 10 added, 0 removed, 2 changed; area codes: ...", and
// "time-zone prefixes: ..." and "number kinds: ..." where they differ.
std::string CountsLine(const AnswerDifferences& differences);

}  // namespace whereabouts::datakit
