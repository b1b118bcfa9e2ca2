// The writing half of the platform layer: reading and writing whole files
// and folders for the programs and the data-set toolkit. The library never
// links it; it keeps to the reading half (platform.h).
//
// The rooms of the tree, each using only those to its left; this is the
// writing half (with program_streams.h, program_place.h, program_run.h):
//   platform (reading half) <- query + dataset <- libwhereabouts
//     (one core: dataset loads the records query reads; query's
//     entry takes the answering query object from dataset)
//   details: over the core (libwhereabouts_details)
//   platform (writing half) <- datakit (and the record layouts) <- tools
//   tools: over details, datakit and the core
//
// Paths are UTF-8 (on Windows turned into UTF-16 for the system, and given
// the \\?\ form past the classic limit). The system's side lies in
// folder_writer_unix.cpp and folder_writer_win.cpp, what both share in
// folder_writer.cpp. Nothing here knows which names a data set holds: the
// caller says which names a folder may hold.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace whereabouts::platform {

// The files of a folder by name, without a path.
using FolderFiles = std::map<std::string, std::vector<std::uint8_t>>;

// Whether a name belongs to the files that the caller writes.
using NameTest = bool (*)(const std::string& name);

// True when something stands at path, or a folder (a link is followed).
bool PathExists(const std::string& path);
bool FolderExists(const std::string& path);

// The names in a folder, without "." and "..". False with a message
// ("folder: cannot list: ...").
bool ListFolderNames(const std::string& folder, std::vector<std::string>& names, std::string& error);

// The whole of a regular file of at most 64 MiB, or, with streamAllowed, of
// a pipe too (as the shell's "<(command)" gives), read to its end; a FIFO
// without a writer reads as empty rather than waiting for one. False with a
// message ("path: cannot read: ...").
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error,
                   bool streamAllowed = false);

// Whether path names a pipe or FIFO, which no output can replace.
bool IsStream(const std::string& path);

// False with a message when writing out would replace input (a folder or
// file that is read) or a folder that holds it, or, unless outMayLieInside,
// when out lies inside input. Paths are compared by what they name, so a
// link, "./x" or "x/" is the same as x.
bool SeparateFolders(const std::string& input, const std::string& out, bool outMayLieInside, std::string& error);

// What a folder that is written may replace and clear away.
struct WrittenNames {
    // The names that an existing folder at the output may hold (as regular
    // files, nothing else) for it to be replaced.
    NameTest Replaceable;
    // The names that a temporary folder left by an ended run may hold for
    // it to be removed.
    NameTest Leftover;
};

// Writes files as the folder out, so that out is at every moment either
// absent, the old folder whole or the new folder whole: the files go into a
// new folder beside out (".NAME.tmp-..."), are flushed to disk, and the
// folder is then renamed into place. An existing out is exchanged with it in
// one step where the system can, else moved aside first under the name that
// readers know (folder_exchange.h); the old folder is removed only once the
// new one is in place. An existing out that is not a folder of files that
// names.Replaceable accepts is refused, so a mistyped path never deletes
// anything. Missing folders above out are made. False with a message; out
// is then unchanged and nothing is left behind.
bool WriteFolderAtomically(const std::string& out, const FolderFiles& files, const WrittenNames& names,
                           std::string& error);

// Writes one file in the same way: a new file beside out, flushed, then
// renamed into place. An existing out that is not a regular file is refused.
bool WriteFileAtomically(const std::string& out, const std::vector<std::uint8_t>& bytes, std::string& error);

// ---- Shared by both sides ---------------------------------------------------

// One entry of a folder, as the check of an existing output sees it.
struct FolderEntry {
    std::string Name;
    bool PlainFile = false;  // a regular file (Windows: neither a folder nor a link)
};

// False with the message of the refusal when an existing output folder out
// holds an entry that is not a plain file of a name that test accepts.
bool HoldsOnly(const std::string& out, const std::vector<FolderEntry>& entries, NameTest test, std::string& error);

}  // namespace whereabouts::platform
