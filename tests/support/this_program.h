// This test program's own path, and the files the build places beside it.
#pragma once

#ifdef _WIN32
#include "support/windows_api.h"
#endif

#include <filesystem>
#include <string>

namespace whereabouts::testing {

// This program's own path; empty when it cannot be had.
inline std::filesystem::path ThisProgram() {
#ifdef _WIN32
    wchar_t path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::filesystem::path(std::wstring(path, n))
                                 : std::filesystem::path();
#else
    return std::filesystem::read_symlink("/proc/self/exe");
#endif
}

// A path relative to this program's folder, in the platform's own form.
inline std::filesystem::path BesideThisProgram(const std::filesystem::path& relative) {
    return (ThisProgram().parent_path() / relative).make_preferred();
}

}  // namespace whereabouts::testing
