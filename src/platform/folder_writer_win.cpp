// The Win32 side of the writing half (folder_writer.h).
// Paths come in UTF-8 and go to the system in UTF-16, through the wide
// calls only; a long path is handed over in its \\?\ form, so that no part
// of a data set is cut at 260 units.
#include "platform/folder_writer.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/folder_exchange.h"
#include "platform/utf8_text.h"

namespace whereabouts::platform {

namespace {

// Larger files are no data files of any kind; they are not read whole.
constexpr std::uint64_t MaxFileBytes = 64 * 1024 * 1024;

std::wstring Wide(const std::string& utf8) {
    std::u16string units;
    if (!text::Utf8ToUtf16(utf8, units, text::IllFormed::Replace)) return L"";
    return std::wstring(units.begin(), units.end());
}

std::string Utf8(const std::wstring& wide) {
    std::string bytes;
    text::Utf16ToUtf8(std::u16string(wide.begin(), wide.end()), bytes, text::IllFormed::Replace);
    return bytes;
}

// The path as the wide calls take it: separators made '\', and past the
// classic limit the absolute \\?\ form, which has no such limit.
std::wstring SystemPath(const std::string& path) {
    std::wstring wide = Wide(path);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    if (wide.size() < 240 || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
    const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return wide;
    std::wstring full(n, L'\0');
    const DWORD got = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (got == 0 || got >= n) return wide;
    full.resize(got);
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string SystemError(const std::string& what, const std::string& path, DWORD code = GetLastError()) {
    wchar_t* message = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT),
                                   reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring text = n != 0 && message != nullptr ? std::wstring(message, n) : L"";
    if (message != nullptr) LocalFree(message);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                             text.back() == L'.'))
        text.pop_back();
    if (text.empty()) text = L"error " + std::to_wstring(code);
    return path + ": " + what + ": " + Utf8(text);
}

class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_;
};

}  // namespace

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error,
                   bool streamAllowed) {
    // A folder of that name does not open without FILE_FLAG_BACKUP_SEMANTICS;
    // only a file on disk is read, or, where a stream is allowed, a pipe,
    // read to its end.
    Handle file(CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        error = SystemError("cannot read", path);
        return false;
    }
    LARGE_INTEGER size{};
    const DWORD type = GetFileType(file.get());
    const bool stream = streamAllowed && type == FILE_TYPE_PIPE;
    if (!stream && (type != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size))) {
        error = path + ": cannot read: not a regular file";
        return false;
    }
    if (static_cast<std::uint64_t>(size.QuadPart) > MaxFileBytes) {
        error = path + ": cannot read: larger than 64 MiB";
        return false;
    }
    bytes.clear();
    std::uint8_t chunk[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.get(), chunk, sizeof chunk, &n, nullptr)) {
            if (stream && GetLastError() == ERROR_BROKEN_PIPE) break;  // the writer's end
            error = SystemError("cannot read", path);
            return false;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > MaxFileBytes) {
            error = path + ": cannot read: larger than 64 MiB";
            return false;
        }
    }
    return true;
}

