/*
 * Turns the bytes of one file of changes into block lines with a normalised carrier and card type,
 * whichever of three forms the file has. ReadChanges picks the form from the content, never from
 * the name: a NUL byte leads to ReadPhoneDat, a TAB in the first data line to ParseBlockLines, a
 * comma to ReadCsv, which splits its text with SplitCsv first. The binary and CSV readers both end
 * in CarrierOfCardType, directly or through NormaliseCarrier, so that a carrier gets the same name
 * from either. Reading is all or nothing: faults go to the shared Diagnostics, and a failed read
 * leaves ChangeSet without lines.
 */
#include "datakit/change_sources.h"

#include <algorithm>
#include <cstring>

#include "datakit/source_lines.h"
#include "datakit/utf_text.h"

namespace whereabouts::datakit {

namespace {

// The result of the decoding is dropped, so pass text that is known to be valid UTF-8: a constant,
// or a piece of a record that was checked as a whole.
std::u16string U16(std::string_view utf8) {
    std::u16string text;
    DecodeUtf8(utf8, text);
    return text;
}

bool Has(const std::vector<std::u16string>& names, const std::u16string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Adds the block to the lines, joining it to the last line when it
// continues its range with the same data.
void AddBlock(std::vector<BlockLine>& lines, BlockLine block) {
    // Blocks 1380013 and 1380014 with equal data become one line, prefix 13 with keys 80013 to
    // 80014. 1399999 and 1400000 stay apart, as their prefixes differ. English names are not
    // compared, so this suits lines that carry none, such as those of phone.dat.
    if (!lines.empty()) {
        BlockLine& last = lines.back();
        if (last.Prefix == block.Prefix && last.LastKey + 1 == block.FirstKey && last.Province == block.Province &&
            last.City == block.City && last.Carrier == block.Carrier && last.CardType == block.CardType) {
            last.LastKey = block.LastKey;
            return;
        }
    }
    lines.push_back(std::move(block));
}

// Copies the bytes instead of casting the pointer, since 9-byte entries put most words at
// unaligned addresses. There is no bounds check: the caller makes sure that four bytes follow the
// offset.
std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;  // little-endian, as the hosts are
}

// ---- phone.dat -----------------------------------------------------------
//
// Bytes 0 to 3: the version text; 4 to 7: the offset of the index (int32).
// From byte 8 up to the index: records "province|city|postal code|area
// code", each ended by NUL. The index up to the end of the file: 9-byte
// entries sorted by block: the block (int32), the offset of its record from
// the start of the file (int32) and the card type (uint8).
bool ReadPhoneDat(const std::string& name, const std::vector<std::uint8_t>& bytes,
                  const std::vector<std::u16string>& baseCarriers, ChangeSet& changes, Diagnostics& diagnostics) {
    // Reports the fault and gives false, so that a check can return it directly. Lines gathered
    // from earlier entries are dropped, because half a file must not pass for a whole one.
    auto fault = [&](std::size_t at, const std::string& message) {
        diagnostics.Error(name, "phone.dat damaged at byte " + std::to_string(at) + ": " + message + "; nothing read");
        changes.Lines.clear();
        return false;
    };
    if (bytes.size() < 8) return fault(bytes.size(), "the file ends within its 8-byte header");
    for (std::size_t i = 0; i < 4; ++i)
        if (bytes[i] < 0x21 || bytes[i] > 0x7E) return fault(i, "the version is not 4 characters of text");
    changes.Version.assign(bytes.begin(), bytes.begin() + 4);
    const std::uint32_t index = Word(bytes, 4);
    // With the index inside the file, the subtractions below cannot wrap around and the record
    // scan cannot run past the end.
    if (index < 8 || index > bytes.size())
        return fault(4, "the index offset " + std::to_string(index) + " lies outside bytes 8 to " +
                            std::to_string(bytes.size()));
    if ((bytes.size() - index) % 9 != 0)
        return fault(index, "the index of " + std::to_string(bytes.size() - index) +
                                " bytes is not a whole number of 9-byte entries");
    if (bytes.size() == index) return fault(index, "the index holds no entry");
    // This lets the scan below find a NUL for every record before it reaches the index. An index
    // at byte 8 means no records at all; its first entry then fails at the record lookup.
    if (index > 8 && bytes[index - 1] != 0) return fault(index - 1, "the last record is not ended by NUL");

    // Each record once: its four fields, checked where it begins.
    struct Record {
        std::u16string Province, City;
    };
    // The scan runs from front to back, which gives the ascending order that the binary search for
    // each entry relies on.
    std::vector<std::pair<std::uint32_t, Record>> records;  // by offset, ascending
    for (std::size_t at = 8; at < index;) {
        // The search stops at the index, so a record never takes bytes of the entries as its text.
        const std::size_t end = std::find(bytes.begin() + at, bytes.begin() + index, 0) - bytes.begin();
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()) + at, end - at);
        std::u16string decoded;
        if (!DecodeUtf8(text, decoded)) return fault(at, "the record is not valid UTF-8");
        std::vector<std::string_view> fields;
        for (std::size_t from = 0;;) {
            const std::size_t bar = text.find('|', from);
            // Without a further bar the count is npos minus from, which substr cuts to the rest of
            // the text: the last field needs no case of its own.
            fields.push_back(text.substr(from, bar - from));
            if (bar == std::string_view::npos) break;
            from = bar + 1;
        }
        if (fields.size() != 4)
            return fault(at, "the record has " + std::to_string(fields.size()) +
                                 " fields, not province|city|postal code|area code");
        // Beyond refusing nameless records, the two checks for empty fields make front() and
        // back() valid on the decoded names below.
        if (fields[0].empty()) return fault(at, "the record names no province");
        if (fields[1].empty()) return fault(at, "the record names no city");
        // Names as every source must give them: no control characters, no
        // blanks around them (a TAB or line break would also break the
        // mobile.tsv that convert writes).
        for (int f = 0; f < 2; ++f) {
            const std::u16string name = U16(fields[f]);
            const char* what = f == 0 ? "province" : "city";
            for (char16_t c : name)
                if (c < 0x20 || c == 0x7F) return fault(at, std::string("the record's ") + what + " holds a control character");
            // U+3000 is the full-width space of Chinese text, which trimming by ASCII blanks would
            // miss.
            auto blank = [](char16_t c) { return c == u' ' || c == u'\u3000'; };
            if (blank(name.front()) || blank(name.back()))
                return fault(at, std::string("the record's ") + what + " begins or ends with a blank");
        }
        // Splitting at an ASCII bar cannot cut a UTF-8 character, so the fields of a valid record
        // are valid too. Postal code and area code count towards the four fields but are not kept.
        records.push_back({static_cast<std::uint32_t>(at), {U16(fields[0]), U16(fields[1])}});
        // Steps over the NUL. Two NULs in a row give an empty record, which has one field and is
        // refused.
        at = end + 1;
    }

