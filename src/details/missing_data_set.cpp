/*
 * Composes one sentence in a BoundedText laid over the caller's buffer, the base folder first and
 * then the update folder. Text past the end is only counted, so the final length is settled once,
 * after the last append.
 */
#include "details/missing_data_set.h"

#include <cstring>

#include "dataset/data_files.h"
#include "details/details_json.h"
#include "platform/platform.h"
#include "platform/utf8_text.h"

namespace whereabouts::details {
namespace {

// "FOLDER (ORIGIN)", or "none (ORIGIN: ...)" for a folder left empty; on
// Linux also whether the folder exists.
void AppendFolder(BoundedText& out, const char16_t* folder, DataDirOrigin origin, bool update) {
    // A UTF-16 unit needs at most 3 bytes in UTF-8; a surrogate pair takes 4 for its 2 units.
    char bytes[3 * platform::MaxPathUnits];
    const std::size_t n = text::EncodeUtf8(folder, bytes);
    if (n == 0)
        out.AppendLiteral("none");
    else
        out.Append(bytes, n);
    out.AppendLiteral(" (");
    const char* from = DataDirOriginText(origin, update);
    out.Append(from, std::strlen(from));
    if (n == 0) out.AppendLiteral(": too long for a path, or not to be had");
#ifndef _WIN32
    if (n != 0 && !platform::FolderExists(folder)) out.AppendLiteral(", does not exist");
#endif
    out.Append(')');
}

}  // namespace

std::size_t DescribeMissingDataSet(char* text, std::size_t room) {
    if (room == 0) return 0;
    // One byte is held back for the NUL.
    BoundedText out(text, room - 1);
    out.AppendLiteral("no data set could be opened from the base folder ");
    AppendFolder(out, BaseDataDir, BaseDataDirOrigin, false);
    out.AppendLiteral(" with the update folder ");
    AppendFolder(out, UpdateDataDir, UpdateDataDirOrigin, true);
    out.AppendLiteral("; 'whereabouts --data-status' tells why");
    // Size() also counts the bytes that were dropped, so a cut message starts from room - 1: with
    // room 10 that is "no data s", and the NUL goes to text[9].
    std::size_t n = out.Fits() ? out.Size() : room - 1;
    if (!out.Fits()) n = text::WholeCharacterPrefix(reinterpret_cast<const unsigned char*>(text), n);
    text[n] = 0;
    return n;
}

}  // namespace whereabouts::details