namespace {

struct Entry {
    std::string Name;
    bool Folder;
    bool Link;  // a reparse point: a link or a mount
};

// Lists the names of a folder, without "." and "..".
bool ListEntries(const std::string& folder, std::vector<Entry>& entries, std::string& error) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((SystemPath(folder) + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        error = SystemError("cannot list", folder);
        return false;
    }
    entries.clear();
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        entries.push_back({Utf8(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                           (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
    } while (FindNextFileW(find, &found));
    const DWORD last = GetLastError();
    FindClose(find);
    if (last != ERROR_NO_MORE_FILES) {
        error = SystemError("cannot list", folder, last);
        return false;
    }
    return true;
}

}  // namespace

bool ListFolderNames(const std::string& folder, std::vector<std::string>& names, std::string& error) {
    std::vector<Entry> entries;
    if (!ListEntries(folder, entries, error)) return false;
    names.clear();
    for (const Entry& e : entries) names.push_back(e.Name);
    return true;
}

namespace {

DWORD Attributes(const std::string& path) { return GetFileAttributesW(SystemPath(path).c_str()); }

bool IsFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void RemoveFolder(const std::string& folder) {
    std::vector<Entry> entries;
    std::string ignored;
    if (ListEntries(folder, entries, ignored))
        for (const Entry& e : entries)
            if (!e.Folder) DeleteFileW(SystemPath(folder + "\\" + e.Name).c_str());
    RemoveDirectoryW(SystemPath(folder).c_str());
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    Handle file(CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    if (!file.valid()) {
        error = SystemError("cannot create", path);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD n = 0;
        if (!::WriteFile(file.get(), bytes.data() + done, chunk, &n, nullptr) || n == 0) {
            error = SystemError("cannot write", path);
            return false;
        }
        done += n;
    }
    if (!FlushFileBuffers(file.get())) {
        error = SystemError("cannot write", path);
        return false;
    }
    return true;
}

// The identity of what a path names: volume and file index, as the system
// tells them for an open handle (links and ".." resolved by the system).
struct Identity {
    DWORD Volume;
    DWORD IndexHigh;
    DWORD IndexLow;
    bool operator==(const Identity&) const = default;
};

bool IdentityOf(const std::wstring& path, Identity& identity) {
    Handle h(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!h.valid() || !GetFileInformationByHandle(h.get(), &info)) return false;
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

// The identities of the path and of every folder above it, the path first
// when it exists.
bool Lineage(const std::string& path, std::vector<Identity>& lineage, std::string& error) {
    std::wstring at = SystemPath(path);
    const DWORD n = GetFullPathNameW(at.c_str(), 0, nullptr, nullptr);
    if (n == 0) {
        error = SystemError("cannot examine", path);
        return false;
    }
    std::wstring full(n, L'\0');
    const DWORD got = GetFullPathNameW(at.c_str(), n, full.data(), nullptr);
    if (got == 0 || got >= n) {
        error = SystemError("cannot examine", path);
        return false;
    }
    full.resize(got);
    lineage.clear();
    for (;;) {
        Identity identity;
        if (IdentityOf(full, identity)) lineage.push_back(identity);
        while (full.size() > 3 && (full.back() == L'\\')) full.pop_back();
        const std::size_t cut = full.find_last_of(L'\\');
        if (cut == std::wstring::npos || full.size() <= 3 || (full.rfind(L"\\\\?\\", 0) == 0 && cut < 7)) break;
        full.resize(cut == 2 && full[1] == L':' ? 3 : cut);
    }
    return true;
}

// ---- Temporary folders ---------------------------------------------------
//
// A run writes into ".NAME.tmp-PID-XXXXXX" beside the output, and moves an
// existing output aside as ".NAME.old-PID-XXXXXX" before it removes it. A
// folder of either naming whose process no longer runs was left by a run
// that was killed, or that could not remove the old output (a file in it
// held open); the next run for the same output removes it, when it holds
// only files of the kinds this tool writes.

std::string TemporaryHead(const std::string& leaf) { return "." + leaf + ".tmp-"; }
// The library knows this name: a reading that finds the output missing while
// it stands beside it waits for the new folder (folder_exchange.h).
std::string OldHead(const std::string& leaf) { return "." + leaf + MovedAsideMarkUtf8; }

bool ProcessRuns(DWORD pid) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

void RemoveStaleTemporaryFolders(const std::string& parent, const std::string& leaf, NameTest leftover) {
    std::vector<Entry> entries;
    std::string ignored;
    if (!ListEntries(parent, entries, ignored)) return;
    for (const Entry& e : entries) {
        if (!e.Folder || e.Link) continue;
        std::string head = TemporaryHead(leaf);
        if (e.Name.compare(0, head.size(), head) != 0) head = OldHead(leaf);
        if (e.Name.compare(0, head.size(), head) != 0) continue;
        const std::string rest = e.Name.substr(head.size());
        const std::size_t dash = rest.find('-');
        if (dash == std::string::npos || dash == 0 || rest.size() != dash + 7) continue;
        DWORD pid = 0;
        bool digits = true;
        for (std::size_t i = 0; i < dash; ++i) {
            const char c = rest[i];
            if (c < '0' || c > '9') digits = false;
            else pid = pid * 10 + static_cast<DWORD>(c - '0');
        }
        if (!digits || ProcessRuns(pid)) continue;
        const std::string folder = parent + "\\" + e.Name;
        std::vector<Entry> inside;
        bool ours = ListEntries(folder, inside, ignored);
        for (const Entry& i : inside) ours = ours && !i.Folder && !i.Link && leftover(i.Name);
        if (ours) RemoveFolder(folder);
    }
}

std::string RandomLetters(std::mt19937& random) {
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string text;
    for (int i = 0; i < 6; ++i) text += Letters[random() % (sizeof Letters - 1)];
    return text;
}

// A new folder named head + PID + "-XXXXXX"; false with the system's error
// set when none could be made.
bool CreateUniqueFolder(const std::string& head, std::string& made) {
    std::random_device seed;
    std::mt19937 random(seed() ^ GetCurrentProcessId() ^ static_cast<unsigned>(GetTickCount64()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = head + std::to_string(GetCurrentProcessId()) + "-" + RandomLetters(random);
        if (CreateDirectoryW(SystemPath(made).c_str(), nullptr)) return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    SetLastError(ERROR_ALREADY_EXISTS);
    return false;
}

void RemoveCreatedParents(const std::vector<std::string>& created) {
    for (auto it = created.rbegin(); it != created.rend(); ++it) RemoveDirectoryW(SystemPath(*it).c_str());
}

// Creates the missing folders above out (as mkdir -p would), noting them in
// created, the nearest to the root first. When one cannot be made, those
// made already are removed again.
bool CreateParents(const std::string& parent, std::vector<std::string>& created, std::string& error) {
    std::vector<std::string> missing;
    for (std::string at = parent; !at.empty() && Attributes(at) == INVALID_FILE_ATTRIBUTES;) {
        const DWORD why = GetLastError();
        if (why != ERROR_FILE_NOT_FOUND && why != ERROR_PATH_NOT_FOUND) break;
        missing.push_back(at);
        const std::size_t cut = at.find_last_of("/\\");
        if (cut == std::string::npos || cut == 0 || (cut == 2 && at[1] == ':')) break;
        at.resize(cut);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (CreateDirectoryW(SystemPath(*it).c_str(), nullptr)) {
            created.push_back(*it);
        } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
            error = SystemError("cannot create the folder", *it);
            RemoveCreatedParents(created);
            return false;
        }
    }
    return true;
}

// A folder whose files another process holds open (a host that loads the
// data set this moment, a virus scanner) cannot be renamed; such a rename
// is tried again for up to two seconds.
bool Move(const std::string& from, const std::string& to) {
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
        const DWORD why = GetLastError();
        if ((why != ERROR_ACCESS_DENIED && why != ERROR_SHARING_VIOLATION) || attempt == 40) return false;
        Sleep(50);
    }
}

}  // namespace

bool PathExists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool FolderExists(const std::string& path) { return IsFolder(Attributes(path)); }

bool IsStream(const std::string& path) {
    Handle file(CreateFileW(SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.valid() && GetFileType(file.get()) == FILE_TYPE_PIPE;
}

bool WriteFileAtomically(const std::string& out, const std::vector<std::uint8_t>& bytes, std::string& error) {
    const DWORD attributes = Attributes(out);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
        error = out + ": exists and is not a regular file; refusing to replace it";
        return false;
    }
    const std::size_t slash = out.find_last_of("/\\");
    const std::string head = (slash == std::string::npos ? "" : out.substr(0, slash + 1)) + "." +
                             (slash == std::string::npos ? out : out.substr(slash + 1)) + ".tmp-";
    std::random_device seed;
    std::mt19937 random(seed() ^ GetCurrentProcessId() ^ static_cast<unsigned>(GetTickCount64()));
    std::string temp;
    for (int attempt = 0;; ++attempt) {
        temp = head + RandomLetters(random);
        if (WriteFile(temp, bytes, error)) break;
        if (GetLastError() != ERROR_FILE_EXISTS || attempt == 100) {
            DeleteFileW(SystemPath(temp).c_str());
            return false;
        }
    }
    if (!MoveFileExW(SystemPath(temp).c_str(), SystemPath(out).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = SystemError("cannot rename into place", out);
        DeleteFileW(SystemPath(temp).c_str());
        return false;
    }
    return true;
}

bool SeparateFolders(const std::string& input, const std::string& out, bool outMayLieInside, std::string& error) {
    std::vector<Identity> in, to;
    if (!Lineage(input, in, error) || !Lineage(out, to, error)) return false;
    const bool inputExists = PathExists(input), outExists = PathExists(out);
    if (inputExists && outExists && !in.empty() && !to.empty() && in.front() == to.front()) {
        error = out + ": is the input " + input + "; refusing to write over it";
        return false;
    }
    if (inputExists && !in.empty() && !outMayLieInside && std::find(to.begin(), to.end(), in.front()) != to.end()) {
        error = out + ": lies inside the input " + input + "; refusing to write there";
        return false;
    }
    if (outExists && !to.empty() && std::find(in.begin(), in.end(), to.front()) != in.end()) {
        error = out + ": holds the input " + input + "; refusing to replace it";
        return false;
    }
    return true;
}

bool WriteFolderAtomically(const std::string& outPath, const FolderFiles& files, const WrittenNames& written,
                           std::string& error) {
    std::string out = outPath;
    while (out.size() > 1 && (out.back() == '/' || out.back() == '\\') && !(out.size() == 3 && out[1] == ':'))
        out.pop_back();
    if (out.empty()) {
        error = "empty output path";
        return false;
    }
    const std::size_t slash = out.find_last_of("/\\");
    std::string parent = slash == std::string::npos ? "." : out.substr(0, slash == 0 || (slash == 2 && out[1] == ':') ? slash + 1 : slash);
    const std::string leaf = slash == std::string::npos ? out : out.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == ".." || (leaf.size() == 2 && leaf[1] == ':')) {
        error = out + ": give the output folder by its name";
        return false;
    }
    const std::string beside = parent.back() == '/' || parent.back() == '\\' ? parent : parent + "\\";

    // An existing out must be a folder of files of this kind only.
    const DWORD attributes = Attributes(out);
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND) {
        error = SystemError("cannot examine", out);
        return false;
    }
    if (exists) {
        if (!IsFolder(attributes) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            error = out + ": exists and is not a folder; refusing to replace it";
            return false;
        }
        std::vector<Entry> entries;
        if (!ListEntries(out, entries, error)) return false;
        std::vector<FolderEntry> plain;
        for (const Entry& e : entries) plain.push_back({e.Name, !e.Folder && !e.Link});
        if (!HoldsOnly(out, plain, written.Replaceable, error)) return false;
    }

    std::vector<std::string> createdParents;
    if (!exists && !CreateParents(parent, createdParents, error)) return false;
    RemoveStaleTemporaryFolders(parent, leaf, written.Leftover);
    std::string temp;
    if (!CreateUniqueFolder(beside + TemporaryHead(leaf), temp)) {
        error = SystemError("cannot create a folder beside", out);
        RemoveCreatedParents(createdParents);
        return false;
    }
    auto fail = [&] {
        RemoveFolder(temp);
        RemoveCreatedParents(createdParents);
        return false;
    };
    for (const auto& [name, bytes] : files)
        if (!WriteFile(temp + "\\" + name, bytes, error)) return fail();

    if (!exists) {
        if (!Move(temp, out)) {
            error = SystemError("cannot rename into place", out);
            return fail();
        }
        return true;
    }
    // Windows exchanges no folders in one step: the old folder is moved
    // aside, the new one in, and the old one put back if that fails.
    std::string old;
    if (!CreateUniqueFolder(beside + OldHead(leaf), old)) {
        error = SystemError("cannot create a folder beside", out);
        return fail();
    }
    RemoveDirectoryW(SystemPath(old).c_str());
    if (!Move(out, old)) {
        error = SystemError("cannot move aside", out);
        return fail();
    }
    if (!Move(temp, out)) {
        error = SystemError("cannot rename into place", out);
        Move(old, out);
        return fail();
    }
    RemoveFolder(old);
    return true;
}

}  // namespace whereabouts::platform
