// Maps the short place names of other sources ("广东", "深圳", "新疆") to the
// names of a base data set, by one rule:
//
// - a province: its exact name in the base; else the one province of the
//   base whose name is the name followed by an administrative suffix;
// - a city: its exact name among the cities of that province; else the one
//   city there whose name is the name followed by such a suffix; a city
//   written as its province is written ("重庆|重庆") is the city that bears
//   the province's name in the base ("重庆市"), when there is one.
//
// The suffixes: 省, 市, 区, 县, 州, 盟, 旗, 地区, 林区, 特别行政区, and
// 自治区, 自治州, 自治县, 自治旗, these also after the names of peoples
// ("维吾尔自治区", "哈萨克自治州", "朝鲜族自治州").
//
// A name that matches nothing or more than one name is an error that names
// it, with its number of blocks; with newNames, a name that matches nothing
// becomes a new entry (a new province brings its cities along), while a name
// that matches several stays an error.
#pragma once

#include <string>
#include <vector>

#include "datakit/data_set_tables.h"
#include "datakit/diagnostics.h"
#include "datakit/source_compiler.h"

namespace whereabouts::datakit {

// Whether suffix is an administrative suffix of the rule above.
bool IsAdministrativeSuffix(std::u16string_view suffix);

// Replaces the province and city of every line by the base's names. False,
// with every unmatched or ambiguous name reported once, as errors of file.
bool MatchNames(std::vector<BlockLine>& lines, const NameTables& base, bool newNames, const std::string& file,
                Diagnostics& diagnostics);

}  // namespace whereabouts::datakit
