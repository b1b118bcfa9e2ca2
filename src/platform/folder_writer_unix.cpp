// The POSIX side of the writing half (folder_writer.h).
#include "platform/folder_writer.h"

#include "platform/folder_exchange.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <vector>

#if defined(__linux__)
#include <sys/syscall.h>
#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif
#endif

namespace whereabouts::platform {

namespace fs = std::filesystem;

namespace {

// Larger files are no data files of any kind; they are not read whole.
constexpr off_t MaxFileBytes = 64 * 1024 * 1024;

std::string SystemError(const std::string& what, const std::string& path) {
    return path + ": " + what + ": " + std::strerror(errno);
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error,
                   bool streamAllowed) {
    // Nonblocking, so that a FIFO of that name does not wait for a writer;
    // only a regular file is then read (where the flag has no effect), or,
    // where a stream is allowed, a pipe, read to its end as usual.
    int fd;
    do {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = SystemError("cannot read", path);
        return false;
    }
    struct stat st;
    const bool stream = streamAllowed && fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
    if (stream) {
        // A pipe whose writer is there (as the shell's "<(command)" gives)
        // is read to its end; a FIFO that no one writes to reads as empty
        // at once instead of waiting.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    } else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + ": cannot read: not a regular file";
        close(fd);
        return false;
    }
    if (!stream && st.st_size > MaxFileBytes) {
        error = path + ": cannot read: larger than 64 MiB";
        close(fd);
        return false;
    }
    bytes.clear();
    std::uint8_t chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = SystemError("cannot read", path);
            close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (static_cast<off_t>(bytes.size()) > MaxFileBytes) {
            error = path + ": cannot read: larger than 64 MiB";
            close(fd);
            return false;
        }
    }
    close(fd);
    return true;
}

bool ListFolderNames(const std::string& folder, std::vector<std::string>& names, std::string& error) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        error = SystemError("cannot list", folder);
        return false;
    }
    names.clear();
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return true;
}

namespace {

void RemoveFolder(const std::string& folder) {
    std::vector<std::string> names;
    std::string ignored;
    if (ListFolderNames(folder, names, ignored))
        for (const auto& name : names) unlink((folder + "/" + name).c_str());
    rmdir(folder.c_str());
}

bool SyncPath(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync folders
    close(fd);
    return ok;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = SystemError("cannot create", path);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = SystemError("cannot write", path);
            close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (fsync(fd) != 0) {
        error = SystemError("cannot write", path);
        close(fd);
        return false;
    }
    if (close(fd) != 0) {
        error = SystemError("cannot write", path);
        return false;
    }
    return true;
}

bool Exchange(const std::string& a, const std::string& b) {
#if defined(__linux__) && defined(SYS_renameat2)
    return syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
#else
    errno = ENOSYS;
    return false;
#endif
}

}  // namespace

namespace {

struct Identity {
    dev_t Device;
    ino_t Inode;
    bool operator==(const Identity&) const = default;
};

// The identities of the path and of every folder above it, the path first
// when it exists. Links and "." or ".." are resolved as the system would
// resolve them; a part that does not exist yet is resolved by name.
bool Lineage(const std::string& path, std::vector<Identity>& lineage, std::string& error) {
    std::error_code failed;
    fs::path real = fs::weakly_canonical(fs::absolute(path, failed), failed);
    if (failed) {
        errno = failed.value();
        error = SystemError("cannot examine", path);
        return false;
    }
    lineage.clear();
    for (fs::path at = real;; at = at.parent_path()) {
        struct stat st;
        if (stat(at.c_str(), &st) == 0) lineage.push_back({st.st_dev, st.st_ino});
        if (at == at.parent_path()) break;
    }
    return true;
}

}  // namespace