    // Below every valid block, so the first entry passes the order check.
    std::int64_t previous = -1;
    for (std::size_t at = index; at < bytes.size(); at += 9) {
        const std::int32_t block = static_cast<std::int32_t>(Word(bytes, at));
        const std::uint32_t offset = Word(bytes, at + 4);
        const int cardType = bytes[at + 8];
        if (block < 1000000 || block > 9999999)
            return fault(at, "block " + std::to_string(block) + " is not seven digits");
        // Equal blocks fail as well, so a block cannot have two answers in one file.
        if (block <= previous)
            return fault(at, "block " + std::to_string(block) + " does not follow block " + std::to_string(previous) +
                                 " in ascending order");
        previous = block;
        // Finds the first record at or after the offset, which must then match exactly. With
        // records at 8 and 40, an offset of 20 finds the one at 40 and is refused, as it points
        // into the middle of a record.
        auto record = std::lower_bound(records.begin(), records.end(), offset,
                                       [](const auto& r, std::uint32_t o) { return r.first < o; });
        if (record == records.end() || record->first != offset)
            return fault(at + 4, "the record offset " + std::to_string(offset) + " of block " +
                                     std::to_string(block) + " is not the start of a record");
        BlockLine line{0, block / 100000, block % 100000, block % 100000, record->second.Province,
                       record->second.City, {}, {}, {}, {}, {}};
        if (!CarrierOfCardType(cardType, baseCarriers, line.Carrier, line.CardType))
            return fault(at + 8, "card type " + std::to_string(cardType) + " of block " + std::to_string(block) +
                                     " is not 1 to 7");
        // One block that can never be answered refuses the whole file, like damage does, but the
        // message names the block and not a byte.
        if (!IsReachablePrefix(line.Prefix)) {
            diagnostics.Error(name, "block " + std::to_string(block) + " can never be answered: " +
                                        UnreachablePrefixReason + "; nothing read");
            changes.Lines.clear();
            return false;
        }
        AddBlock(changes.Lines, std::move(line));
    }
    return true;
}

