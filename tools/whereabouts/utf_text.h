// Conversions between the UTF-8 of the command line and the UTF-16 of the
// library: the project's one converter, under the names the command uses.
#pragma once

#include "platform/utf8_text.h"

namespace whereabouts::command {

using text::DecodeUtf8;
using text::EncodeUtf8;
using text::WholeCharacterPrefix;

}  // namespace whereabouts::command
