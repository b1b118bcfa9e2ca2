// The bundled data set as the library loads it: planned and loaded by the
// library's own loader into a zero-filled region of this process's memory,
// with the global query object pointing into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace whereabouts::bench {

class BundledRegion {
public:
    // dataDir: the folder of the .dat files, ending with a separator.
    explicit BundledRegion(const std::string& dataDir);
    ~BundledRegion();
    BundledRegion(const BundledRegion&) = delete;
    BundledRegion& operator=(const BundledRegion&) = delete;

    bool Loaded() const { return Loaded_; }

private:
    std::vector<std::uint64_t> Storage;  // 8-aligned
    bool Loaded_ = false;
};

}  // namespace whereabouts::bench
