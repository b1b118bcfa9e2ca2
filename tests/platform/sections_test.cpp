// Named sections across real processes: one creator per name, holders keep
// the section alive and nothing else does (not even a killed holder), and
// names are private to the user.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/unix_section_paths.h"

using namespace whereabouts::platform;

namespace {

// Takes named and private sections through creation, sharing, counting and closing, often with
// forked children as the other holders. Pipes order the steps: a child reports with one byte, and
// one that must stay blocks in a read until the parent writes or closes its end. Holder wraps such
// a child for tests that send it commands, while PlatformSections hands out names and removes what
// a test left behind. Small helpers look at /proc, the shared memory objects and the lock files,
// to check from outside what the section calls did.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

int OpenFdCount() {
    int count = 0;
    DIR* d = ::opendir("/proc/self/fd");
    // The directory's own descriptor is counted too, once in each call, so two counts can still be
    // compared.
    while (const dirent* e = ::readdir(d))
        if (e->d_name[0] != '.') ++count;
    ::closedir(d);
    return count;
}

// The protection of the mapping that starts at view, e.g. "r--s".
std::string Protection(const void* view) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long start = 0;
        char perms[5] = {};
        // The end address is skipped and not counted, so a full match gives 2. From "7f00-8000
        // r--s" come start 0x7f00 and "r--s", whose four characters and terminator fill perms.
        if (std::sscanf(line.c_str(), "%lx-%*x %4s", &start, perms) == 2 &&
            start == reinterpret_cast<unsigned long>(view))
            return perms;
    }
    // No mapping starts at view. The empty text equals none of the protections the tests expect.
    return "";
}

// Opens without O_CREAT, so that asking never makes the object. Any failure to open counts as
// absent.
bool ObjectExists(const SectionPaths& paths) {
    int fd = ::shm_open(paths.Object, O_RDONLY, 0);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// A child process that opens a section and then does what the parent asks,
// one command byte at a time: 'w' writes its view's first byte, 'c' closes.
// It reports 'C' (creator), 'A' (attached) or 'F' (failed) when open.
struct Holder {
    // Stays -1 in a default Holder, which stands for no child, and becomes -1 again after Wait.
    pid_t pid = -1;
    // The parent's write end of one pipe and, below, its read end of the other. Copies of a Holder
    // share them and no destructor closes them, so Wait is to be called once, on one copy.
    int commands = -1;
    int replies = -1;

    // Forks the child and returns in the parent only; the child leaves through _exit and so never
    // runs the rest of the test. If a pipe cannot be made, a default Holder comes back, whose
    // Reply is '?' because descriptor -1 cannot be read.
    static Holder Start(const std::u16string& name, std::uint32_t size) {
        int down[2], up[2];
        if (::pipe(down) != 0 || ::pipe(up) != 0) return {};
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(down[1]);
            ::close(up[0]);
            bool existed = false;
            Section* s = CreateOrOpenSection(name.c_str(), size, &existed);
            std::size_t bytes = 0;
            // The creator maps its section writable and an attached holder maps it read-only, so
            // the reply letter also tells which kind of view the child has.
            auto* view = s ? static_cast<unsigned char*>(
                                 MapSection(s, existed ? SectionAccess::ReadOnly
                                                       : SectionAccess::ReadWrite,
                                            &bytes))
                           : nullptr;
            // A section that opened but could not be mapped counts as failed as well.
            char reply = view == nullptr ? 'F' : existed ? 'A' : 'C';
            if (::write(up[1], &reply, 1) != 1) ::_exit(2);
            char command;
            // Ends at 'c', or at end of file once no process has the write end open any more.
            while (::read(down[0], &command, 1) == 1) {
                // For a child that reported 'C' only: an attached holder's view is read-only, and
                // writing to it would kill the child.
                if (command == 'w' && view != nullptr) view[0] = 0x5A;
                if (command == 'c') break;
            }
            if (s != nullptr) {
                UnmapSection(s, view);
                CloseSection(s);
            }
            // Sent after the close, so a parent that has read 'x' knows this child has given up
            // its hold.
            reply = 'x';
            if (::write(up[1], &reply, 1) != 1) ::_exit(2);
            ::_exit(0);
        }
        ::close(down[0]);
        ::close(up[1]);
        Holder h;
        h.pid = pid;
        h.commands = down[1];
        h.replies = up[0];
        return h;
    }

    // Blocks until the child reports. End of file or an error gives '?', which is none of the
    // child's letters, so a child that died early fails the comparison instead of hanging the
    // test.
    char Reply() const {
        char c = '?';
        return ::read(replies, &c, 1) == 1 ? c : '?';
    }
    // Only 'c' is answered by the child, and its answer is waited for. For other commands 'k' says
    // that the byte went into the pipe, not that the child has acted on it.
    char Send(char command) const {
        if (::write(commands, &command, 1) != 1) return '?';
        return command == 'c' ? Reply() : 'k';
    }
    // Closes the pipes before it waits, so that a child still reading commands can see end of file
    // and finish. The exit status is not looked at, which lets the same call reap a killed child.
    void Wait() {
        ::close(commands);
        ::close(replies);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }
};

