// The load lock of a named section: an opener can tell a creator that is
// still loading from one that died, and replace a section left unfinished
// by a dead creator without ever replacing a live one.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/unix_section_paths.h"

using namespace whereabouts::platform;

namespace {

// Plays creator, waiter and replacer through several handles to one named section. The fixture
// builds the name from the process id, records the handles and views a test makes, and at the end
// unmaps before it closes. One test ends its load in the normal way. The other forks a creator
// that dies in its load, with two pipes to order the steps, and then lets two waiters replace the
// section one after the other.
class SectionLoadLock : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string text = "WhereaboutsTest." + std::to_string(::getpid()) + ".loadlock";
        name_.assign(text.begin(), text.end());
        ASSERT_TRUE(ComposeSectionPaths(name_.c_str(), &paths_));
    }
    void TearDown() override {
        for (Section* s : open_) {
            // Looks with count first, since views_[s] alone would add a null entry for a section
            // that was not mapped.
            if (views_.count(s)) UnmapSection(s, views_[s]);
            CloseSection(s);
        }
        ::shm_unlink(paths_.Object);
        ::unlink(paths_.Guard);
        ::unlink(paths_.Holders);
    }
    Section* Open(bool* existed) {
        Section* s = CreateOrOpenSection(name_.c_str(), 4096, existed);
        if (s != nullptr) open_.push_back(s);
        return s;
    }
    unsigned char* Map(Section* s) {
        std::size_t bytes = 0;
        auto* view = static_cast<unsigned char*>(MapSection(s, SectionAccess::ReadWrite, &bytes));
        // A failed mapping is returned but not recorded, so TearDown unmaps only real views.
        if (view != nullptr) views_[s] = view;
        return view;
    }
    void Unmap(Section* s) {
        UnmapSection(s, views_[s]);
        // Without the erase, TearDown would unmap the same view a second time.
        views_.erase(s);
    }

    std::u16string name_;
    SectionPaths paths_{};
    std::vector<Section*> open_;
    std::map<Section*, void*> views_;
};

TEST_F(SectionLoadLock, TheCreatorIsTheLoaderUntilItEndsItsLoad) {
    // Starts as the opposite of what the first open must report, so a flag left unset fails the
    // test.
    bool existed = true;
    Section* creator = Open(&existed);
    ASSERT_NE(creator, nullptr);
    ASSERT_FALSE(existed);
    Section* opener = Open(&existed);
    ASSERT_NE(opener, nullptr);
    ASSERT_TRUE(existed);
    EXPECT_TRUE(SectionLoaderAlive(creator));
    EXPECT_TRUE(SectionLoaderAlive(opener));
    EndSectionLoad(creator);
    EXPECT_FALSE(SectionLoaderAlive(opener));
    EXPECT_FALSE(SectionLoaderAlive(creator));

}

TEST_F(SectionLoadLock, ASectionWhoseCreatorDiedInItsLoadIsReplacedOnce) {
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // Creates the section, marks it, and dies without ending its load.
        ::close(toChild[1]);
        ::close(fromChild[0]);
        bool e = true;
        Section* s = CreateOrOpenSection(name_.c_str(), 4096, &e);
        std::size_t bytes = 0;
        auto* v = s ? static_cast<unsigned char*>(MapSection(s, SectionAccess::ReadWrite, &bytes))
                    : nullptr;
        // A mark that tells the dead creator's memory from a new, zeroed section.
        if (v != nullptr) v[0] = 0xDD;
        const char reply = (v != nullptr && !e) ? 'C' : 'F';
        if (::write(fromChild[1], &reply, 1) != 1) ::_exit(2);
        // The read below blocks until the parent closes its write end, which keeps the creator
        // alive in its load for as long as the parent needs it.
        char c;
        (void)::read(toChild[0], &c, 1);
        ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    char reply = '?';
    ASSERT_EQ(::read(fromChild[0], &reply, 1), 1);
    ASSERT_EQ(reply, 'C');

    // Two waiters open the half-loaded section while its creator lives.
    bool existed = false;
    Section* first = Open(&existed);
    ASSERT_NE(first, nullptr);
    Section* second = Open(&existed);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(SectionLoaderAlive(first));
    ASSERT_TRUE(ReplaceAbandonedSection(first, 4096, &existed));
    EXPECT_TRUE(existed) << "a live creator's section is not replaced";
    EXPECT_EQ(Map(first)[0], 0xDD);
    // A section takes one view at a time, so this one goes before first is mapped again.
    Unmap(first);

    ::close(toChild[1]);
    ::waitpid(child, nullptr, 0);
    ::close(fromChild[0]);
    // The child has been reaped by now, so its death is certain before the lock is asked.
    EXPECT_FALSE(SectionLoaderAlive(first));
    EXPECT_FALSE(SectionLoaderAlive(second));

    // The first to replace it becomes the creator of a new, zeroed section;
    // the second, and any later opener, gets that new one.
    ASSERT_TRUE(ReplaceAbandonedSection(first, 4096, &existed));
    EXPECT_FALSE(existed);
    unsigned char* fresh = Map(first);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh[0], 0);
    fresh[0] = 0x22;
    // Must attach to the section that first made. Creating once more would lose the 0x22.
    ASSERT_TRUE(ReplaceAbandonedSection(second, 4096, &existed));
    EXPECT_TRUE(existed);
    EXPECT_TRUE(SectionLoaderAlive(second)) << "the replacer is the new loader";
    unsigned char* seen = Map(second);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen[0], 0x22);
    // Ends only the load: first still holds the section, so the later opener attaches and reads
    // 0x22.
    EndSectionLoad(first);
    Section* later = Open(&existed);
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(existed);
    EXPECT_EQ(Map(later)[0], 0x22);
}

}  // namespace
