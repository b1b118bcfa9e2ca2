// The forms in which changed and new mobile blocks come: this tool's own
// mobile.tsv form, a CSV file with a header, or a phone.dat file (the binary
// block table that many open projects publish). The form is told by content.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datakit/diagnostics.h"
#include "datakit/source_compiler.h"

namespace whereabouts::datakit {

enum class ChangesForm { MobileTsv, Csv, PhoneDat };

struct ChangeSet {
    ChangesForm Form = ChangesForm::MobileTsv;
    // Province and city as the source writes them; carrier and card type
    // already as names (a phone.dat's card-type numbers turned into names).
    std::vector<BlockLine> Lines;
    std::string Version;  // a phone.dat's version text
};

// Reads the changes of the file named name. A file holding a NUL byte is
// taken for a phone.dat; a text file whose first data line holds a TAB (or
// that has no data line) for the mobile.tsv form; any other text for a CSV
// file with a header. False,
// with every error reported (a damaged phone.dat: the first fault, with its
// byte position), and no lines at all.
// baseCarriers: the carrier names of the base, in whose terms carriers are
// given.
bool ReadChanges(const std::string& name, const std::vector<std::uint8_t>& bytes,
                 const std::vector<std::u16string>& baseCarriers, ChangeSet& changes, Diagnostics& diagnostics);

// The carrier of a phone.dat card type (1 to 7): China Mobile, Unicom,
// Telecom, their virtual operators, China Broadnet. A virtual operator's
// blocks go under the network that hosts them, with the card type
// VirtualCardType, unless the base has a carrier of that network's name
// followed by "虚拟", which then takes them.
constexpr char VirtualCardType[] = "虚拟运营商";
bool CarrierOfCardType(int cardType, const std::vector<std::u16string>& baseCarriers, std::u16string& carrier,
                       std::u16string& cardTypeName);

// The name of a carrier as a CSV file writes it, in the base's terms: the
// exact name; else a short form ("移动", "联通", "电信", "广电", with or
// without "中国", and with "虚拟" for a virtual operator) as for card types;
// else the name as written.
void NormaliseCarrier(const std::u16string& written, const std::vector<std::u16string>& baseCarriers,
                      std::u16string& carrier, std::u16string& cardType);

}  // namespace whereabouts::datakit
