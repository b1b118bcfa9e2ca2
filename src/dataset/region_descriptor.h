// The descriptor that the creator of a shared region publishes after the
// table region: the layout it loaded, the fingerprint of the data it holds,
// and whether the load is complete. Attaching processes take the layout
// from it rather than from their own plan, and use the region only once it
// says complete and its fingerprint is that of their own data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dataset/data_fingerprint.h"
#include "platform/platform.h"
#include "query/query_object.h"

namespace whereabouts {

constexpr std::uint32_t DescriptorMarker = 0x44524857;  // "WHRD"

// The version of what a region holds and how: this descriptor, the tables
// and their placement, and what the fingerprint of a region covers. Any
// change to the descriptor or to what the region holds bumps it. It is the
// first thing the fingerprint of a region covers, so that builds of other
// layouts never share a region, and it stands in the descriptor's word
// before the state, which every layout keeps as its last two words, so that
// a waiter can tell a region of another layout without waiting for it.
constexpr std::uint32_t RegionLayoutVersion = 2;

// The state word, written last by the creator with a release store.
enum RegionState : std::uint32_t {
    RegionLoading = 0,  // a new section is zero-filled
    RegionComplete = 0x454E4F44,  // "DONE"
    RegionFailed = 0x4C494146,    // "FAIL"
};

struct RegionDescriptor {
    std::uint32_t Marker;
    std::uint32_t DescriptorBytes;
    std::uint32_t RegionBytes;  // bytes of the table region from the view start
    std::uint32_t CountryCodeSize;
    std::uint32_t CountryNameSize;
    std::uint32_t CityCodeSize;
    std::uint32_t ProvinceAndCitySize;
    std::uint32_t HandSetCodeSize;
    std::uint32_t AllFileInfoSize;
    std::uint32_t CompanyAndCardSize;
    std::int32_t HandSetDirectoryCount;
    HandSetDirectoryEntry HandSetDirectory[HandSetDirectorySlots];  // loaded sizes
    // The fingerprint of the data, High then Low, each low word first. The
    // creator writes the fingerprint it means to load as soon as the
    // section is its own and sets PrintState to PrintIntended, so that
    // waiters with other data need not wait; it writes the fingerprint of
    // what it did load before the state says complete.
    std::uint32_t DataPrint[4];
    std::uint32_t PrintState;
    std::uint32_t LayoutVersion;  // RegionLayoutVersion, written as the section is made
    std::uint32_t State;          // always the last word
};
// 32-bit and 64-bit processes of one machine share regions, so no field's
// size or alignment depends on the architecture: both builds assert these.
static_assert(sizeof(RegionDescriptor) == 232);
static_assert(alignof(RegionDescriptor) == 4);
static_assert(offsetof(RegionDescriptor, HandSetDirectoryCount) == 40);
static_assert(offsetof(RegionDescriptor, HandSetDirectory) == 44);
static_assert(offsetof(RegionDescriptor, DataPrint) == 204);
static_assert(offsetof(RegionDescriptor, PrintState) == 220);
static_assert(offsetof(RegionDescriptor, LayoutVersion) == 224);
static_assert(offsetof(RegionDescriptor, State) == 228);

constexpr std::uint32_t PrintIntended = 0x544E4950;  // "PINT"

// Marks a new region as one of this layout, before its load.
void PublishLayoutVersion(RegionDescriptor* descriptor);

// The layout version a region says it has; 0 while none is written (a
// section just made, or one of a build before layout versions).
std::uint32_t LayoutVersionOf(const RegionDescriptor* descriptor);

// Writes the fingerprint a new region is to hold, before its load.
void PublishIntendedPrint(RegionDescriptor* descriptor, const Fingerprint& print);

// The fingerprint a region under load means to hold; false while it has
// not been written.
bool IntendedPrintOf(const RegionDescriptor* descriptor, Fingerprint* print);

// The fingerprint in a copy of a completed descriptor.
Fingerprint PrintOf(const RegionDescriptor& descriptor);

// Sections are whole pages, so that a view's size is the section's size on
// every platform and the descriptor lies in its last bytes.
constexpr std::uint64_t SectionPageBytes = 4096;

// The section size for a table region of regionBytes.
std::uint64_t SectionBytesFor(std::uint64_t regionBytes);

// Where the descriptor of a view of viewSize bytes lies; null when the view
// cannot hold one in its place.
RegionDescriptor* DescriptorOf(void* view, std::size_t viewSize);

// Loads this process's plan into a new, writable view and publishes the
// descriptor: complete, with the fingerprint of the bytes that the load
// read (data_reading.h), when every table is in place; failed otherwise.
// Sets ViewSize. 1 when the load succeeded; *loaded (when given) receives
// the fingerprint.
int LoadAndPublishRegion(void* view, std::size_t viewSize, Fingerprint* loaded = nullptr);

// Waits up to waitMilliseconds for the state of a view that another process
// loads to leave "loading", no longer once the loader of section (when
// given) has gone, no longer once the region says it has another layout,
// and no longer once the intended fingerprint is known and is not *mine
// (when given). Returns the state then seen.
std::uint32_t WaitForRegionState(const RegionDescriptor* descriptor, int waitMilliseconds,
                                 platform::Section* section = nullptr,
                                 const Fingerprint* mine = nullptr);

// Checks a completed descriptor against a view of viewSize bytes: marker,
// this layout version, sizes that add up, a sane directory, every table
// inside the view.
bool DescriptorChecksOut(const RegionDescriptor& descriptor, std::size_t viewSize);

// Takes the planned sizes and the loaded handset directory of the
// descriptor into the query object.
void AdoptDescriptorLayout(const RegionDescriptor& descriptor);

}  // namespace whereabouts
