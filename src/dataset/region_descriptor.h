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
// 3: the optional tables after AllFileInfo; 4: the answer index (answers
// in Chinese and in English) after the tables, and the identities of the
// files the region was loaded from.
constexpr std::uint32_t RegionLayoutVersion = 4;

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
    // Planned sizes of the optional tables, by DataFileIndex from
    // FirstOptionalFile (optional_tables.h).
    std::uint32_t OptionalSizes[6];
    // The answer index (query/answer_index.h), from the view start; 0 bytes
    // when the region has none (its numbers are then answered by search).
    std::uint32_t AnswerIndexAt;
    std::uint32_t AnswerIndexBytes;
    // The identities of the files the region was loaded from
    // (file_identities.h), from the view start; 0 bytes when it has none.
    std::uint32_t FileIdentitiesAt;
    std::uint32_t FileIdentitiesBytes;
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
static_assert(sizeof(RegionDescriptor) == 272);
static_assert(alignof(RegionDescriptor) == 4);
static_assert(offsetof(RegionDescriptor, HandSetDirectoryCount) == 40);
static_assert(offsetof(RegionDescriptor, HandSetDirectory) == 44);
static_assert(offsetof(RegionDescriptor, OptionalSizes) == 204);
static_assert(offsetof(RegionDescriptor, AnswerIndexAt) == 228);
static_assert(offsetof(RegionDescriptor, AnswerIndexBytes) == 232);
static_assert(offsetof(RegionDescriptor, FileIdentitiesAt) == 236);
static_assert(offsetof(RegionDescriptor, FileIdentitiesBytes) == 240);
static_assert(offsetof(RegionDescriptor, DataPrint) == 244);
static_assert(offsetof(RegionDescriptor, PrintState) == 260);
static_assert(offsetof(RegionDescriptor, LayoutVersion) == 264);
static_assert(offsetof(RegionDescriptor, State) == 268);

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

// The section size for the planned data set (the query object's plan): its
// table region, the room of its answer index, the identities of its files,
// and the descriptor.
std::uint64_t PlannedSectionBytes();

// Where the answer index begins in a region of regionBytes of tables.
constexpr std::uint64_t AnswerIndexStart(std::uint64_t regionBytes) { return (regionBytes + 7) / 8 * 8; }

// Where the descriptor of a view of viewSize bytes lies; null when the view
// cannot hold one in its place.
RegionDescriptor* DescriptorOf(void* view, std::size_t viewSize);

// Loads this process's plan into a new, zero-filled, writable view, builds
// the answer index after the tables when the view has room for it, records
// the identities of the files read, and publishes the
// descriptor: complete, with the fingerprint of the bytes that the load
// read (data_reading.h), when every table is in place; failed otherwise.
// Sets ViewSize and the index. 1 when the load succeeded; *loaded (when
// given) receives the fingerprint.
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

// Takes the answer index that a checked descriptor names into the query
// object, when it is sound; without it numbers are answered by search.
void AdoptDescriptorIndex(const RegionDescriptor& descriptor, const void* view);

// The state word of a region, as it stands now.
std::uint32_t RegionStateOf(const RegionDescriptor* descriptor);

// Whether the region of a checked descriptor was loaded from the very files
// of this process's reading, as the identities its creator recorded and
// vouched for say (file_identities.h).
bool RegionVouchesForReading(const RegionDescriptor& descriptor, const void* view);

}  // namespace whereabouts