class PlatformSections : public ::testing::Test {
protected:
    // A name of this test alone, with its paths for checks and clean-up.
    std::u16string Name(const char* what) {
        // The process id keeps two runs of the tests at the same time off each other's sections.
        const std::string name =
            "WhereaboutsTest." + std::to_string(::getpid()) + "." + what;
        SectionPaths paths{};
        EXPECT_TRUE(ComposeSectionPaths(Wide(name).c_str(), &paths));
        // Recorded before the test creates anything, so TearDown cleans up even after a failed
        // assertion.
        created_.push_back(paths);
        return Wide(name);
    }
    // The reference points into created_. Another call of Name may move the elements, so it must
    // not be used after one.
    const SectionPaths& PathsOfLast() const { return created_.back(); }

    void TearDown() override {
        // Results are ignored, since after a test that passed these files are mostly gone already.
        for (const auto& p : created_) {
            ::shm_unlink(p.Object);
            ::unlink(p.Guard);
            ::unlink(p.Holders);
        }
    }

    std::vector<SectionPaths> created_;
};

TEST_F(PlatformSections, CreatorAndOpenerShareOneObjectAtTheCreatorsSize) {
    const auto name = Name("share");
    bool existed = true;
    // 1000 is not a multiple of a page, so the size reported later shows whether the exact number
    // was kept.
    Section* creator = CreateOrOpenSection(name.c_str(), 1000, &existed);
    ASSERT_NE(creator, nullptr);
    EXPECT_FALSE(existed);
    std::size_t bytes = 0;
    auto* view = static_cast<unsigned char*>(MapSection(creator, SectionAccess::ReadWrite, &bytes));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(bytes, 1000u);  // exact, not whole pages
    EXPECT_EQ(Protection(view), "rw-s");
    for (std::size_t i = 0; i < bytes; ++i) ASSERT_EQ(view[i], 0) << i;
    std::memset(view, 0xA5, bytes);

    // Another process opens it, asking another size, and sees the data.
    int result[2];
    ASSERT_EQ(::pipe(result), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        bool e = false;
        Section* s = CreateOrOpenSection(name.c_str(), 64, &e);
        std::size_t n = 0;
        auto* v = s ? static_cast<unsigned char*>(MapSection(s, SectionAccess::ReadOnly, &n))
                    : nullptr;
        // Bytes 0 and 999 are the two ends of the creator's 1000, although this process asked for
        // 64. The null check stands before the reads, so a failed mapping gives 'n' and not a
        // crash.
        const char ok = (e && v != nullptr && n == 1000 && v[0] == 0xA5 && v[999] == 0xA5 &&
                         Protection(v) == "r--s")
                            ? 'y'
                            : 'n';
        // _exit skips the exit handlers and stdio buffers that the child copied from the test
        // program.
        if (::write(result[1], &ok, 1) != 1) ::_exit(2);
        ::_exit(0);
    }
    ::close(result[1]);
    char ok = '?';
    EXPECT_EQ(::read(result[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    ::close(result[0]);
    ::waitpid(child, nullptr, 0);

    // In this process too; a second open may map writable (the flag does).
    Section* opener = CreateOrOpenSection(name.c_str(), 64, &existed);
    ASSERT_NE(opener, nullptr);
    EXPECT_TRUE(existed);
    std::size_t openerBytes = 0;
    auto* writable = static_cast<unsigned char*>(
        MapSection(opener, SectionAccess::ReadWrite, &openerBytes));
    ASSERT_NE(writable, nullptr);
    EXPECT_EQ(openerBytes, 1000u);
    EXPECT_EQ(Protection(writable), "rw-s");
    // The two views are separate mappings of one object, so a write through one must show in the
    // other.
    writable[1] = 7;
    EXPECT_EQ(view[1], 7);
    // One view per section; a stranger's pointer is not unmapped.
    EXPECT_EQ(MapSection(opener, SectionAccess::ReadOnly, &openerBytes), nullptr);
    UnmapSection(opener, view);
    // This read would fault if the call above had unmapped the creator's view. Byte 2 still has
    // the fill, as only byte 1 was changed since.
    EXPECT_EQ(view[2], 0xA5);

    UnmapSection(opener, writable);
    CloseSection(opener);
    EXPECT_TRUE(ObjectExists(PathsOfLast()));  // the creator still holds it
    UnmapSection(creator, view);
    CloseSection(creator);
    EXPECT_FALSE(ObjectExists(PathsOfLast()));

    // Gone with its last holder: the next opener creates it afresh, zeroed.
    Section* again = CreateOrOpenSection(name.c_str(), 1000, &existed);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(existed);
    view = static_cast<unsigned char*>(MapSection(again, SectionAccess::ReadWrite, &bytes));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[0], 0);
    UnmapSection(again, view);
    CloseSection(again);
}

// Uses lstat, so a symbolic link counts as present even when its target is missing.
bool FileExists(const char* path) {
    struct stat st;
    return ::lstat(path, &st) == 0;
}

// The last holder to close a section takes its lock files with it, so that
// data sets used once leave nothing behind. A process that waited for a
// guard file removed meanwhile takes the one that stands then, and waits
// for whoever holds that.
TEST_F(PlatformSections, TheLastHolderRemovesTheLockFilesAndAWaiterTakesTheGuardNowThere) {
    const auto name = Name("tidy");
    const SectionPaths& p = PathsOfLast();
    bool existed = true;
    Section* first = CreateOrOpenSection(name.c_str(), 4096, &existed);
    Section* second = CreateOrOpenSection(name.c_str(), 4096, &existed);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    CloseSection(first);
    EXPECT_TRUE(FileExists(p.Guard) && FileExists(p.Holders)) << "one holder is left";
    CloseSection(second);
    EXPECT_FALSE(ObjectExists(p));
    EXPECT_FALSE(FileExists(p.Guard));
    EXPECT_FALSE(FileExists(p.Holders));

    // Another closer holds the guard; this process waits for it.
    const int old = ::open(p.Guard, O_RDWR | O_CREAT, 0600);
    // A flock lock belongs to the open file, not to the process. That is why a lock taken here can
    // hold up another thread of the same process, which opens the guard for itself.
    ASSERT_EQ(::flock(old, LOCK_EX), 0);
    // Written by the waiter while this thread reads it, hence atomic. Null means that the waiter
    // has no section yet.
    std::atomic<Section*> opened{nullptr};
    std::thread waiter([&] {
        bool e = true;
        opened = CreateOrOpenSection(name.c_str(), 4096, &e);
    });
    // Gives the waiter time to open the old guard and block on its lock before the name is
    // removed.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // It removes the guard as the last holder does; a newcomer makes a new
    // one and holds it. The waiter gets the old one's lock, then waits for
    // the new one's holder.
    ASSERT_EQ(::unlink(p.Guard), 0);
    // O_EXCL makes the open fail unless the old name is gone, so this is a new file with a lock of
    // its own.
    const int fresh = ::open(p.Guard, O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_EQ(::flock(fresh, LOCK_EX), 0);
    ::close(old);
    // Closing old has just freed its lock. A waiter content with that lock would have its section
    // well within this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(opened.load(), nullptr) << "not under a guard that another process holds";
    ::close(fresh);
    // The close of fresh frees the guard that stands now, so the waiter can finish. The join makes
    // sure that it has before its result is used.
    waiter.join();
    ASSERT_NE(opened.load(), nullptr);
    // The waiter's section has no other holder, so this close must remove the guard file again.
    CloseSection(opened.load());
    EXPECT_FALSE(FileExists(p.Guard));
}

TEST_F(PlatformSections, ManyProcessesStartingAtOnceGetExactlyOneCreator) {
    const auto name = Name("race");
    constexpr int Rounds = 30, Processes = 12;
    for (int round = 0; round < Rounds; ++round) {
        // go starts the children together, up carries their replies, and release keeps them
        // holding until all replies are in. Without the last, an early child could close as the
        // only holder, and a later one would then properly become a second creator.
        int go[2], up[2], release[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(up), 0);
        ASSERT_EQ(::pipe(release), 0);
        std::fflush(nullptr);
        std::vector<pid_t> children;
        for (int i = 0; i < Processes; ++i) {
            // The child closes its copies of the write ends below, because a read sees end of file
            // only when no process has the write end open.
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(go[1]);
                ::close(up[0]);
                ::close(release[1]);
                char c;
                (void)::read(go[0], &c, 1);  // all start at the close of go
                bool existed = false;
                Section* s = CreateOrOpenSection(name.c_str(), 4096, &existed);
                const char reply = s == nullptr ? 'F' : existed ? 'A' : 'C';
                if (::write(up[1], &reply, 1) != 1) ::_exit(2);
                (void)::read(release[0], &c, 1);  // hold until released
                CloseSection(s);
                ::_exit(0);
            }
            children.push_back(pid);
        }
        ::close(go[0]);
        ::close(up[1]);
        ::close(release[0]);
        ::close(go[1]);
        int creators = 0, attached = 0;
        char reply;
        // The parent has closed its own up[1], so if a child dies without a reply the read ends at
        // last and the count falls short, instead of waiting for ever.
        for (int replies = 0; replies < Processes && ::read(up[0], &reply, 1) == 1; ++replies) {
            if (reply == 'C') ++creators;
            if (reply == 'A') ++attached;
        }
        ::close(release[1]);
        // Reaps the children before the object is looked for, since each may still be closing its
        // hold.
        for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
        ::close(up[0]);
        ASSERT_EQ(creators, 1) << "round " << round;
        // With 12 processes, 1 creates and the other 11 attach. A failed open counts as neither
        // and so breaks this sum.
        ASSERT_EQ(attached, Processes - 1) << "round " << round;
        // The next round uses the same name, so an object left here would spoil its count of
        // creators.
        ASSERT_FALSE(ObjectExists(PathsOfLast())) << "round " << round;
    }
}

TEST_F(PlatformSections, AKilledHolderKeepsNothingAlive) {
    // Killed as the only holder (its object is left behind, stale), and killed
    // beside another holder that then closes.
    for (bool otherHolder : {false, true}) {
        SCOPED_TRACE(otherHolder ? "with another holder" : "alone");
        const auto name = Name(otherHolder ? "killed-shared" : "killed-alone");
        // The test process itself never opens the section before the kill, so the children's holds
        // are the only ones.
        Holder victim = Holder::Start(name, 512);
        ASSERT_EQ(victim.Reply(), 'C');
        victim.Send('w');
        Holder other;
        if (otherHolder) {
            other = Holder::Start(name, 512);
            ASSERT_EQ(other.Reply(), 'A');
        }
        ::kill(victim.pid, SIGKILL);
        // Returns once the victim has ended, when the kernel has released what it held.
        victim.Wait();
        if (otherHolder) {
            EXPECT_TRUE(ObjectExists(PathsOfLast()));
            // The 'x' comes after the child's close, so from here on no live process holds the
            // section.
            EXPECT_EQ(other.Send('c'), 'x');
            other.Wait();
        }

        bool existed = true;
        // Alone, the victim has left its object behind. With another holder, that one closed last.
        // Either way this open must create the section and not attach.
        Section* s = CreateOrOpenSection(name.c_str(), 512, &existed);
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(existed);
        std::size_t bytes = 0;
        auto* view = static_cast<unsigned char*>(MapSection(s, SectionAccess::ReadWrite, &bytes));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view[0], 0);  // not the dead creator's byte
        UnmapSection(s, view);
        CloseSection(s);
        EXPECT_FALSE(ObjectExists(PathsOfLast()));
    }
}

TEST_F(PlatformSections, HoldersAreCountedWithoutChangingTheSection) {
    const auto name = Name("counted");
    // Starts true so that the call has to clear it: self tells whether this process is among the
    // holders.
    bool self = true;
    EXPECT_EQ(SectionHolders(name.c_str(), &self), 0);  // never held: no lock files
    EXPECT_FALSE(self);

    Holder other = Holder::Start(name, 512);
    ASSERT_EQ(other.Reply(), 'C');
    EXPECT_EQ(SectionHolders(name.c_str(), &self), 1);
    EXPECT_FALSE(self);
    bool existed = false;
    Section* s = CreateOrOpenSection(name.c_str(), 512, &existed);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(existed);
    // The child and this process count as one each, and now self is set.
    EXPECT_EQ(SectionHolders(name.c_str(), &self), 2);
    EXPECT_TRUE(self);

    EXPECT_EQ(other.Send('c'), 'x');
    other.Wait();
    EXPECT_EQ(SectionHolders(name.c_str(), &self), 1);
    EXPECT_TRUE(ObjectExists(PathsOfLast()));  // the count took no hold
    CloseSection(s);
    // The count is back at zero after the last close, when the object is gone as well.
    EXPECT_EQ(SectionHolders(name.c_str(), &self), 0);
    EXPECT_FALSE(ObjectExists(PathsOfLast()));
}

TEST_F(PlatformSections, AForkedChildKeepsHoldingWhatItsParentClosed) {
    // A host that forks after loading: the child shares its parent's hold
    // until it ends, even after the parent has closed the section.
    const auto name = Name("forked");
    bool existed = true;
    Section* parent = CreateOrOpenSection(name.c_str(), 64, &existed);
    ASSERT_NE(parent, nullptr);
    // Keeps the child alive until the parent closes gate[1]. The child itself never calls a
    // section function; it holds only by what fork copied.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(gate[1]);
        char c;
        (void)::read(gate[0], &c, 1);
        ::_exit(0);
    }
    ::close(gate[0]);
    CloseSection(parent);
    EXPECT_TRUE(ObjectExists(PathsOfLast()));
    // Attaches although the process that created the section has closed it, because the child's
    // inherited hold still counts.
    Section* later = CreateOrOpenSection(name.c_str(), 64, &existed);
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(existed);
    // Not the last close either, as the child still lives. The object goes stale only when the
    // child ends.
    CloseSection(later);

    ::close(gate[1]);
    ::waitpid(child, nullptr, 0);
    // The child has been reaped, so nothing holds the section and this open creates it anew.
    later = CreateOrOpenSection(name.c_str(), 64, &existed);
    ASSERT_NE(later, nullptr);
    EXPECT_FALSE(existed);
    CloseSection(later);
    EXPECT_FALSE(ObjectExists(PathsOfLast()));
}

