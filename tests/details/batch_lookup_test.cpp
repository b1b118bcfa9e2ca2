// WhereaboutsLookUpBatch: many numbers per call give the records of one
// call per number, in order, and a full buffer stops the batch at a record
// boundary that the next call continues from.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "whereabouts_details.h"

namespace {

// Numbers of every kind on the sample data set, one whose names hold
// characters JSON escapes, an empty one, one not UTF-8 and one cleaned up.
const std::vector<std::string> Numbers = {
    "13812345678", "", "075712345678", "+12125551234", "12345", "13912345678", "138\xff" "12345678",
    "+86 755 1234 5678", "",
};

std::string Joined() {
    std::string text;
    for (std::size_t i = 0; i < Numbers.size(); ++i) text += (i > 0 ? "\n" : "") + Numbers[i];
    return text;
}

// What one call per number gives: the answer, or the JSON object with an
// empty number and an LF.
std::string SingleRecord(const std::string& number, unsigned flags) {
    if ((flags & WHEREABOUTS_DETAILS_BATCH_JSON) == 0) {
        char answer[WHEREABOUTS_DETAILS_ANSWER_BYTES];
        WhereaboutsGetAnswer(number.data(), number.size(), flags, answer, sizeof answer, nullptr);
        return answer;
    }
    WhereaboutsDetails details;
    WhereaboutsGetDetails(number.data(), number.size(), flags & WHEREABOUTS_DETAILS_RAW, &details);
    char json[WHEREABOUTS_DETAILS_JSON_BYTES];
    WhereaboutsRenderJson("", 0, &details, json, sizeof json, nullptr);
    return std::string(json) + "\n";
}

// The records of one call, cut at their ends.
std::vector<std::string> Records(const char* out, const std::size_t* ends, std::size_t done) {
    std::vector<std::string> records;
    std::size_t start = 0;
    for (std::size_t i = 0; i < done; ++i) {
        records.emplace_back(out + start, ends[i] - start);
        start = ends[i];
    }
    return records;
}

TEST(BatchLookUp, RecordsAreThoseOfOneCallPerNumberInOrder) {
    const std::string text = Joined();
    for (unsigned flags : {0u, WHEREABOUTS_DETAILS_RAW, WHEREABOUTS_DETAILS_BATCH_JSON,
                           WHEREABOUTS_DETAILS_BATCH_JSON | WHEREABOUTS_DETAILS_RAW}) {
        std::vector<char> out(1 << 16);
        std::vector<std::size_t> ends(Numbers.size());
        std::size_t consumed = 0;
        const std::size_t done = WhereaboutsLookUpBatch(text.data(), text.size(), Numbers.size(), flags,
                                                        out.data(), out.size(), ends.data(), &consumed);
        ASSERT_EQ(done, Numbers.size()) << flags;
        EXPECT_EQ(consumed, text.size());
        const std::vector<std::string> records = Records(out.data(), ends.data(), done);
        for (std::size_t i = 0; i < Numbers.size(); ++i) {
            EXPECT_EQ(records[i], SingleRecord(Numbers[i], flags)) << Numbers[i] << " flags " << flags;
            if ((flags & WHEREABOUTS_DETAILS_BATCH_JSON) != 0) {
                EXPECT_EQ(records[i].find('\n'), records[i].size() - 1) << Numbers[i];
            }
        }
    }
    // Numbers past the end of the text are empty.
    std::size_t ends[2];
    std::size_t consumed = 0;
    char out[64];
    EXPECT_EQ(WhereaboutsLookUpBatch("13812345678", 11, 2, 0, out, sizeof out, ends, &consumed), 2u);
    EXPECT_EQ(consumed, 11u);
    EXPECT_EQ(ends[1], ends[0]);
}

// For every room from none to all the records need: the call stops at the
// last record that fits, writes nothing past the room, and the calls that
// continue from what was consumed give the records of one call.
TEST(BatchLookUp, AFullBufferStopsAtARecordAndTheNextCallGoesOn) {
    const std::string text = Joined();
    for (unsigned flags : {0u, WHEREABOUTS_DETAILS_BATCH_JSON}) {
        std::string whole;
        for (const std::string& number : Numbers) whole += SingleRecord(number, flags);
        for (std::size_t room = 0; room <= whole.size(); ++room) {
            std::vector<char> out(room + 16, '\x55');
            std::vector<std::size_t> ends(Numbers.size());
            std::size_t consumed = 0;
            const std::size_t done = WhereaboutsLookUpBatch(text.data(), text.size(), Numbers.size(), flags,
                                                            out.data(), room, ends.data(), &consumed);
            const std::size_t used = done > 0 ? ends[done - 1] : 0;
            ASSERT_LE(used, room);
            EXPECT_EQ(std::string(out.data(), used), whole.substr(0, used)) << room;
            if (done < Numbers.size()) {
                EXPECT_GT(used + SingleRecord(Numbers[done], flags).size(), room) << room;
            }
            for (std::size_t i = room; i < out.size(); ++i) ASSERT_EQ(out[i], '\x55') << room;

            // Go on from there, one record's room at a time.
            std::string got(out.data(), used);
            std::size_t position = consumed;
            std::size_t left = Numbers.size() - done;
            while (left > 0) {
                char more[WHEREABOUTS_DETAILS_JSON_BYTES];
                std::size_t moreEnds[16];
                std::size_t moreConsumed = 0;
                const std::size_t next = WhereaboutsLookUpBatch(text.data() + position, text.size() - position,
                                                                left, flags, more, sizeof more, moreEnds,
                                                                &moreConsumed);
                ASSERT_GT(next, 0u);
                got.append(more, moreEnds[next - 1]);
                position += moreConsumed;
                left -= next;
            }
            EXPECT_EQ(got, whole) << room;
        }
    }
}

TEST(BatchLookUp, AMissingPointerDoesNothing) {
    char out[64];
    std::size_t ends[1];
    std::size_t consumed = 7;
    EXPECT_EQ(WhereaboutsLookUpBatch(nullptr, 0, 1, 0, out, sizeof out, ends, &consumed), 0u);
    EXPECT_EQ(consumed, 0u);
    EXPECT_EQ(WhereaboutsLookUpBatch("1", 1, 1, 0, nullptr, 0, ends, &consumed), 0u);
    EXPECT_EQ(WhereaboutsLookUpBatch("1", 1, 1, 0, out, sizeof out, nullptr, &consumed), 0u);
    EXPECT_EQ(WhereaboutsLookUpBatch("1", 1, 1, 0, out, sizeof out, ends, nullptr), 0u);
}

}  // namespace