// ---- CSV ---------------------------------------------------------------
//
// RFC 4180: fields separated by commas, a field in double quotes may hold
// commas, line breaks and doubled quotes; records end with CRLF or LF.

struct CsvRecord {
    int Line;  // where the record begins
    std::vector<std::string> Fields;
};

// Splits the text in one pass, character by character. Records of a single empty field, such as
// blank lines, are left out, so the place of a record in the list is not its line number; Line
// holds that.
bool SplitCsv(const SourceFile& file, std::vector<CsvRecord>& records, Diagnostics& diagnostics) {
    std::string_view text = file.Text;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        CsvRecord record{line, {}};
        std::string field;
        // The first flag is true between the quotes, the second from the opening quote to the end
        // of the field. The second is what tells text after a closing quote from plain unquoted
        // text.
        bool quoted = false, wasQuoted = false;
        for (;;) {
            // The end of the text also ends a record, so the last line needs no line break. Inside
            // quotes it is an error, reported where the record begins, since the open quote may
            // have swallowed many lines.
            if (i >= text.size()) {
                if (quoted) {
                    diagnostics.Error(file.Name, record.Line, "a quoted field is not closed");
                    return false;
                }
                break;
            }
            const char c = text[i++];
            if (quoted) {
                if (c == '"') {
                    // A doubled quote stands for one: "a""b" gives a"b. A single one closes the
                    // field.
                    if (i < text.size() && text[i] == '"') {
                        field += '"';
                        ++i;
                    } else {
                        quoted = false;
                    }
                } else {
                    if (c == '\n') ++line;
                    field += c;
                }
            } else if (c == '"' && field.empty() && !wasQuoted) {
                // A quote opens a field only as its first character. In a"b, or after a leading
                // blank, it is kept as ordinary text.
                quoted = wasQuoted = true;
            } else if (c == ',') {
                record.Fields.push_back(std::move(field));
                field.clear();
                wasQuoted = false;
            } else if (c == '\n' || c == '\r') {
                // CRLF counts as one line break; a CR alone ends the record too.
                if (c == '\r' && i < text.size() && text[i] == '\n') ++i;
                ++line;
                break;
            } else if (wasQuoted) {
                diagnostics.Error(file.Name, line, "text after the closing quote of a field");
                return false;
            } else {
                field += c;
            }
        }
        // The last field has no comma behind it, so it is added here; a record ending in a comma
        // gets an empty last field.
        record.Fields.push_back(std::move(field));
        const bool blank = record.Fields.size() == 1 && record.Fields[0].empty();
        if (!blank) records.push_back(std::move(record));
    }
    return true;
}