TEST_F(PlatformSections, PrivateSectionsAreWritableAndUnshared) {
    bool existed = true;
    // A null name asks for a private section. Each such call creates one, so existed is false both
    // times.
    Section* a = CreateOrOpenSection(nullptr, 100, &existed);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(existed);
    Section* b = CreateOrOpenSection(nullptr, 100, &existed);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(existed);
    std::size_t bytesA = 0, bytesB = 0;
    auto* viewA = static_cast<unsigned char*>(MapSection(a, SectionAccess::ReadOnly, &bytesA));
    auto* viewB = static_cast<unsigned char*>(MapSection(b, SectionAccess::ReadOnly, &bytesB));
    ASSERT_NE(viewA, nullptr);
    ASSERT_NE(viewB, nullptr);
    EXPECT_EQ(bytesA, 100u);
    viewA[99] = 1;  // writable whatever was asked
    // The write to the last byte of a must not show in b: two private sections never share memory.
    EXPECT_EQ(viewB[99], 0);
    UnmapSection(a, viewA);
    UnmapSection(b, viewB);
    CloseSection(a);
    CloseSection(b);
}

TEST_F(PlatformSections, UnusableNamesAndSizesFail) {
    bool existed = false;
    // One character over the limit, and made of a letter that is otherwise allowed, so only its
    // length can be the cause of the refusal.
    const std::u16string longName(MaxSectionNameBytes + 1, u'a');
    for (const std::u16string& bad :
         {std::u16string(u""), std::u16string(u".hidden"), std::u16string(u"a/b"),
          std::u16string(u"../up"), std::u16string(u"with space"), std::u16string(u"caf\u00e9"),
          longName}) {
        EXPECT_EQ(CreateOrOpenSection(bad.c_str(), 16, &existed), nullptr);
    }
    // The name itself is usable, so the refusals below come from the size of zero and, in the last
    // call, from the missing flag.
    const auto name = Name("zero");
    EXPECT_EQ(CreateOrOpenSection(name.c_str(), 0, &existed), nullptr);
    EXPECT_EQ(CreateOrOpenSection(nullptr, 0, &existed), nullptr);
    EXPECT_EQ(CreateOrOpenSection(name.c_str(), 16, nullptr), nullptr);
}

