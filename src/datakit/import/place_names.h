// Splitting the geocoder's description of a Chinese number into the names
// of the data set: the province-level name and the cities after it.
#pragma once

#include <string>
#include <vector>

#include "datakit/import/import_tables.h"

namespace whereabouts::datakit::importer {

struct Place {
    std::string Province;
    std::vector<std::string> Cities;   // at least one; fitted to their fields
    bool BareMunicipality = false;     // the description was "天津" for "天津市"
};

// "广东省深圳市" gives 广东省 and 深圳市; "辽宁省沈阳市、铁岭市" gives 辽宁省 and
// both cities in order; a municipality ("北京市") or a lone province name is
// its own city. False, with a message, for a description that begins with
// no known province-level name or names a city too long for its field
// without a shortening.
bool SplitPlace(const std::string& description, ImportTables& tables, Place& place,
                std::string& error);

}  // namespace whereabouts::datakit::importer
