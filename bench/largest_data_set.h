// A synthetic data set at the limits of the format: 20 handset tables of
// (nearly) 100,000 records, 16,383 area-code records, 8,191 calling-code
// records, 256 provinces of 40 cities, names that fill their fields, and
// English names of the provinces, cities, countries and carriers. Runs
// longer than the answer's slots, records whose indices name no entry, a
// province named as its first city and calling codes that begin with 179
// are among them, so that every rule of the answer meets its edge here.
// The same seed always gives the same files.
#pragma once

#include <filesystem>

namespace whereabouts::bench {

// Writes the seven tables and the three English ones into folder (created
// when absent).
void WriteLargestDataSet(const std::filesystem::path& folder);

}  // namespace whereabouts::bench
