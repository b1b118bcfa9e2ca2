// POSIX implementation of the platform interface. Paths are converted from
// UTF-16 to UTF-8 at this boundary.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "platform/platform.h"
#include "platform/unix_section_paths.h"

namespace whereabouts::platform {

const char16_t PathSeparator = u'/';

namespace {

// UTF-16 to UTF-8 into a fixed buffer; false on a lone surrogate or when the
// text does not fit.
bool ToUtf8(const char16_t* text, char* out, std::size_t room) {
    std::size_t at = 0;
    for (std::size_t i = 0; text[i] != 0; ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            std::uint32_t low = text[i + 1];
            if (low < 0xDC00 || low > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        char bytes[4];
        std::size_t n;
        if (c < 0x80) {
            bytes[0] = static_cast<char>(c);
            n = 1;
        } else if (c < 0x800) {
            bytes[0] = static_cast<char>(0xC0 | (c >> 6));
            bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
            n = 2;
        } else if (c < 0x10000) {
            bytes[0] = static_cast<char>(0xE0 | (c >> 12));
            bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
            n = 3;
        } else {
            bytes[0] = static_cast<char>(0xF0 | (c >> 18));
            bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
            n = 4;
        }
        if (at + n + 1 > room) return false;
        std::memcpy(out + at, bytes, n);
        at += n;
    }
    if (at + 1 > room) return false;
    out[at] = 0;
    return true;
}

// UTF-8 to UTF-16 into a fixed buffer; false on invalid UTF-8 or when the
// text does not fit.
bool FromUtf8(const char* text, char16_t* out, std::size_t room) {
    std::size_t at = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s != 0) {
        std::uint32_t c;
        int more;
        if (*s < 0x80) {
            c = *s;
            more = 0;
        } else if ((*s & 0xE0) == 0xC0) {
            c = *s & 0x1F;
            more = 1;
        } else if ((*s & 0xF0) == 0xE0) {
            c = *s & 0x0F;
            more = 2;
        } else if ((*s & 0xF8) == 0xF0) {
            c = *s & 0x07;
            more = 3;
        } else {
            return false;
        }
        ++s;
        for (int k = 0; k < more; ++k, ++s) {
            if ((*s & 0xC0) != 0x80) return false;
            c = (c << 6) | (*s & 0x3F);
        }
        static const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (c < least[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        if (c >= 0x10000) {
            if (at + 2 + 1 > room) return false;
            c -= 0x10000;
            out[at++] = static_cast<char16_t>(0xD800 + (c >> 10));
            out[at++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            if (at + 1 + 1 > room) return false;
            out[at++] = static_cast<char16_t>(c);
        }
    }
    if (at + 1 > room) return false;
    out[at] = 0;
    return true;
}

// Room for a UTF-8 path converted from MaxPathUnits UTF-16 units.
constexpr std::size_t Utf8PathBytes = MaxPathUnits * 3 + 1;

}  // namespace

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

void ListFolder(const char16_t* folder, const char16_t* prefix, const char16_t* suffix,
                VisitName visit, void* context) {
    char dir[Utf8PathBytes], head[Utf8PathBytes], tail[Utf8PathBytes];
    if (!ToUtf8(folder, dir, sizeof dir) || !ToUtf8(prefix, head, sizeof head) ||
        !ToUtf8(suffix, tail, sizeof tail))
        return;
    DIR* d = ::opendir(dir);
    if (d == nullptr) return;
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

bool ExecutableFolder(char16_t* folder, std::size_t room) {
    char path[4096];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = 0;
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
// debugger makes the others fail after SectionLockWaitMilliseconds, and
// their callers fall back on something of their own.
//
// The lock files are never removed: a process may be waiting on the guard of
// the file it opened, and removing it would let a newcomer lock a new one.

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

// flock, tried again until it is had or SectionLockWaitMilliseconds have
// passed; a blocking flock would wait for as long as a stopped holder stays
// stopped.
bool LockWithinBound(int fd, int operation) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(SectionLockWaitMilliseconds);
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        if (TryLock(fd, operation)) return true;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(5)) pause *= 2;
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

Section* CreateOrOpenSection(const char16_t* name, std::uint32_t size, bool* existed) {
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

    s->GuardFd = OpenLockFile(s->Paths.Guard);
    if (s->GuardFd < 0 || !LockWithinBound(s->GuardFd, LOCK_EX)) return Abandon(s);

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

bool ReplaceAbandonedSection(Section* section, std::uint32_t size, bool* existed) {
    if (section == nullptr || section->Private || section->View != nullptr ||
        existed == nullptr || size == 0)
        return false;
    int guard = OpenLockFile(section->Paths.Guard);
    if (guard < 0 || !LockWithinBound(guard, LOCK_EX)) {
        CloseFd(guard);
        return false;
    }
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

void CloseSection(Section* section) {
    if (section == nullptr) return;
    if (!section->Private) {
        // Descriptions of our own for the guard and the probe: a forked child
        // may share the ones this section was opened with.
        int guard = OpenLockFile(section->Paths.Guard);
        if (guard >= 0 && LockWithinBound(guard, LOCK_EX)) {
            // Drop our hold, then see whether any holder is left.
            CloseFd(section->HoldersFd);
            int probe = OpenLockFile(section->Paths.Holders);
            if (probe >= 0 && TryLock(probe, LOCK_EX)) ::shm_unlink(section->Paths.Object);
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

}  // namespace whereabouts::platform