// Changes ASCII letters alone. The bytes of Chinese column names lie outside A to Z and pass
// through as they are.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A faulty row is skipped and reading goes on, so that one run reports the faults of every row.
// Good rows stay in the change set even when the result is false; the caller clears them.
bool ReadCsv(const SourceFile& file, const std::vector<std::u16string>& baseCarriers, ChangeSet& changes,
             Diagnostics& diagnostics) {
    std::vector<CsvRecord> records;
    if (!SplitCsv(file, records, diagnostics)) return false;
    if (records.empty()) {
        diagnostics.Error(file.Name, "empty: a CSV file of changes begins with a header naming its columns");
        return false;
    }
    // The rows below take these columns by position, columns[0] to columns[7], so a new one
    // belongs at the end.
    struct Column {
        const char* Label;  // for messages
        std::vector<std::string> Names;
        bool Required;
        // Position in the header, or -1 while the header has not named the column.
        int At = -1;
    } columns[] = {
        {"block (号段, prefix, block or phone)", {"号段", "prefix", "block", "phone"}, true},
        {"province (省份 or province)", {"省份", "province"}, true},
        {"city (城市 or city)", {"城市", "city"}, true},
        {"carrier (运营商, carrier or isp)", {"运营商", "carrier", "isp"}, true},
        {"card type (卡类型 or card type)", {"卡类型", "card type", "card_type", "cardtype"}, false},
        // English names, for names the base does not have in English.
        {"province_en", {"province_en"}, false},
        {"city_en", {"city_en"}, false},
        {"carrier_en", {"carrier_en"}, false},
    };
    const CsvRecord& header = records.front();
    for (std::size_t i = 0; i < header.Fields.size(); ++i) {
        const std::string name = Lower(Trimmed(header.Fields[i]));
        // The first matching header field wins: with both "prefix" and "phone" present, the one
        // further left gives the block. Fields of unknown names are ignored.
        for (Column& column : columns)
            if (column.At < 0 && std::find(column.Names.begin(), column.Names.end(), name) != column.Names.end())
                column.At = static_cast<int>(i);
    }
    bool complete = true;
    for (const Column& column : columns)
        if (column.Required && column.At < 0) {
            diagnostics.Error(file.Name, header.Line, std::string("the header names no column for the ") +
                                                          column.Label);
            complete = false;
        }
    if (!complete) return false;

    // The diagnostics may already hold errors from elsewhere, so success is judged by whether this
    // count grows.
    const std::size_t from = diagnostics.Errors.size();
    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        // A column the header lacks and a row too short to reach it both read as empty text.
        auto field = [&](const Column& column) {
            return column.At >= 0 && static_cast<std::size_t>(column.At) < record.Fields.size()
                       ? Trimmed(record.Fields[column.At])
                       : std::string();
        };
        std::u16string decoded;
        bool ok = true;
        // Every field is checked, even those of ignored columns, so bad bytes anywhere refuse the
        // row.
        for (const auto& f : record.Fields)
            if (!DecodeUtf8(f, decoded)) ok = false;
        if (!ok) {
            diagnostics.Error(file.Name, record.Line, "invalid UTF-8");
            continue;
        }
        BlockLine line{record.Line, 0, 0, 0, {}, {}, {}, {}, {}, {}, {}};
        if (!ParseBlock(field(columns[0]), "block", file, record.Line, diagnostics, line.Prefix, line.FirstKey))
            continue;
        line.LastKey = line.FirstKey;
        // The &= evaluates each call even after a failure, so one row can report a bad province,
        // city and carrier together.
        ok &= ParseName(field(columns[1]), "province", 64, false, file, record.Line, diagnostics, line.Province);
        ok &= ParseName(field(columns[2]), "city", 64, false, file, record.Line, diagnostics, line.City);
        std::u16string carrier;
        ok &= ParseName(field(columns[3]), "carrier", 64, false, file, record.Line, diagnostics, carrier);
        if (!ok) continue;
        // Runs before the length check below: a long written name may normalise to a short one and
        // is then accepted.
        NormaliseCarrier(carrier, baseCarriers, line.Carrier, line.CardType);
        // A card type given in the file replaces the one derived from the carrier; an empty field
        // leaves the derived one.
        const std::string cardType = field(columns[4]);
        if (!cardType.empty() &&
            !ParseName(cardType, "card type", CardTypeNameUnits, true, file, record.Line, diagnostics, line.CardType))
            continue;
        if (line.Carrier.size() > static_cast<std::size_t>(ShortNameUnits)) {
            // Called for its diagnostics under the tighter limit; its result is not used, and the
            // row is dropped.
            ParseName(field(columns[3]), "carrier", ShortNameUnits, false, file, record.Line, diagnostics, carrier);
            continue;
        }
        ok &= ParseName(field(columns[5]), "English province", EnglishNameUnits, true, file, record.Line, diagnostics,
                        line.ProvinceEn);
        ok &= ParseName(field(columns[6]), "English city", EnglishNameUnits, true, file, record.Line, diagnostics,
                        line.CityEn);
        ok &= ParseName(field(columns[7]), "English carrier", EnglishNameUnits, true, file, record.Line, diagnostics,
                        line.CarrierEn);
        if (!ok) continue;
        // Rows are not joined as in ReadPhoneDat: each keeps its own line number and its English
        // names, which AddBlock does not compare.
        changes.Lines.push_back(std::move(line));
    }
    return diagnostics.Errors.size() == from;
}

}  // namespace