TEST_F(PlatformSections, SymlinksInPlaceOfItsFilesAreRefused) {
    // An array and not a pointer to a literal, because mkstemp writes the name it chose over the
    // X's.
    char target[] = "/tmp/whereabouts-target-XXXXXX";
    const int t = ::mkstemp(target);
    ASSERT_GE(t, 0);
    ::close(t);
    enum Which { Guard, Holders, Object };
    // One link per round, under a name of its own (link0, link1, link2), so that a refusal can be
    // put down to that one file.
    for (Which which : {Guard, Holders, Object}) {
        SCOPED_TRACE(which);
        const auto name = Name(("link" + std::to_string(which)).c_str());
        const SectionPaths& p = PathsOfLast();
        // On Linux shm_open keeps its objects in /dev/shm, so a link for the object has to be put
        // there.
        const std::string link = which == Guard     ? p.Guard
                                 : which == Holders ? p.Holders
                                                    : std::string("/dev/shm") + p.Object;
        ASSERT_EQ(::symlink(target, link.c_str()), 0);
        bool existed = false;
        EXPECT_EQ(CreateOrOpenSection(name.c_str(), 16, &existed), nullptr);
        struct stat st;
        // lstat looks at the link itself, while the stat further down follows it to the target.
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));  // left as it was
        ASSERT_EQ(::stat(target, &st), 0);
        // mkstemp made the target empty. A section created through the link would have grown it to
        // 16 bytes.
        EXPECT_EQ(st.st_size, 0);  // the target was not truncated or grown
        ::unlink(link.c_str());
    }
    ::unlink(target);
}

