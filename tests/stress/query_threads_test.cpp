// Sixteen threads asking at once, over a region this process created and
// over one it attached to. Every answer must equal the one a single thread
// got; under ThreadSanitizer this also shows that queries share nothing
// they write.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "dataset/data_files.h"
#include "dataset/open_data_set.h"
#include "dataset/host_fixture.h"
#include "dataset/run_section_names.h"
#include "support/reset_query_object.h"
#include "whereabouts.h"

// This program opens data sets itself too, with the settings of
// run_settings.cpp: those of the test library, under this run's names.
namespace whereabouts {
namespace {

using namespace fixture;

constexpr int Threads = 16;
constexpr int Rounds = 300;

// Every kind of number, hostile forms among them.
const std::vector<std::u16string> Numbers = {
    u"13812345678", u"13800001111", u"13900001111", u"075512345678", u"01012345678",
    u"+442071234567", u"+12125551234", u"008613812345678", u"+8613812345678", u"0757",
    u"", u"+", u"00", u"12345678901234567890123456789", u"13８12345678", u"abc", u"+-1",
};

struct Answer {
    int Result;
    std::u16string Text;
};

Answer Ask(const std::u16string& number) {
    char16_t text[WHEREABOUTS_ANSWER_UNITS] = {};
    const int result = GetWhereabouts(number.c_str(), text);
    return {result, text};
}

// Asks every number from Threads threads at once, Rounds times over; the
// number of answers that differ from the serial ones.
int DifferingAnswers() {
    std::vector<Answer> serial;
    for (const auto& n : Numbers) serial.push_back(Ask(n));
    std::atomic<int> differing{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int round = 0; round < Rounds; ++round) {
                for (std::size_t i = 0; i < Numbers.size(); ++i) {
                    const std::size_t at = (i + static_cast<std::size_t>(t)) % Numbers.size();
                    const Answer a = Ask(Numbers[at]);
                    if (a.Result != serial[at].Result || a.Text != serial[at].Text) ++differing;
                }
            }
        });
    }
    go = true;
    for (auto& t : threads) t.join();
    return differing.load();
}

class QueryThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RemoveSectionFiles(MapDataName);
        RemoveSectionFiles(UpdFlagName);
        testing::ResetQueryObject();
        WriteSmallDataSet(app_.Data());
        const std::u16string base = FolderText(app_.Data());
        std::copy(base.c_str(), base.c_str() + base.size() + 1, BaseDataDir);
    }
    void TearDown() override {
        testing::ResetQueryObject();
        RemoveSectionFiles(MapDataName);
        RemoveSectionFiles(UpdFlagName);
    }
    HostApp app_{WHEREABOUTS_TEST_HOST, WHEREABOUTS_TESTING_LIBRARY};
};

TEST_F(QueryThreadsTest, OverARegionThisProcessCreated) {
    ASSERT_EQ(OpenDataSet(), 1);
    ASSERT_EQ(CurrentDataSetRole(), DataSetRole::Creator);
    EXPECT_EQ(Ask(u"13812345678").Result, WHEREABOUTS_ANSWERED);
    EXPECT_EQ(DifferingAnswers(), 0);
}

TEST_F(QueryThreadsTest, OverARegionAnotherProcessCreated) {
    auto creator = app_.Start(fixture::Numbers(SmallAnswers), true);
    ASSERT_EQ(Collect(*creator, true).Role, "role creator");
    ASSERT_EQ(OpenDataSet(), 1);
    ASSERT_EQ(CurrentDataSetRole(), DataSetRole::Attached);
    EXPECT_EQ(Ask(u"13812345678").Result, WHEREABOUTS_ANSWERED);
    EXPECT_EQ(DifferingAnswers(), 0);
    testing::ResetQueryObject();
    creator->CloseInput();
    EXPECT_EQ(creator->Wait(), 0);
}

}  // namespace
}  // namespace whereabouts