// Types 4 to 6 are the virtual ones. Type 6 takes Networks[0]: if the base has that name with the
// virtual suffix, it becomes the carrier and the card type stays empty; otherwise the plain
// network is the carrier and the card type says that it is virtual. For an unknown type the result
// is false, with the card type emptied and the carrier untouched.
bool CarrierOfCardType(int cardType, const std::vector<std::u16string>& baseCarriers, std::u16string& carrier,
                       std::u16string& cardTypeName) {
    static const char16_t* const Networks[] = {u"中国移动", u"中国联通", u"中国电信"};
    cardTypeName.clear();
    switch (cardType) {
        case 1: carrier = Networks[0]; return true;
        case 2: carrier = Networks[1]; return true;
        case 3: carrier = Networks[2]; return true;
        case 7: carrier = u"中国广电"; return true;
        case 4: case 5: case 6: {
            // The virtual types run against the order of the table: 4 is entry 2, 5 is entry 1 and
            // 6 is entry 0.
            const std::u16string network = Networks[cardType == 4 ? 2 : cardType == 5 ? 1 : 0];
            const std::u16string virtualName = network + u"虚拟";
            if (Has(baseCarriers, virtualName)) {
                carrier = virtualName;
            } else {
                carrier = network;
                cardTypeName = U16(VirtualCardType);
            }
            return true;
        }
        default: return false;
    }
}

// Brings a freely written carrier to the name the base uses, by looking for a network's short name
// anywhere in it. A name that matches none stays as written, with an empty card type.
void NormaliseCarrier(const std::u16string& written, const std::vector<std::u16string>& baseCarriers,
                      std::u16string& carrier, std::u16string& cardType) {
    cardType.clear();
    carrier = written;
    // An exact base name comes first; otherwise a longer base name that merely contains a
    // network's short name would be rewritten.
    if (Has(baseCarriers, written)) return;
    const bool isVirtual = written.find(u"虚拟") != std::u16string::npos;
    const struct {
        const char16_t* Short;
        // Card types for CarrierOfCardType, all within 1 to 7, so its result needs no check. The
        // last network has 7 for both, so its virtual mark is lost.
        int Real, Virtual;
    } networks[] = {{u"移动", 1, 6}, {u"联通", 2, 5}, {u"电信", 3, 4}, {u"广电", 7, 7}};
    // Table order decides when a name holds the short names of two networks.
    for (const auto& n : networks)
        if (written.find(n.Short) != std::u16string::npos) {
            CarrierOfCardType(isVirtual ? n.Virtual : n.Real, baseCarriers, carrier, cardType);
            return;
        }
}

bool ReadChanges(const std::string& name, const std::vector<std::uint8_t>& bytes,
                 const std::vector<std::u16string>& baseCarriers, ChangeSet& changes, Diagnostics& diagnostics) {
    // Drops whatever the caller's change set held, as the readers append to it.
    changes = ChangeSet{};
    // A valid phone.dat cannot lack a NUL: blocks go up to 9999999, which fits in three bytes, so
    // the fourth byte of each block is 0. Text holding a stray NUL is therefore reported as a
    // damaged phone.dat.
    if (std::find(bytes.begin(), bytes.end(), 0) != bytes.end()) {
        changes.Form = ChangesForm::PhoneDat;
        return ReadPhoneDat(name, bytes, baseCarriers, changes, diagnostics);
    }
    SourceFile file{name, std::string(bytes.begin(), bytes.end())};
    // The first data line tells a TAB-separated file from a CSV file.
    std::string_view text = file.Text;
    // The view moves on while file.Text stays whole, so the parsers below get the complete text
    // and count lines from its start.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::string_view first;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string_view::npos || line[start] == '#') continue;
        first = line;
        break;
    }
    // A file of no data lines (empty, or comments alone) holds no changes.
    if (first.empty() || first.find('\t') != std::string_view::npos) {
        changes.Form = ChangesForm::MobileTsv;
        const std::size_t from = diagnostics.Errors.size();
        changes.Lines = ParseBlockLines(file, diagnostics);
        if (diagnostics.Errors.size() == from) return true;
        changes.Lines.clear();
        return false;
    }
    // The TAB was tested first, so a TAB-separated line with a comma in a name is not taken for
    // CSV.
    if (first.find(',') == std::string_view::npos) {
        diagnostics.Error(name, "not a file of changes: expected a phone.dat file, a CSV file whose first line names "
                                "its columns (号段/prefix/block/phone, 省份/province, 城市/city, 运营商/carrier/isp), "
                                "or lines in the form of mobile.tsv (TAB-separated, beginning with a seven-digit "
                                "block)");
        return false;
    }
    changes.Form = ChangesForm::Csv;
    if (ReadCsv(file, baseCarriers, changes, diagnostics)) return true;
    // ReadCsv may have stored its good rows before or after a faulty one; they must not be applied
    // without the rest.
    changes.Lines.clear();
    return false;
}

}  // namespace whereabouts::datakit
