// How the writing half (folder_writer.h) puts a folder in place where the
// system cannot exchange two folders in one step (Windows): the folder in place is first
// moved aside, beside itself, under '.', its own name and ".old-" (then a
// suffix of the tool's), and the new folder is then moved in. A reading that
// finds a folder missing while a name of that form stands beside it knows
// that an exchange is under way, and waits for the new folder rather than
// read the gap (dataset/data_files.cpp). Header only: the library links no
// code of the writing half, only such definitions.
#pragma once

namespace whereabouts {

// "." + the folder's name + MovedAsideMark + the tool's suffix.
inline constexpr char16_t MovedAsideMark[] = u".old-";
inline constexpr char MovedAsideMarkUtf8[] = ".old-";

}  // namespace whereabouts
