// Where the POSIX layer keeps a named section: the shared-memory object and
// its two lock files. Internal to the platform layer (and its tests).
#pragma once

#include <cstddef>

namespace whereabouts::platform {

// The folder of the lock files, beside the shared-memory objects that the C
// library keeps there. It lives in memory, so nothing in it survives a reboot.
constexpr char SectionLockFolder[] = "/dev/shm/";

// Longest section name accepted, in bytes.
constexpr std::size_t MaxSectionNameBytes = 128;

struct SectionPaths {
    char Object[MaxSectionNameBytes + 32];   // "/<name>.<uid>", for shm_open
    char Guard[MaxSectionNameBytes + 64];    // "<folder><name>.<uid>.guard"
    char Holders[MaxSectionNameBytes + 64];  // "<folder><name>.<uid>.holders"
};

// Composes the paths of the section name for the effective user. Names are
// made of ASCII letters, digits, '_', '-' and '.', do not begin with '.', and
// are at most MaxSectionNameBytes long; anything else gives false.
bool ComposeSectionPaths(const char16_t* name, SectionPaths* paths);

}  // namespace whereabouts::platform
