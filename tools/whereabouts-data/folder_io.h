// Reading data-set folders and source files, and writing a folder atomically.
// Paths are UTF-8; the system's side lies in folder_io_unix.cpp and
// folder_io_win.cpp (UTF-16 paths), the rest in folder_io.cpp.
#pragma once

#include <string>

#include "data_set_tables.h"

namespace whereabouts::datatool {

// Whether the names belong to what the tool reads and writes: the data files
// of a folder (the six fixed tables, HandSetCode_*.dat and DataSetInfo.txt),
// the source files (and DataSetInfo.txt).
bool IsDataSetName(const std::string& name);
bool IsSourceName(const std::string& name);

// The folder of this program, or empty when it cannot be had.
std::string ExecutableFolder();

// name in folder, joined by the system's separator ('\\' on Windows, '/'
// elsewhere) unless folder ends with a separator already: the form of a
// path in messages, so that they never mix the two.
std::string InFolder(const std::string& folder, const std::string& name);

// The part of path after its last separator of either kind.
std::string LastPart(const std::string& path);

// True when something stands at path, or a folder (a link is followed).
bool PathExists(const std::string& path);
bool FolderExists(const std::string& path);

// The whole text of a file. False with a message ("path: cannot read: ...").
bool ReadTextFile(const std::string& path, std::string& text, std::string& error);

// The whole of an input file that may also be a pipe (as the shell's
// "<(command)" gives), read to its end; a FIFO without a writer reads as
// empty rather than waiting for one. False with a message.
bool ReadInputFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);
// Whether path names a pipe or FIFO, which no output can replace.
bool IsStream(const std::string& path);

// The data files of a folder: the six fixed tables and every name of the
// form HandSetCode_*.dat, as the library's listing finds them, and the
// folder's information file DataSetInfo.txt when present. Other names are
// left out. False with a message when the folder cannot be read. With
// infoProblem, an information file that is there but cannot be read is no
// failure: it is left out and infoProblem says why ("cannot read: ...").
bool ReadDataSetFolder(const std::string& folder, DataSetFiles& files, std::string& error,
                       std::string* infoProblem = nullptr);

// False with a message when writing the folder out would replace the input
// (a folder or file that a command reads) or a folder that holds it, or,
// unless outMayLieInside, when out lies inside the input. Paths are compared
// by what they name, so a link, "./x" or "x/" is the same as x.
bool SeparateFolders(const std::string& input, const std::string& out, bool outMayLieInside, std::string& error);

// What may already stand at the output path and be replaced: a folder that
// holds nothing but files of that kind (or nothing at all).
enum class FolderKind { DataSet, Source };

// Writes files as the folder out, so that out is at every moment either
// absent, the old folder whole or the new folder whole: the files go into a
// new folder beside out (".NAME.tmp-XXXXXX"), are flushed to disk, and the
// folder is then renamed into place. An existing out is exchanged with it in
// one step where the system can, else moved aside first; the old folder is
// removed only once the new one is in place. An existing out that is not a
// folder of this kind is refused, so a mistyped path never deletes anything.
// False with a message; out is then unchanged and nothing is left behind.
bool WriteFolderAtomically(const std::string& out, const DataSetFiles& files, FolderKind kind,
                           std::string& error);

// Writes one file in the same way: a new file beside out, flushed, then
// renamed into place. An existing out that is not a regular file is refused.
bool WriteFileAtomically(const std::string& out, const std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace whereabouts::datatool