bool SeparateFolders(const std::string& input, const std::string& out, bool outMayLieInside, std::string& error) {
    std::vector<Identity> in, to;
    if (!Lineage(input, in, error) || !Lineage(out, to, error)) return false;
    struct stat st;
    bool inputExists = stat(input.c_str(), &st) == 0, outExists = stat(out.c_str(), &st) == 0;
    if (inputExists && outExists && in.front() == to.front()) {
        error = out + ": is the input " + input + "; refusing to write over it";
        return false;
    }
    if (inputExists && !outMayLieInside && std::find(to.begin(), to.end(), in.front()) != to.end()) {
        error = out + ": lies inside the input " + input + "; refusing to write there";
        return false;
    }
    if (outExists && std::find(in.begin(), in.end(), to.front()) != in.end()) {
        error = out + ": holds the input " + input + "; refusing to replace it";
        return false;
    }
    return true;
}

bool PathExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool FolderExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsStream(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

namespace {

// ---- Interrupted writes ------------------------------------------------
//
// While a new folder is being filled, SIGINT, SIGTERM and SIGHUP first remove
// it (its files, then the folder), then end the program as the signal asks.
// The handler uses only unlink, rmdir, signal and raise, on paths prepared
// before it is armed.

const int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t cleanupArmed = 0;
// NUL-separated paths, the folder last, ended by an empty path.
const char* volatile cleanupPaths = nullptr;

extern "C" void RemoveFolderBeingWritten(int signal) {
    if (cleanupArmed) {
        for (const char* path = cleanupPaths; *path != '\0';) {
            const char* next = path + std::strlen(path) + 1;
            if (*next == '\0')
                rmdir(path);
            else
                unlink(path);
            path = next;
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

class RemovedOnInterrupt {
public:
    RemovedOnInterrupt(const std::string& folder, const FolderFiles& files) {
        for (const auto& [name, bytes] : files) Add(folder + "/" + name);
        Add(folder);
        paths_.push_back('\0');
        cleanupPaths = paths_.data();
        struct sigaction action {};
        action.sa_handler = RemoveFolderBeingWritten;
        sigemptyset(&action.sa_mask);
        for (int s : CleanupSignals) sigaddset(&action.sa_mask, s);
        for (std::size_t i = 0; i < std::size(CleanupSignals); ++i) {
            struct sigaction old;
            installed_[i] = sigaction(CleanupSignals[i], nullptr, &old) == 0 && old.sa_handler != SIG_IGN &&
                            sigaction(CleanupSignals[i], &action, &previous_[i]) == 0;
        }
        cleanupArmed = 1;
    }
    ~RemovedOnInterrupt() { Disarm(); }
    RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
    RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;

    // From here on the folder is no longer removed on a signal.
    void Disarm() {
        if (!cleanupArmed) return;
        cleanupArmed = 0;
        for (std::size_t i = 0; i < std::size(CleanupSignals); ++i)
            if (installed_[i]) sigaction(CleanupSignals[i], &previous_[i], nullptr);
        cleanupPaths = nullptr;
    }

private:
    void Add(const std::string& path) { paths_.insert(paths_.end(), path.c_str(), path.c_str() + path.size() + 1); }

    std::vector<char> paths_;
    bool installed_[std::size(CleanupSignals)] = {};
    struct sigaction previous_[std::size(CleanupSignals)];
};

// Holds the cleanup signals back for its lifetime: the steps that put the new
// folder in place and remove the old one are not cut in half. A signal that
// came meanwhile acts once they are done.
class SignalsHeldBack {
public:
    SignalsHeldBack() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : CleanupSignals) sigaddset(&set, s);
        sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalsHeldBack() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

private:
    sigset_t previous_;
};

// ---- Temporary folders ---------------------------------------------------
//
// A run holds an exclusive lock on the temporary folder it fills, for as
// long as it runs. A folder of that naming whose lock can be taken was left
// by a run that has ended (killed before it could clean up); the next run
// for the same output removes it, when it holds only files of the kinds this
// tool writes.

bool IsTemporaryName(const std::string& name, const std::string& leaf) {
    const std::string head = "." + leaf + ".tmp-";
    return name.size() == head.size() + 6 && name.compare(0, head.size(), head) == 0;
}

int OpenFolder(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

void RemoveStaleTemporaryFolders(const std::string& parent, const std::string& leaf, NameTest leftover) {
    std::vector<std::string> names;
    std::string ignored;
    if (!ListFolderNames(parent, names, ignored)) return;
    for (const auto& name : names) {
        if (!IsTemporaryName(name, leaf)) continue;
        const std::string folder = (parent == "/" ? "" : parent) + "/" + name;
        int fd = OpenFolder(folder);
        if (fd < 0) continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::vector<std::string> entries;
            bool ours = ListFolderNames(folder, entries, ignored);
            for (const auto& entry : entries) {
                struct stat e;
                ours = ours && leftover(entry) &&
                       lstat((folder + "/" + entry).c_str(), &e) == 0 && S_ISREG(e.st_mode);
            }
            if (ours) RemoveFolder(folder);
        }
        close(fd);
    }
}

// A new temporary folder beside out, locked as in use; its locked
// descriptor, or -1 with errno set.
int CreateTemporaryFolder(const std::string& prefix, std::string& temp) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string name = prefix + ".tmp-XXXXXX";
        std::vector<char> templ(name.begin(), name.end());
        templ.push_back('\0');
        if (!mkdtemp(templ.data())) return -1;
        temp = templ.data();
        int fd = OpenFolder(temp);
        if (fd < 0) return -1;
        // A cleaning run may have taken the folder between its creation and
        // our lock; then it is gone or another one, and we start again.
        struct stat held, named;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && stat(temp.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return fd;
        close(fd);
    }
    errno = EAGAIN;
    return -1;
}

void RemoveCreatedParents(const std::vector<std::string>& created) {
    for (auto it = created.rbegin(); it != created.rend(); ++it) rmdir(it->c_str());
}

// Creates the missing folders above out (as mkdir -p would), noting them in
// created, the nearest to the root first. When one cannot be made, those
// made already are removed again.
bool CreateParents(const std::string& parent, std::vector<std::string>& created, std::string& error) {
    std::vector<std::string> missing;
    struct stat st;
    for (fs::path at = parent; !at.empty() && stat(at.c_str(), &st) != 0; at = at.parent_path()) {
        if (errno != ENOENT) break;
        missing.push_back(at.string());
        if (at == at.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (mkdir(it->c_str(), 0777) == 0) {
            created.push_back(*it);
        } else if (errno != EEXIST) {
            error = SystemError("cannot create the folder", *it);
            RemoveCreatedParents(created);
            return false;
        }
    }
    return true;
}

}  // namespace

bool WriteFolderAtomically(const std::string& outPath, const FolderFiles& files, const WrittenNames& written,
                           std::string& error) {
    std::string out = outPath;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    if (out.empty()) {
        error = "empty output path";
        return false;
    }
    std::size_t slash = out.rfind('/');
    std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : out.substr(0, slash));
    std::string leaf = slash == std::string::npos ? out : out.substr(slash + 1);
    if (leaf == "." || leaf == "..") {
        error = out + ": give the output folder by its name";
        return false;
    }
    std::string prefix = (parent == "/" ? "" : parent) + "/." + leaf;

    // An existing out must be a folder of files of this kind only.
    struct stat st;
    bool exists = lstat(out.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        error = SystemError("cannot examine", out);
        return false;
    }
    if (exists) {
        if (!S_ISDIR(st.st_mode)) {
            error = out + ": exists and is not a folder; refusing to replace it";
            return false;
        }
        std::vector<std::string> names;
        if (!ListFolderNames(out, names, error)) return false;
        std::vector<FolderEntry> entries;
        for (const auto& name : names) {
            struct stat entry;
            entries.push_back({name, lstat((out + "/" + name).c_str(), &entry) == 0 && S_ISREG(entry.st_mode)});
        }
        if (!HoldsOnly(out, entries, written.Replaceable, error)) return false;
    }

    std::vector<std::string> createdParents;
    if (!exists && !CreateParents(parent, createdParents, error)) return false;
    RemoveStaleTemporaryFolders(parent, leaf, written.Leftover);
    std::string temp;
    int lock = -1;
    std::optional<RemovedOnInterrupt> removedOnInterrupt;
    {
        // A signal between making the folder and arming its removal would
        // leave it behind.
        SignalsHeldBack heldBack;
        lock = CreateTemporaryFolder(prefix, temp);
        if (lock >= 0) removedOnInterrupt.emplace(temp, files);
    }
    if (lock < 0) {
        error = SystemError("cannot create a folder beside", out);
        RemoveCreatedParents(createdParents);
        return false;
    }
    auto fail = [&] {
        RemoveFolder(temp);
        close(lock);
        RemoveCreatedParents(createdParents);
        return false;
    };
    mode_t mask = umask(0);
    umask(mask);
    chmod(temp.c_str(), 0777 & ~mask);

    for (const auto& [name, bytes] : files)
        if (!WriteFile(temp + "/" + name, bytes, error)) return fail();
    if (!SyncPath(temp)) {
        error = SystemError("cannot write", temp);
        return fail();
    }

    SignalsHeldBack heldBack;
    removedOnInterrupt->Disarm();
    if (!exists) {
        if (rename(temp.c_str(), out.c_str()) != 0) {
            error = SystemError("cannot rename into place", out);
            return fail();
        }
    } else if (Exchange(temp, out)) {
        // temp now holds the old folder.
        RemoveFolder(temp);
    } else {
        // No exchange on this system: move the old folder aside, then the new
        // one in, and put the old one back if that fails.
        // The name the library knows: a reading that finds out missing
        // meanwhile waits for the new folder (folder_exchange.h).
        std::string old = prefix + MovedAsideMarkUtf8 + "XXXXXX";
        std::vector<char> oldTempl(old.begin(), old.end());
        oldTempl.push_back('\0');
        if (!mkdtemp(oldTempl.data())) {
            error = SystemError("cannot create a folder beside", out);
            return fail();
        }
        old = oldTempl.data();
        rmdir(old.c_str());
        if (rename(out.c_str(), old.c_str()) != 0) {
            error = SystemError("cannot move aside", out);
            return fail();
        }
        if (rename(temp.c_str(), out.c_str()) != 0) {
            error = SystemError("cannot rename into place", out);
            rename(old.c_str(), out.c_str());
            return fail();
        }
        RemoveFolder(old);
    }
    close(lock);
    SyncPath(parent);
    return true;
}

bool WriteFileAtomically(const std::string& out, const std::vector<std::uint8_t>& bytes, std::string& error) {
    struct stat st;
    if (lstat(out.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = out + ": exists and is not a regular file; refusing to replace it";
        return false;
    }
    const std::size_t slash = out.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : out.substr(0, slash));
    const std::string leaf = slash == std::string::npos ? out : out.substr(slash + 1);
    std::string temp = (parent == "/" ? "" : parent) + "/." + leaf + ".tmp-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = SystemError("cannot create a file beside", out);
        return false;
    }
    close(fd);
    unlink(temp.c_str());
    mode_t mask = umask(0);
    umask(mask);
    if (!WriteFile(temp, bytes, error)) {
        unlink(temp.c_str());
        return false;
    }
    chmod(temp.c_str(), 0666 & ~mask);
    if (rename(temp.c_str(), out.c_str()) != 0) {
        error = SystemError("cannot rename into place", out);
        unlink(temp.c_str());
        return false;
    }
    SyncPath(parent);
    return true;
}

}  // namespace whereabouts::platform
