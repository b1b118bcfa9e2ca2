// A data set as the library loads it: planned, then loaded by the library's
// own creator code into a private section of this process, with the global
// query object pointing into it, as a process that could share no region
// would hold it.
#pragma once

#include <string>

namespace whereabouts::bench {

class DataSetRegion {
public:
    // dataDir: the folder of the .dat files, ending with a separator.
    explicit DataSetRegion(const std::string& dataDir);
    ~DataSetRegion();
    DataSetRegion(const DataSetRegion&) = delete;
    DataSetRegion& operator=(const DataSetRegion&) = delete;

    bool Loaded() const { return Loaded_; }

private:
    bool Loaded_ = false;
};

}  // namespace whereabouts::bench
