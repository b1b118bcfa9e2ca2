// POSIX implementation of the platform interface. Paths are converted from
// UTF-16 to UTF-8 at this boundary.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/platform.h"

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
    int fd = ::open(utf8, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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

// Sections: placeholder until the shared-section implementation lands.
Section* CreateOrOpenSection(const char16_t*, std::uint32_t, bool*) { return nullptr; }
void* MapSection(Section*, SectionAccess, std::size_t*) { return nullptr; }
void UnmapSection(Section*, void*) {}
void CloseSection(Section*) {}

}  // namespace whereabouts::platform
