// The writing half of the platform layer (folder_writer.h): where this
// program and the library it loaded lie, past the limits that the library
// itself keeps to.
#pragma once

#include <cstddef>
#include <string>

namespace whereabouts::platform {

// The folder of this program as the system names it, whatever its length:
// text in UTF-8 (Linux: the bytes of the name as they are; Windows: the
// module's path, an unpaired surrogate as U+FFFD) and units, its length in
// UTF-16 units. False when the system does not tell.
bool WholeExecutableFolder(std::string& text, std::size_t& units);

// The address of symbol in the shared library file that this process has
// loaded already (it is not loaded here), or null when it has none of that
// name or the symbol is not in it.
const void* LoadedLibrarySymbol(const char* file, const char* symbol);

}  // namespace whereabouts::platform
