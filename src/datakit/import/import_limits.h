// The limits of the data model that an import must keep: provinces, cities
// of a province, handset tables and their prefixes, area-code and
// calling-code records.
#pragma once

#include <cstddef>
#include <string>

#include "datakit/import/source_writer.h"

namespace whereabouts::datakit::importer {

// False with the first limit that result passes; the counts it found in
// any case.
bool CheckLimits(const ImportResult& result, std::size_t& provinces, std::size_t& areaRecords,
                 std::size_t& callingRecords, std::string& error);

}  // namespace whereabouts::datakit::importer