TEST_F(PlatformSections, FilesOfAnotherUserAreRefused) {
    // Only a privileged process may give a file away, so for other users the test is skipped and
    // not failed.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    const uid_t stranger = 65534;
    enum Which { Guard, Holders, Object };
    for (Which which : {Guard, Holders, Object}) {
        SCOPED_TRACE(which);
        const auto name = Name(("foreign" + std::to_string(which)).c_str());
        const SectionPaths& p = PathsOfLast();
        // Puts the file in place before the section is opened. O_EXCL makes sure that it is new
        // and not one left from elsewhere.
        int fd = which == Object ? ::shm_open(p.Object, O_RDWR | O_CREAT | O_EXCL, 0600)
                                 : ::open(which == Guard ? p.Guard : p.Holders,
                                          O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        // Has the same 16 bytes that the open below asks for, so the size gives no cause for
        // refusal and the owner is what differs.
        ASSERT_EQ(::ftruncate(fd, 16), 0);
        ASSERT_EQ(::fchown(fd, stranger, stranger), 0);
        ::close(fd);
        bool existed = false;
        // Root may open the file whatever its mode, so the refusal has to come from a look at the
        // owner.
        EXPECT_EQ(CreateOrOpenSection(name.c_str(), 16, &existed), nullptr);
        if (which == Object) {
            EXPECT_TRUE(ObjectExists(p));  // not replaced either
        }
    }
}

TEST_F(PlatformSections, NoDescriptorIsLeft) {
    // Counted before any section is opened, to be compared with the count after both blocks.
    const int before = OpenFdCount();
    bool existed = false;
    {
        const auto name = Name("fds");
        Section* a = CreateOrOpenSection(name.c_str(), 64, &existed);
        // A second handle in one process has to give back its own descriptors too, so both are
        // closed here.
        Section* b = CreateOrOpenSection(name.c_str(), 64, &existed);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        std::size_t bytes = 0;
        void* view = MapSection(b, SectionAccess::ReadOnly, &bytes);
        UnmapSection(b, view);
        CloseSection(b);
        CloseSection(a);
    }
    {
        // Failing after its lock files are open.
        const auto name = Name("fds-bad");
        const SectionPaths& p = PathsOfLast();
        // The link leads nowhere, so the open fails at the object, when the guard and holder files
        // have been dealt with.
        ASSERT_EQ(::symlink("/nonexistent", (std::string("/dev/shm") + p.Object).c_str()), 0);
        EXPECT_EQ(CreateOrOpenSection(name.c_str(), 64, &existed), nullptr);
        ::unlink((std::string("/dev/shm") + p.Object).c_str());
    }
    EXPECT_EQ(OpenFdCount(), before);
}

}  // namespace
