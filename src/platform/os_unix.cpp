// POSIX implementation of the platform interface. Paths are converted from
// UTF-16 to UTF-8 at this boundary, losslessly.
#include <dirent.h>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <atomic>
#include <new>

#include "platform/platform.h"
#include "platform/unix_section_paths.h"
#include "platform/utf8_text.h"

namespace whereabouts::platform {

const char16_t PathSeparator = u'/';

namespace {

// Paths are converted losslessly, so that any name the system accepts can be
// used: a byte that is no UTF-8 stands as a lone surrogate U+DC80..U+DCFF in
// UTF-16 and is written back as that byte. False when the text does not fit
// or holds another lone surrogate.
bool ToUtf8(const char16_t* text, char* out, std::size_t room) {
    return text::Utf16ToUtf8(text, out, room, text::IllFormed::Escape);
}

bool FromUtf8(const char* text, char16_t* out, std::size_t room) {
    return text::Utf8ToUtf16(text, out, room, text::IllFormed::Escape);
}

// nanosleep, going on after signals for the time that is left.
void SleepMicroseconds(long microseconds) {
    if (microseconds <= 0) return;
    timespec left{static_cast<time_t>(microseconds / 1000000), (microseconds % 1000000) * 1000};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// Room for a UTF-8 path: the system opens none longer than PATH_MAX bytes
// with its NUL, so a longer conversion fails here as it would there.
constexpr std::size_t Utf8PathBytes = PATH_MAX;

}  // namespace

void SleepMilliseconds(int milliseconds) {
    if (milliseconds > 0) SleepMicroseconds(static_cast<long>(milliseconds) * 1000);
}

std::uint64_t MonotonicMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

FileHandle OpenFileForReading(const char16_t* path) {
    char utf8[Utf8PathBytes];
    if (!ToUtf8(path, utf8, sizeof utf8)) return InvalidFile;
    // Nonblocking so that a FIFO of that name does not wait for a writer, and
    // no terminal becomes ours; only a regular file is then kept.
    int fd;
    do {
        fd = ::open(utf8, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return InvalidFile;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return InvalidFile;
    }
    return fd;
}

bool SizeOfFile(FileHandle file, std::uint32_t* size) {
    struct stat st;
    if (::fstat(static_cast<int>(file), &st) != 0) return false;
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) >= 0xFFFFFFFFull) return false;
    *size = static_cast<std::uint32_t>(st.st_size);
    return true;
}

bool ReadFromFile(FileHandle file, void* buffer, std::uint32_t bytes, std::uint32_t* done) {
    auto* at = static_cast<unsigned char*>(buffer);
    std::uint32_t got = 0;
    while (got < bytes) {
        ssize_t n = ::read(static_cast<int>(file), at + got, bytes - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (n == 0) break;
        got += static_cast<std::uint32_t>(n);
    }
    *done = got;
    return got == bytes;
}

void CloseFile(FileHandle file) { ::close(static_cast<int>(file)); }

namespace {

// Visits each name of an open listing that begins with head and ends with
// tail, then closes the listing.
void VisitMatchingNames(DIR* d, const char* head, const char* tail, VisitName visit, void* context) {
    const std::size_t headLen = std::strlen(head), tailLen = std::strlen(tail);
    while (const dirent* e = ::readdir(d)) {
        const std::size_t len = std::strlen(e->d_name);
        if (len < headLen + tailLen) continue;
        if (std::memcmp(e->d_name, head, headLen) != 0) continue;
        if (std::memcmp(e->d_name + len - tailLen, tail, tailLen) != 0) continue;
        char16_t name[MaxPathUnits];
        if (!FromUtf8(e->d_name, name, MaxPathUnits)) continue;
        visit(name, context);
    }
    ::closedir(d);
}

}  // namespace

void ListFolder(const char16_t* folder, const char16_t* prefix, const char16_t* suffix,
                VisitName visit, void* context) {
    char dir[Utf8PathBytes], head[Utf8PathBytes], tail[Utf8PathBytes];
    if (!ToUtf8(folder, dir, sizeof dir) || !ToUtf8(prefix, head, sizeof head) ||
        !ToUtf8(suffix, tail, sizeof tail))
        return;
    DIR* d = ::opendir(dir);
    if (d == nullptr) return;
    VisitMatchingNames(d, head, tail, visit, context);
}

namespace {

// The folder of an absolute path, in UTF-16, without a trailing separator
// (a root keeps its own). Cuts path at its last separator. False, with
// folder untouched, when it does not fit in room units.
bool FolderOfPath(char* path, char16_t* folder, std::size_t room) {
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return false;
    if (slash == path)
        path[1] = 0;  // the root keeps its separator
    else
        *slash = 0;
    char16_t wide[MaxPathUnits];
    if (!FromUtf8(path, wide, MaxPathUnits)) return false;
    std::size_t len = 0;
    while (wide[len] != 0) ++len;
    if (len + 1 > room) return false;
    for (std::size_t i = 0; i <= len; ++i) folder[i] = wide[i];
    return true;
}

}  // namespace

bool ExecutableFolder(char16_t* folder, std::size_t room) {
    char path[4096];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = 0;
    return FolderOfPath(path, folder, room);
}

bool LibraryFolder(const void* address, char16_t* folder, std::size_t room) {
    Dl_info info;
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == 0)
        return false;
    char path[PATH_MAX];
    if (::realpath(info.dli_fname, path) == nullptr) return false;
    return FolderOfPath(path, folder, room);
}

bool FolderExists(const char16_t* path) {
    char bytes[Utf8PathBytes];
    struct stat st;
    return ToUtf8(path, bytes, sizeof bytes) && ::stat(bytes, &st) == 0 && S_ISDIR(st.st_mode);
}

SettingState EnvironmentSetting(const char* name, char16_t* value, std::size_t room) {
    // secure_getenv gives nothing to a process whose rights exceed its
    // user's, so that such a program cannot be pointed at other files.
    const char* text = ::secure_getenv(name);
    if (text == nullptr || text[0] == 0) return SettingState::Unset;
    return FromUtf8(text, value, room) ? SettingState::Set : SettingState::Unusable;
}

// ---- Folders read as one snapshot ----------------------------------------
//
// The folder is held open: every name is looked up relative to it (openat),
// so a folder exchanged under the path meanwhile is never mixed in, and
// FolderUnchanged tells whether the path still names it.

struct Folder {
    int Fd;
    char Path[Utf8PathBytes];  // as opened, to tell whether it still names this folder
};

namespace {

// A regular file open on fd is kept; anything else is closed.
int KeepRegularFile(int fd) {
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

Folder* OpenFolder(const char16_t* path) {
    char utf8[Utf8PathBytes];
    if (path == nullptr || path[0] == 0 || !ToUtf8(path, utf8, sizeof utf8)) return nullptr;
    int fd;
    do {
        fd = ::open(utf8, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    Folder* folder = new (std::nothrow) Folder{fd, {}};
    if (folder == nullptr) {
        ::close(fd);
        return nullptr;
    }
    std::memcpy(folder->Path, utf8, std::strlen(utf8) + 1);
    return folder;
}

void CloseFolder(Folder* folder) {
    if (folder == nullptr) return;
    ::close(folder->Fd);
    delete folder;
}

void ListFolderIn(Folder* folder, const char16_t* prefix, const char16_t* suffix, VisitName visit,
                  void* context) {
    char head[Utf8PathBytes], tail[Utf8PathBytes];
    if (folder == nullptr || !ToUtf8(prefix, head, sizeof head) || !ToUtf8(suffix, tail, sizeof tail))
        return;
    // A description of its own, so that the listing's position is not shared.
    int fd;
    do {
        fd = ::openat(folder->Fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return;
    DIR* d = ::fdopendir(fd);
    if (d == nullptr) {
        ::close(fd);
        return;
    }
    VisitMatchingNames(d, head, tail, visit, context);
}

namespace {

void TakeIdentity(const struct stat& st, FileIdentity* identity) {
    identity->Device = static_cast<std::uint64_t>(st.st_dev);
    identity->Inode = static_cast<std::uint64_t>(st.st_ino);
    identity->Size = static_cast<std::uint64_t>(st.st_size);
    identity->Modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    identity->Changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

}  // namespace

bool FileSizeIn(Folder* folder, const char16_t* name, std::uint32_t* size, FileIdentity* identity,
                bool* identified) {
    if (identified != nullptr) *identified = false;
    char utf8[Utf8PathBytes];
    struct stat st;
    if (folder == nullptr || !ToUtf8(name, utf8, sizeof utf8) || utf8[0] == 0 ||
        std::strchr(utf8, '/') != nullptr || ::fstatat(folder->Fd, utf8, &st, 0) != 0 ||
        !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<std::uint64_t>(st.st_size) >= 0xFFFFFFFFull)
        return false;
    *size = static_cast<std::uint32_t>(st.st_size);
    if (identity != nullptr && identified != nullptr) {
        TakeIdentity(st, identity);
        *identified = true;
    }
    return true;
}

FileHandle OpenFileIn(Folder* folder, const char16_t* name, bool* busy) {
    *busy = false;  // no file locks that keep readers out
    char utf8[Utf8PathBytes];
    if (folder == nullptr || !ToUtf8(name, utf8, sizeof utf8) || utf8[0] == 0 ||
        std::strchr(utf8, '/') != nullptr)
        return InvalidFile;
    int fd;
    do {
        fd = ::openat(folder->Fd, utf8, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    fd = KeepRegularFile(fd);
    return fd < 0 ? InvalidFile : fd;
}

// A folder that another took the place of may be emptied next (the data
// tool removes the files of the one it replaced): what was read of it is
// whole only while its path still names it.
bool FolderUnchanged(Folder* folder) {
    struct stat held, named;
    return folder != nullptr && ::fstat(folder->Fd, &held) == 0 && ::stat(folder->Path, &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool RewindFile(FileHandle file) { return ::lseek(static_cast<int>(file), 0, SEEK_SET) == 0; }

const std::int64_t WallClockTicksPerSecond = 1000000000;

std::int64_t WallClockTicks() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool IdentityOfFile(FileHandle file, FileIdentity* identity) {
    struct stat st;
    if (::fstat(static_cast<int>(file), &st) != 0) return false;
    TakeIdentity(st, identity);
    return true;
}

// ---- Shared sections ----------------------------------------------------
//
// A named section is a shared-memory object plus two lock files beside it.
// The guard file is locked exclusively around every open and close, so that
// those steps never interleave between processes. Every holder keeps a
// shared lock on the holders file, on an open file description of its own,
// for as long as it holds the section. Under the guard, an opener that can
// lock the holders file exclusively knows that nobody holds the section: it
// replaces whatever object is left under the name and becomes the creator.
// A closer drops its hold under the guard and removes the object when the
// holders file can then be locked exclusively. flock locks vanish with the
// process that took them, so a killed holder keeps nothing alive.
//
// The creator also locks the object itself exclusively, from its creation
// (under the guard, so no opener ever sees it unlocked) until it ends its
// load: an opener that finds that lock free while the region is still
// unfinished knows its creator has died.
//
// No lock is waited for without a bound: a holder stopped by a signal or a
// debugger makes the others fail after their bound (SectionWaitMilliseconds
// at most to open, SectionCloseWaitMilliseconds to close), and their callers
// fall back on something of their own.
//
// The last holder to close a section removes its lock files too, under the
// guard: nobody holds the section then, and nobody opens the holders file
// without the guard. A process may meanwhile be waiting for the guard file
// it opened: whoever takes a guard therefore checks that the path still
// names the file it locked, and starts again with the file now there if not
// (TakeGuard).

struct Section {
    bool Private;        // anonymous memory that no other process can open
    bool Loading;        // this process created it and holds the load lock
    std::size_t Size;    // bytes of a private section
    int ObjectFd;        // the shared-memory object (named sections)
    int GuardFd;         // the guard file, open only while opening
    int HoldersFd;       // carries this process's shared hold
    void* View;          // the mapped view, if any
    std::size_t ViewBytes;
    SectionPaths Paths;
};

bool ComposeSectionPaths(const char16_t* name, SectionPaths* paths) {
    if (name == nullptr || paths == nullptr) return false;
    char utf8[MaxSectionNameBytes + 1];
    if (!ToUtf8(name, utf8, sizeof utf8)) return false;
    if (utf8[0] == 0 || utf8[0] == '.') return false;
    for (const char* c = utf8; *c != 0; ++c) {
        const bool allowed = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') ||
                             (*c >= '0' && *c <= '9') || *c == '_' || *c == '-' || *c == '.';
        if (!allowed) return false;
    }
    const unsigned uid = static_cast<unsigned>(::geteuid());
    const int a = std::snprintf(paths->Object, sizeof paths->Object, "/%s.%u", utf8, uid);
    const int b = std::snprintf(paths->Guard, sizeof paths->Guard, "%s%s.%u.guard",
                                SectionLockFolder, utf8, uid);
    const int c = std::snprintf(paths->Holders, sizeof paths->Holders, "%s%s.%u.holders",
                                SectionLockFolder, utf8, uid);
    return a > 0 && static_cast<std::size_t>(a) < sizeof paths->Object && b > 0 &&
           static_cast<std::size_t>(b) < sizeof paths->Guard && c > 0 &&
           static_cast<std::size_t>(c) < sizeof paths->Holders;
}

namespace {

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Only a regular file of the current user is used: anything another user
// placed under one of our names could be read or changed by that user.
bool IsOwnRegularFile(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// Opens (creating when absent) a lock file; never follows a symlink, and a
// FIFO or device of that name does not make the open wait.
int OpenLockFile(const char* path) {
    int fd;
    do {
        fd = ::open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    if (!IsOwnRegularFile(fd) || ::fchmod(fd, 0600) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// flock without waiting, going on after signals. False also when the lock
// is held elsewhere (errno EWOULDBLOCK).
bool TryLock(int fd, int operation) {
    int r;
    do {
        r = ::flock(fd, operation | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

// flock, tried again until it is had or waitMilliseconds have passed; a
// blocking flock would wait for as long as a stopped holder stays stopped.
bool LockWithinBound(int fd, int operation, int waitMilliseconds) {
    if (waitMilliseconds > SectionWaitMilliseconds) waitMilliseconds = SectionWaitMilliseconds;
    if (waitMilliseconds < 0) waitMilliseconds = 0;
    const std::uint64_t deadline = MonotonicMilliseconds() + static_cast<std::uint64_t>(waitMilliseconds);
    long pauseMicroseconds = 200;
    for (;;) {
        if (TryLock(fd, operation)) return true;
        if (errno != EWOULDBLOCK || MonotonicMilliseconds() > deadline) return false;
        SleepMicroseconds(pauseMicroseconds);
        if (pauseMicroseconds < 5000) pauseMicroseconds *= 2;
    }
}

// The guard file of a section, opened and locked exclusively within the
// bound, and still the one its path names (the last holder of a section
// removes it, see above); -1 when it cannot be had in time.
int TakeGuard(const char* path, int waitMilliseconds) {
    if (waitMilliseconds > SectionWaitMilliseconds) waitMilliseconds = SectionWaitMilliseconds;
    if (waitMilliseconds < 0) waitMilliseconds = 0;
    const std::uint64_t deadline =
        MonotonicMilliseconds() + static_cast<std::uint64_t>(waitMilliseconds);
    for (;;) {
        const std::uint64_t now = MonotonicMilliseconds();
        const int left = now >= deadline ? 0 : static_cast<int>(deadline - now);
        int fd = OpenLockFile(path);
        if (fd < 0 || !LockWithinBound(fd, LOCK_EX, left)) {
            CloseFd(fd);
            return -1;
        }
        struct stat locked, named;
        if (::fstat(fd, &locked) == 0 && ::lstat(path, &named) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino)
            return fd;
        // Removed, and perhaps made anew, while this process waited.
        CloseFd(fd);
        if (MonotonicMilliseconds() > deadline) return -1;
    }
}

// Opens an object under its name; O_NONBLOCK so that a FIFO of that name
// does not make the open wait.
int OpenObject(const char* object, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::shm_open(object, flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Removes whatever object is left under the name (only our own) and creates
// a new one of size bytes, zero-filled, with its memory reserved so that a
// full memory file system fails here rather than later on a write. The new
// object comes with its load lock taken.
int CreateFreshObject(const char* object, std::uint32_t size) {
    int old = OpenObject(object, O_RDONLY, 0);
    if (old >= 0) {
        const bool own = IsOwnRegularFile(old);
        ::close(old);
        if (!own) return -1;
        if (::shm_unlink(object) != 0 && errno != ENOENT) return -1;
    } else if (errno != ENOENT) {
        return -1;
    }
    int fd = OpenObject(object, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return -1;
    if (::fchmod(fd, 0600) != 0 || !IsOwnRegularFile(fd) ||
        ::ftruncate(fd, static_cast<off_t>(size)) != 0 ||
        ::posix_fallocate(fd, 0, static_cast<off_t>(size)) != 0 || !TryLock(fd, LOCK_EX)) {
        ::close(fd);
        ::shm_unlink(object);
        return -1;
    }
    return fd;
}

// Opens the object that the current holders use.
int OpenExistingObject(const char* object) {
    int fd = OpenObject(object, O_RDWR, 0);
    if (fd < 0) return -1;
    struct stat st;
    if (!IsOwnRegularFile(fd) || ::fstat(fd, &st) != 0 || st.st_size <= 0) {
        ::close(fd);
        errno = EPERM;  // there, but not one to use
        return -1;
    }
    return fd;
}

// True while some process holds the load lock of the object open on fd.
// A probe that fails for another reason counts as held: a live loader's
// section must never be replaced.
bool LoadLockHeld(int fd) {
    if (TryLock(fd, LOCK_SH)) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return true;
}

// Frees a section whose opening failed; the guard, if locked, is released
// when its descriptor closes.
Section* Abandon(Section* s) {
    CloseFd(s->ObjectFd);
    CloseFd(s->HoldersFd);
    CloseFd(s->GuardFd);
    delete s;
    return nullptr;
}

}  // namespace

Section* CreateOrOpenSection(const char16_t* name, std::uint32_t size, bool* existed,
                             int waitMilliseconds) {
    if (existed == nullptr || size == 0) return nullptr;
    Section* s = new (std::nothrow) Section{};
    if (s == nullptr) return nullptr;
    s->ObjectFd = s->GuardFd = s->HoldersFd = -1;
    if (name == nullptr) {
        s->Private = true;
        s->Size = size;
        *existed = false;
        return s;
    }
    if (!ComposeSectionPaths(name, &s->Paths)) return Abandon(s);

    s->GuardFd = TakeGuard(s->Paths.Guard, waitMilliseconds);
    if (s->GuardFd < 0) return Abandon(s);

    s->HoldersFd = OpenLockFile(s->Paths.Holders);
    if (s->HoldersFd < 0) return Abandon(s);
    bool created = false;
    if (TryLock(s->HoldersFd, LOCK_EX)) {
        // Nobody holds the section: anything under the name is stale.
        s->ObjectFd = CreateFreshObject(s->Paths.Object, size);
        if (s->ObjectFd < 0) return Abandon(s);
        created = true;
    } else {
        if (errno != EWOULDBLOCK) return Abandon(s);
        s->ObjectFd = OpenExistingObject(s->Paths.Object);
        if (s->ObjectFd < 0 && errno == ENOENT) {
            // Held, yet the object was removed by hand: start a new one, as
            // nobody can open the old one any more.
            s->ObjectFd = CreateFreshObject(s->Paths.Object, size);
            created = s->ObjectFd >= 0;
        }
        if (s->ObjectFd < 0) return Abandon(s);
    }
    // Our hold. Only lockers under the guard ever lock this file exclusively,
    // so this never has to wait (and going from exclusive to shared lets
    // nobody in between); should it have to, fail rather than hang.
    if (!TryLock(s->HoldersFd, LOCK_SH)) {
        if (created) ::shm_unlink(s->Paths.Object);
        return Abandon(s);
    }
    CloseFd(s->GuardFd);  // releases the guard
    s->Loading = created;
    *existed = !created;
    return s;
}

void EndSectionLoad(Section* section) {
    if (section == nullptr || section->Private || !section->Loading) return;
    ::flock(section->ObjectFd, LOCK_UN);
    section->Loading = false;
}

bool SectionLoaderAlive(Section* section) {
    if (section == nullptr || section->Private) return false;
    if (section->Loading) return true;
    return LoadLockHeld(section->ObjectFd);
}

bool ReplaceAbandonedSection(Section* section, std::uint32_t size, bool* existed,
                             int waitMilliseconds) {
    if (section == nullptr || section->Private || section->View != nullptr ||
        existed == nullptr || size == 0)
        return false;
    int guard = TakeGuard(section->Paths.Guard, waitMilliseconds);
    if (guard < 0) return false;
    // Under the guard nobody else replaces or removes the object: see whether
    // the name still refers to ours, and whether that one's loader is gone.
    struct stat ours, named;
    int current = OpenObject(section->Paths.Object, O_RDWR, 0);
    const bool same = current >= 0 && ::fstat(section->ObjectFd, &ours) == 0 &&
                      ::fstat(current, &named) == 0 && ours.st_dev == named.st_dev &&
                      ours.st_ino == named.st_ino;
    int fd = -1;
    bool created = false;
    if (current < 0 && errno == ENOENT) {
        fd = CreateFreshObject(section->Paths.Object, size);
        created = true;
    } else if (same && !LoadLockHeld(current)) {
        ::close(current);
        current = -1;
        if (::shm_unlink(section->Paths.Object) == 0 || errno == ENOENT) {
            fd = CreateFreshObject(section->Paths.Object, size);
            created = true;
        }
    } else if (current >= 0) {
        // Another process replaced it already: use the one it put there.
        fd = OpenExistingObject(section->Paths.Object);
    }
    CloseFd(current);
    CloseFd(guard);
    if (fd < 0) return false;
    CloseFd(section->ObjectFd);
    section->ObjectFd = fd;
    section->Loading = created;
    *existed = !created;
    return true;
}

void* MapSection(Section* section, SectionAccess access, std::size_t* viewSize) {
    if (section == nullptr || viewSize == nullptr || section->View != nullptr) return nullptr;
    void* view;
    std::size_t bytes;
    if (section->Private) {
        // Its owner fills it, so it is always writable.
        bytes = section->Size;
        view = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    } else {
        // The object's own size: an opener uses the size its creator gave it.
        struct stat st;
        if (::fstat(section->ObjectFd, &st) != 0 || st.st_size <= 0 ||
            static_cast<std::uint64_t>(st.st_size) > 0xFFFFFFFFull)
            return nullptr;
        bytes = static_cast<std::size_t>(st.st_size);
        const int protection =
            access == SectionAccess::ReadWrite ? PROT_READ | PROT_WRITE : PROT_READ;
        view = ::mmap(nullptr, bytes, protection, MAP_SHARED, section->ObjectFd, 0);
    }
    if (view == MAP_FAILED) return nullptr;
    section->View = view;
    section->ViewBytes = bytes;
    *viewSize = bytes;
    return view;
}

void UnmapSection(Section* section, void* view) {
    if (section == nullptr || view == nullptr || view != section->View) return;
    ::munmap(section->View, section->ViewBytes);
    section->View = nullptr;
    section->ViewBytes = 0;
}

void CloseSection(Section* section, int waitMilliseconds) {
    if (section == nullptr) return;
    if (waitMilliseconds > SectionCloseWaitMilliseconds) waitMilliseconds = SectionCloseWaitMilliseconds;
    if (!section->Private) {
        // Descriptions of our own for the guard and the probe: a forked child
        // may share the ones this section was opened with.
        int guard = TakeGuard(section->Paths.Guard, waitMilliseconds);
        if (guard >= 0) {
            // Drop our hold, then see whether any holder is left. The last
            // one removes the object and the lock files with it; the guard
            // goes last, while this process still holds it.
            CloseFd(section->HoldersFd);
            int probe = OpenLockFile(section->Paths.Holders);
            if (probe >= 0 && TryLock(probe, LOCK_EX)) {
                ::shm_unlink(section->Paths.Object);
                ::unlink(section->Paths.Holders);
                ::unlink(section->Paths.Guard);
            }
            CloseFd(probe);
        }
        CloseFd(guard);
        // Without the guard the hold is still dropped; the object then stays
        // until the next opener finds nobody holding it and replaces it.
        CloseFd(section->HoldersFd);
        CloseFd(section->ObjectFd);
        CloseFd(section->GuardFd);
    }
    delete section;
}

int SectionHolders(const char16_t* name, bool* thisProcess) {
    *thisProcess = false;
    SectionPaths paths;
    if (name == nullptr || !ComposeSectionPaths(name, &paths)) return -1;
    // Every holder keeps a shared flock on the holders file; the kernel lists
    // each lock with its process and the file's device and inode.
    struct stat st;
    if (::stat(paths.Holders, &st) != 0) return errno == ENOENT ? 0 : -1;
    std::FILE* locks = std::fopen("/proc/locks", "re");
    if (locks == nullptr) return -1;
    char want[64];
    std::snprintf(want, sizeof want, "%02x:%02x:%llu", ::major(st.st_dev), ::minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    const long self = static_cast<long>(::getpid());
    long holders[64];
    int count = 0;
    char line[256];
    while (std::fgets(line, sizeof line, locks) != nullptr) {
        char kind[16], mode[16], access[16], file[64];
        long pid = 0;
        // "N: FLOCK  ADVISORY  READ PID MAJ:MIN:INODE START END"; waiters
        // ("N: -> FLOCK ...") do not parse and do not count.
        if (std::sscanf(line, "%*d: %15s %15s %15s %ld %63s", kind, mode, access, &pid, file) != 5) continue;
        if (std::strcmp(kind, "FLOCK") != 0 || std::strcmp(access, "READ") != 0 ||
            std::strcmp(file, want) != 0)
            continue;
        bool seen = false;
        for (int i = 0; i < count; ++i) seen |= holders[i] == pid;
        if (seen || count == 64) continue;
        holders[count++] = pid;
        *thisProcess |= pid == self;
    }
    std::fclose(locks);
    return count;
}

// Each binary of ours carries its own record and a note that points at it
// (its offset from the note's description); the process uses the record of
// the first such binary the dynamic linker lists, which is the one loaded
// first.
extern "C" {
__attribute__((visibility("hidden"), used)) ProcessWaits whereabouts_process_waits;
}

namespace {

constexpr char WaitsNoteName[] = "Whereabouts";
constexpr std::uint32_t WaitsNoteType = 0x54494157;  // "WAIT"

#if defined(__x86_64__) || defined(__aarch64__)
asm(".pushsection .note.whereabouts,\"a\",%note\n"
    ".balign 8\n"
    ".long 12\n"            // name size, NUL included
    ".long 8\n"             // description size
    ".long 0x54494157\n"    // WaitsNoteType
    ".asciz \"Whereabouts\"\n"
    ".balign 4\n"
    ".quad whereabouts_process_waits - .\n"
    ".popsection\n");
#endif

int FindWaits(struct dl_phdr_info* info, std::size_t, void* found) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_NOTE) continue;
        const auto* at = reinterpret_cast<const unsigned char*>(info->dlpi_addr + segment.p_vaddr);
        const unsigned char* end = at + segment.p_memsz;
        while (at + 12 <= end) {
            std::uint32_t head[3];
            std::memcpy(head, at, sizeof head);
            const std::size_t nameBytes = (head[0] + 3) / 4 * 4, descBytes = (head[1] + 3) / 4 * 4;
            const unsigned char* name = at + 12;
            const unsigned char* desc = name + nameBytes;
            if (desc + descBytes > end) break;
            if (head[2] == WaitsNoteType && head[0] == sizeof WaitsNoteName && head[1] == 8 &&
                std::memcmp(name, WaitsNoteName, sizeof WaitsNoteName) == 0) {
                std::int64_t offset;
                std::memcpy(&offset, desc, sizeof offset);
                *static_cast<ProcessWaits**>(found) =
                    reinterpret_cast<ProcessWaits*>(const_cast<unsigned char*>(desc) + offset);
                return 1;
            }
            at = desc + descBytes;
        }
    }
    return 0;
}

}  // namespace

ProcessWaits* SharedProcessWaits() {
    ProcessWaits* found = nullptr;
    ::dl_iterate_phdr(FindWaits, &found);
    return found != nullptr ? found : &whereabouts_process_waits;
}

int WaitLeft(std::uint64_t* used, int total) {
    const std::uint64_t gone = std::atomic_ref<std::uint64_t>(*used).load(std::memory_order_relaxed);
    return gone >= static_cast<std::uint64_t>(total) ? 0 : static_cast<int>(static_cast<std::uint64_t>(total) - gone);
}

void ChargeWait(std::uint64_t* used, std::uint64_t milliseconds) {
    std::atomic_ref<std::uint64_t>(*used).fetch_add(milliseconds, std::memory_order_relaxed);
}

}  // namespace whereabouts::platform
