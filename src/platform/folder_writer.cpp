// What both sides of the writing half share (folder_writer.h).
#include "platform/folder_writer.h"

namespace whereabouts::platform {

bool HoldsOnly(const std::string& out, const std::vector<FolderEntry>& entries, NameTest test, std::string& error) {
    for (const FolderEntry& e : entries) {
        if (!test(e.Name) || !e.PlainFile) {
            error = out + ": holds \"" + e.Name + "\", which this tool does not write; refusing to replace it";
            return false;
        }
    }
    return true;
}

}  // namespace whereabouts::platform
