// What the harnesses share: a data set of files in folders of the process's
// own, loaded by the library's planning and loading into memory of its own
// (no shared section), and numbers asked of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace whereabouts::fuzz {

// File name -> bytes.
using Files = std::map<std::string, std::vector<std::uint8_t>>;

// Points the base folder at folder (with its separator) and the update folder
// at update, both NUL-terminated UTF-8 paths that end with '/'.
void SetFolders(const std::string& base, const std::string& update);

// Plans and loads the data set of the two folders; true when a region was
// loaded. The region stays until the next load or Forget.
bool LoadRegion();
void ForgetRegion();

// Asks the loaded region (or none) for number and checks the answer
// contract: a result of 0 or 2, at most 520 units written, nothing after
// them. Aborts on a breach.
int Ask(const char16_t* number);

// Replaces the files of folder (made when missing) by files.
void WriteFolder(const std::string& folder, const Files& files);

// A fresh folder under the temporary folder, for this process, with '/'.
std::string ScratchFolder(const char* name);

// Splits input into named files: records of a one-byte name choice, a
// two-byte little-endian length and the bytes (cut short at the end).
// Choices 0 to 5 name the six fixed tables, 100 to 105 the six optional
// ones, others HandSetCode_NN.dat.
// Records whose choice has the top bit set go to the second map.
void SplitFiles(const std::uint8_t* data, std::size_t size, Files& first, Files& second);

}  // namespace whereabouts::fuzz
