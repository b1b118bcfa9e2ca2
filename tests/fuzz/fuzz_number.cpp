// Number texts, as UTF-16 and as UTF-8 through the command's decoding,
// against a region loaded from the bundled data set: the query, and the
// clean-up, parts and JSON of the details library on the same text.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "details/clean_number.h"
#include "details/details_json.h"
#include "details/number_details.h"
#include "fuzz_region.h"
#include "platform/utf8_text.h"
#include "query/answer_number.h"
#include "query/text16.h"

using namespace whereabouts;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetFolders(WHEREABOUTS_FUZZ_DATA_DIR "/", fuzz::ScratchFolder("no-update"));
    if (!fuzz::LoadRegion()) std::abort();  // the bundled data set must load
    return 0;
}

namespace {

// The details of the text, cleaned as the details library cleans it into a
// buffer of exactly the documented room: the answer must be the one the
// query gives the cleaned text, and the JSON must fit its documented size.
void AskDetails(const char16_t* text) {
    const std::size_t n = static_cast<std::size_t>(TextLength16(text));
    std::vector<char16_t> room(n + 2);
    const char16_t* clean = details::CleanNumber(text, n, room.data());
    WhereaboutsDetails d;
    details::DescribeNumber(clean, WHEREABOUTS_DETAILS_ENGLISH | WHEREABOUTS_DETAILS_TIME_ZONES, &d);
    char16_t answer[WHEREABOUTS_ANSWER_UNITS];
    char encoded[WHEREABOUTS_DETAILS_ANSWER_BYTES];
    const int result = AnswerNumber(clean, answer);
    encoded[text::EncodeUtf8(answer, encoded)] = 0;
    if (result != d.result || std::strcmp(encoded, d.answer) != 0) std::abort();
    // The English answer names as many parts, and comes with the Chinese one.
    const int english = AnswerNumberInEnglish(clean, answer);
    encoded[text::EncodeUtf8(answer, encoded)] = 0;
    if (english != result || std::strcmp(encoded, d.answer_en) != 0) std::abort();
    if (d.time_zone_count < 0 || d.time_zone_count > WHEREABOUTS_DETAILS_MAX_TIME_ZONES) std::abort();
    std::vector<char> json(WHEREABOUTS_DETAILS_JSON_BYTES);
    details::BoundedText out(json.data(), json.size());
    details::RenderJson(out, encoded, std::strlen(encoded), d);
    if (!out.Fits()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes as UTF-16 units, as a host passes them.
    std::vector<char16_t> units(size / 2 + 1, 0);
    std::memcpy(units.data(), data, size / 2 * 2);
    fuzz::Ask(units.data());
    AskDetails(units.data());
    // The bytes as a line the command decodes.
    std::vector<char16_t> decoded(size + 1, 0);
    bool valid;
    decoded[text::DecodeUtf8(data, size, decoded.data(), &valid)] = 0;
    fuzz::Ask(decoded.data());
    AskDetails(decoded.data());
    return 0;
}
