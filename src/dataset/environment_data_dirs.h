// The data folders that an operator gives a process in its environment
// (Linux build): WHEREABOUTS_DATA_DIR for the base folder and
// WHEREABOUTS_UPDATE_DIR for the update folder. Each overrides the folder
// that the process would take otherwise, for every host of the library.
#pragma once

// The names, as literals that messages are composed of.
#define WHEREABOUTS_BASE_DATA_DIR_VARIABLE "WHEREABOUTS_DATA_DIR"
#define WHEREABOUTS_UPDATE_DATA_DIR_VARIABLE "WHEREABOUTS_UPDATE_DIR"

namespace whereabouts {

inline constexpr char BaseDataDirVariable[] = WHEREABOUTS_BASE_DATA_DIR_VARIABLE;
inline constexpr char UpdateDataDirVariable[] = WHEREABOUTS_UPDATE_DATA_DIR_VARIABLE;

// When variable is set (and not empty), puts its folder into dir, with a
// separator at its end, and returns true. A value too long for a path
// leaves dir empty, so that no file is read from anywhere else; it still
// returns true. Read through the platform layer, which ignores the
// environment of programs that run with more rights than their user's.
bool UseEnvironmentDataDir(const char* variable, char16_t* dir);

}  // namespace whereabouts
