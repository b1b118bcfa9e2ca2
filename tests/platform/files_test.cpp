// The file calls: only regular files open, two readers share a file, sizes
// that do not fit in 32 bits fail, reads go on until every byte is in, and
// listing matches names as the platform does.
#ifdef _WIN32
#include "support/windows_api.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dataset/fixture_writer.h"
#include "platform/platform.h"
#include "support/this_program.h"
#include "support/utf_text.h"

namespace fs = std::filesystem;
using namespace whereabouts::platform;

namespace {

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string Narrow(const char16_t* s) {
    std::string out;
    for (; *s != 0; ++s) out.push_back(static_cast<char>(*s));
    return out;
}

class PlatformFiles : public ::testing::Test {
protected:
    void SetUp() override { dir_ = temp_.Path().string(); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }

    whereabouts::fixture::TempFolder temp_;
    std::string dir_;
};

TEST_F(PlatformFiles, ReadsAWholeRegularFile) {
    const std::string contents(70000, 'x');
    const auto path = Wide(Write("table.dat", contents));
    FileHandle f = OpenFileForReading(path.c_str());
    ASSERT_NE(f, InvalidFile);
    std::uint32_t size = 0;
    ASSERT_TRUE(SizeOfFile(f, &size));
    EXPECT_EQ(size, contents.size());
    std::string buffer(size, '\0');
    std::uint32_t done = 0;
    EXPECT_TRUE(ReadFromFile(f, buffer.data(), size, &done));
    EXPECT_EQ(done, size);
    EXPECT_EQ(buffer, contents);
    // Asking for more than is left is a failed read that reports what came.
    EXPECT_FALSE(ReadFromFile(f, buffer.data(), 10, &done));
    EXPECT_EQ(done, 0u);
    CloseFile(f);
}

TEST_F(PlatformFiles, TwoReadersShareAFile) {
    // Another process may plan or load from the same file at the same moment.
    const auto path = Wide(Write("shared.dat", "abcdef"));
    FileHandle first = OpenFileForReading(path.c_str());
    ASSERT_NE(first, InvalidFile);
    FileHandle second = OpenFileForReading(path.c_str());
    ASSERT_NE(second, InvalidFile);
    char a[6], b[6];
    std::uint32_t doneA = 0, doneB = 0;
    EXPECT_TRUE(ReadFromFile(second, b, 6, &doneB));
    EXPECT_TRUE(ReadFromFile(first, a, 6, &doneA));
    EXPECT_EQ(std::string(a, 6), "abcdef");
    EXPECT_EQ(std::string(b, 6), "abcdef");
    CloseFile(first);
    CloseFile(second);
}

#ifdef _WIN32
TEST_F(PlatformFiles, OnlyRegularFilesOpen) {
    fs::create_directory(dir_ + "/folder.dat");
    for (const char* name : {"folder.dat", "missing.dat"}) {
        const auto path = Wide(dir_ + "/" + name);
        EXPECT_EQ(OpenFileForReading(path.c_str()), InvalidFile) << name;
    }
    const auto device = Wide("\\\\.\\NUL");
    EXPECT_EQ(OpenFileForReading(device.c_str()), InvalidFile);
}
#else
TEST_F(PlatformFiles, OnlyRegularFilesOpen) {
    ASSERT_EQ(::mkdir((dir_ + "/folder.dat").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo((dir_ + "/fifo.dat").c_str(), 0600), 0);
    // A FIFO without a writer must not block the open: fail loudly instead.
    ::alarm(10);
    for (const char* name : {"folder.dat", "fifo.dat", "missing.dat"}) {
        const auto path = Wide(dir_ + "/" + name);
        EXPECT_EQ(OpenFileForReading(path.c_str()), InvalidFile) << name;
    }
    const auto device = Wide("/dev/null");
    EXPECT_EQ(OpenFileForReading(device.c_str()), InvalidFile);
    ::alarm(0);
}
#endif

TEST_F(PlatformFiles, SizesFromFourGibibytesLessOneFail) {
    // Sparse files: no disk is used. 0xFFFFFFFF is the failure value of the
    // 32-bit size, so that size fails too; larger sizes must not wrap.
    const struct {
        std::uint64_t bytes;
        bool ok;
    } cases[] = {{0, true}, {0xFFFFFFFEull, true}, {0xFFFFFFFFull, false},
                 {0x100000000ull, false}, {0x100000005ull, false}};
    for (const auto& c : cases) {
        const std::string path = Write("sparse.dat", "");
        fs::resize_file(path, c.bytes);
        const auto wide = Wide(path);
        FileHandle f = OpenFileForReading(wide.c_str());
        ASSERT_NE(f, InvalidFile);
        std::uint32_t size = 12345;
        EXPECT_EQ(SizeOfFile(f, &size), c.ok) << c.bytes;
        if (c.ok) {
            EXPECT_EQ(size, c.bytes);
        }
        CloseFile(f);
    }
}

TEST(PlatformRead, GoesOnUntilEveryByteIsIn) {
    // A pipe hands the bytes over in pieces, as a slow file system might.
#ifdef _WIN32
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    const FileHandle reader = reinterpret_cast<FileHandle>(readEnd);
    auto put = [writeEnd](const char* chunk) {
        DWORD n = 0;
        return ::WriteFile(writeEnd, chunk, 4, &n, nullptr) && n == 4;
    };
    auto closeWriter = [writeEnd] { ::CloseHandle(writeEnd); };
    auto closeReader = [readEnd] { ::CloseHandle(readEnd); };
#else
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const FileHandle reader = fds[0];
    auto put = [w = fds[1]](const char* chunk) { return ::write(w, chunk, 4) == 4; };
    auto closeWriter = [w = fds[1]] { ::close(w); };
    auto closeReader = [r = fds[0]] { ::close(r); };
#endif
    std::thread writer([&] {
        for (int i = 0; i < 3; ++i) {
            const char chunk[4] = {char('a' + i), char('a' + i), char('a' + i), char('a' + i)};
            ASSERT_TRUE(put(chunk));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        closeWriter();
    });
    char buffer[16] = {};
    std::uint32_t done = 0;
    // 16 asked, 12 written before the end: a failed read reporting 12.
    EXPECT_FALSE(ReadFromFile(reader, buffer, sizeof buffer, &done));
    writer.join();
    EXPECT_EQ(done, 12u);
    EXPECT_EQ(std::string(buffer, 12), "aaaabbbbcccc");
    closeReader();
}

// Names match as the platform's own listing matches them: exactly on POSIX,
// without regard to case on Windows.
TEST_F(PlatformFiles, ListsNamesMatchingThePattern) {
    for (const char* name : {"HandSetCode_13.dat", "HandSetCode_.dat", "handsetcode_14.dat",
                             "HandSetCode_15.DAT", "HandSetCode_16.dat.bak", "XHandSetCode_17.dat",
                             "HandSetCode.dat"})
        Write(name, "");
    std::vector<std::string> seen;
    const auto folder = Wide(dir_);
    ListFolder(folder.c_str(), u"HandSetCode_", u".dat",
               [](const char16_t* name, void* context) {
                   static_cast<std::vector<std::string>*>(context)->push_back(Narrow(name));
               },
               &seen);
    std::sort(seen.begin(), seen.end());
#ifdef _WIN32
    EXPECT_EQ(seen, (std::vector<std::string>{"HandSetCode_.dat", "HandSetCode_13.dat",
                                              "HandSetCode_15.DAT", "handsetcode_14.dat"}));
#else
    EXPECT_EQ(seen, (std::vector<std::string>{"HandSetCode_.dat", "HandSetCode_13.dat"}));
#endif

    seen.clear();
    const auto missing = Wide(dir_ + "/missing");
    ListFolder(missing.c_str(), u"HandSetCode_", u".dat",
               [](const char16_t*, void* context) {
                   static_cast<std::vector<std::string>*>(context)->push_back("?");
               },
               &seen);
    EXPECT_TRUE(seen.empty());
}

#ifndef _WIN32
// Names that are no UTF-8 are listed and opened as the system has them
// (Linux names are bytes; Windows names are UTF-16 already).
TEST_F(PlatformFiles, NamesThatAreNoUtf8AreListedAndOpened) {
    const std::string folder = "caf\xE9";
    ASSERT_TRUE(fs::create_directory(dir_ + "/" + folder));
    Write(folder + "/HandSetCode_\xC0\xAF.dat", "abc");
    std::vector<std::u16string> seen;
    const std::u16string wide = whereabouts::testing::Utf16(dir_ + "/" + folder);
    ListFolder(wide.c_str(), u"HandSetCode_", u".dat",
               [](const char16_t* name, void* context) {
                   static_cast<std::vector<std::u16string>*>(context)->push_back(name);
               },
               &seen);
    ASSERT_EQ(seen, std::vector<std::u16string>{u"HandSetCode_\xDCC0\xDCAF.dat"});
    const std::u16string path = wide + u"/" + seen[0];
    FileHandle file = OpenFileForReading(path.c_str());
    ASSERT_NE(file, InvalidFile);
    std::uint32_t size = 0;
    EXPECT_TRUE(SizeOfFile(file, &size));
    EXPECT_EQ(size, 3u);
    CloseFile(file);
    // A lone surrogate that stands for no byte names no file.
    const std::u16string other = wide + u"/HandSetCode_\xD800.dat";
    EXPECT_EQ(OpenFileForReading(other.c_str()), InvalidFile);
}
#endif

// What was read of a folder is whole only while the folder is still the
// one it was: another put in its place under its path (the data tool then
// empties the old one), or a listing that changed, says otherwise.
TEST_F(PlatformFiles, AFolderTellsWhetherItIsStillTheOneThatWasRead) {
    const fs::path folder = temp_.Path() / "data", other = temp_.Path() / "other";
    fs::create_directories(folder);
    fs::create_directories(other);
    Write("data/CityCode.dat", "abcd");
    Write("other/CityCode.dat", "efgh");
    Folder* opened = OpenFolder(Wide(folder.string()).c_str());
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(FolderUnchanged(opened));
    // The data tool's exchange: the new folder in, the old one aside.
    const fs::path aside = temp_.Path() / ".data.old-test";
    fs::rename(folder, aside);
    fs::rename(other, folder);
    EXPECT_FALSE(FolderUnchanged(opened));
    CloseFolder(opened);
    opened = OpenFolder(Wide(folder.string()).c_str());
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(FolderUnchanged(opened));
    CloseFolder(opened);
}

TEST(PlatformExecutableFolder, IsTheFolderOfThisProgram) {
    char16_t folder[MaxPathUnits];
    ASSERT_TRUE(ExecutableFolder(folder, MaxPathUnits));
    EXPECT_EQ(Narrow(folder), whereabouts::testing::ThisProgram().parent_path().string());

    char16_t small[4] = {u'k', u'e', u'e', u'p'};
    EXPECT_FALSE(ExecutableFolder(small, 4));
    EXPECT_EQ(std::u16string(small, 4), u"keep");
}

#ifndef _WIN32  // calls of the Linux build only
// The library's folder is that of the binary holding the code: this test
// program here, a shared library when the code lies in one.
TEST(PlatformLibraryFolder, IsTheFolderOfTheBinaryThatHoldsTheCode) {
    char16_t folder[MaxPathUnits];
    ASSERT_TRUE(LibraryFolder(reinterpret_cast<const void*>(&ExecutableFolder), folder, MaxPathUnits));
    EXPECT_EQ(Narrow(folder), fs::read_symlink("/proc/self/exe").parent_path().string());
    char16_t small[4] = {u'k', u'e', u'e', u'p'};
    EXPECT_FALSE(LibraryFolder(reinterpret_cast<const void*>(&ExecutableFolder), small, 4));
    EXPECT_EQ(std::u16string(small, 4), u"keep");
    EXPECT_FALSE(LibraryFolder(nullptr, folder, MaxPathUnits));
}

TEST(PlatformFolderExists, OnlyForAFolder) {
    char name[] = "/tmp/whereabouts-folder-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string dir = name;
    std::FILE* file = std::fopen((dir + "/file").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    fs::create_directory_symlink(dir, dir + "/link");
    const struct {
        std::string Path;
        bool Exists;
    } cases[] = {{dir, true}, {dir + "/", true}, {dir + "/link/", true}, {dir + "/file", false},
                 {dir + "/missing", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(FolderExists(Wide(c.Path).c_str()), c.Exists) << c.Path;
    fs::remove_all(dir);
}

#endif

}  // namespace
