// Sixteen threads asking at once, over a region this process created, over
// one it attached to, and while the process opens the data set again and
// moves to the new one. Every answer must equal the one a single thread
// got (or, across the move, the one of either data set); under
// ThreadSanitizer this also shows that queries share nothing they write.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "dataset/data_files.h"
#include "dataset/data_set_retry.h"
#include "platform/folder_exchange.h"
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
        RemoveDataSetSectionFiles(MapDataName);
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

// The update folder is away in the data tool's exchange when the data set is
// first opened, and back a moment later: calls from sixteen threads move to
// the whole data set on their own, and no call answers from two.
TEST_F(QueryThreadsTest, WhileTheDataSetIsOpenedAgainEachCallAnswersFromOneDataSet) {
    const fs::path update = fs::path(WHEREABOUTS_TESTING_UPDATE_DIR).parent_path();
    const fs::path away = update.string() + ".away";
    const fs::path aside = update.parent_path() / ("." + update.filename().string() + MovedAsideMarkUtf8 + "t");
    std::error_code ignored;
    fs::remove_all(update, ignored);
    // The update names 广东's cities in another order and numbers its block
    // to match: 13812345678 is 广东，深圳 in either data set, and 广东，佛山
    // only in a call that took its record from one and its names from the
    // other; 075512345678 moves from 深圳 to 佛山.
    WriteFile(update / "ProvinceAndCity.dat",
              ProvinceAndCityTable({{"广东", {"广州", "佛山", "深圳"}}, {"北京", {"北京"}}}));
    WriteFile(update / HandSetFile(13), BytesOf(std::vector{HandSet(81234, 0, 2)}));
    fs::rename(update, away);
    fs::create_directory(aside);
    BeginOpening();
    bool complete = true;
    ASSERT_EQ(OpenDataSetWithin(50, &complete), 1);
    ScheduleDataSetRetry(complete);
    EndOpening();
    EXPECT_FALSE(complete) << "the update folder was away";
    EXPECT_EQ(Ask(u"075512345678").Text, u"广东，深圳");
    fs::rename(away, update);
    fs::remove(aside);

    std::atomic<int> mixed{0}, moved{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&] {
            bool newData = false;
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
            while (std::chrono::steady_clock::now() < until) {
                if (Ask(u"13812345678").Text != u"广东，深圳") ++mixed;
                const std::u16string landline = Ask(u"075512345678").Text;
                if (landline == u"广东，佛山")
                    newData = true;
                else if (newData || landline != u"广东，深圳")
                    ++mixed;  // back to the old data, or neither
            }
            if (newData) ++moved;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_EQ(moved.load(), Threads) << "every thread answers from the whole data set in the end";
    EXPECT_FALSE(DataSetRetryPending());
    fs::remove_all(update, ignored);
}

}  // namespace
}  // namespace whereabouts
