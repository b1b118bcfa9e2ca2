// Reading data-set folders and source files, and writing a folder
// atomically, in the kit's terms: which names a data set or a source holds.
// Paths are UTF-8; the system's side is the writing half of the platform
// layer (platform/folder_writer.h).
#pragma once

#include <string>

#include "datakit/data_set_tables.h"
#include "platform/folder_writer.h"

namespace whereabouts::datakit {

using platform::FolderExists;
using platform::IsStream;
using platform::PathExists;
using platform::SeparateFolders;
using platform::WriteFileAtomically;

// Whether the names belong to what the tool reads and writes: the data files
// of a folder (the six fixed tables, HandSetCode_*.dat and DataSetInfo.txt),
// the source files (and DataSetInfo.txt).
bool IsDataSetName(const std::string& name);
bool IsSourceName(const std::string& name);

// name in folder, joined by the system's separator ('\\' on Windows, '/'
// elsewhere) unless folder ends with a separator already: the form of a
// path in messages, so that they never mix the two.
std::string InFolder(const std::string& folder, const std::string& name);

// The part of path after its last separator of either kind.
std::string LastPart(const std::string& path);

// The whole text of a file. False with a message ("path: cannot read: ...").
bool ReadTextFile(const std::string& path, std::string& text, std::string& error);

// The whole of an input file that may also be a pipe (as the shell's
// "<(command)" gives), read to its end; a FIFO without a writer reads as
// empty rather than waiting for one. False with a message.
bool ReadInputFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

// The data files of a folder: the six fixed tables and every name of the
// form HandSetCode_*.dat, as the library's listing finds them, and the
// folder's information file DataSetInfo.txt when present. Other names are
// left out. False with a message when the folder cannot be read. With
// infoProblem, an information file that is there but cannot be read is no
// failure: it is left out and infoProblem says why ("cannot read: ...").
bool ReadDataSetFolder(const std::string& folder, DataSetFiles& files, std::string& error,
                       std::string* infoProblem = nullptr);

// What may already stand at the output path and be replaced: a folder that
// holds nothing but files of that kind (or nothing at all).
enum class FolderKind { DataSet, Source };

// Writes files as the folder out, whole or not at all
// (platform::WriteFolderAtomically): an existing out is replaced only when
// it is a folder of files of this kind, and a temporary folder that an
// ended run left beside it is cleared away when it holds only files that
// the tool writes.
bool WriteFolderAtomically(const std::string& out, const DataSetFiles& files, FolderKind kind,
                           std::string& error);

}  // namespace whereabouts::datakit
