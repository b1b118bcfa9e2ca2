/*
 * Fills a new shared view and lets other processes take it over. The tables lie at the start, then
 * the answer index, the file identities and, in the last bytes, the descriptor. A creator
 * publishes its version and intended fingerprint, then LoadAndPublishRegion loads, describes and
 * finally marks the region complete. Another process finds the descriptor with DescriptorOf, waits
 * on its state, checks it and adopts its layout and index into its own query object. The state
 * word carries the ordering: what the creator wrote before storing it is visible to whoever reads
 * it as complete.
 */
#include "dataset/region_descriptor.h"

#include <atomic>
#include <cstring>

#include "dataset/build_answer_index.h"
#include "dataset/data_reading.h"
#include "dataset/data_set_retry.h"
#include "dataset/file_identities.h"
#include "dataset/load_table_region.h"
#include "dataset/optional_tables.h"
#include "dataset/plan_data_set.h"

namespace whereabouts {
namespace {

std::uint32_t LoadWord(const std::uint32_t& field) {
    // The attacher's view is read-only; an acquire load only reads.
    auto& word = const_cast<std::uint32_t&>(field);
    // Pairs with the release store in StoreWord: a reader that sees a stored value also sees what
    // the writer wrote before it.
    return std::atomic_ref<std::uint32_t>(word).load(std::memory_order_acquire);
}

void StoreWord(std::uint32_t& field, std::uint32_t value) {
    std::atomic_ref<std::uint32_t>(field).store(value, std::memory_order_release);
}

std::uint32_t LoadState(const RegionDescriptor* descriptor) { return LoadWord(descriptor->State); }

void StoreState(RegionDescriptor* descriptor, std::uint32_t state) {
    StoreWord(descriptor->State, state);
}

// The four stores are separate, so a reader needs another word, PrintState or State, to know they
// are done. A High of 0x1122334455667788 goes out as 0x55667788, then 0x11223344.
void WritePrint(RegionDescriptor* d, const Fingerprint& print) {
    StoreWord(d->DataPrint[0], static_cast<std::uint32_t>(print.High));
    StoreWord(d->DataPrint[1], static_cast<std::uint32_t>(print.High >> 32));
    StoreWord(d->DataPrint[2], static_cast<std::uint32_t>(print.Low));
    StoreWord(d->DataPrint[3], static_cast<std::uint32_t>(print.Low >> 32));
}

Fingerprint ReadPrint(const std::uint32_t (&words)[4]) {
    Fingerprint print;
    // The upper word is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    print.High = LoadWord(words[0]) | std::uint64_t{LoadWord(words[1])} << 32;
    print.Low = LoadWord(words[2]) | std::uint64_t{LoadWord(words[3])} << 32;
    return print;
}

// Bytes of the region laid out by the descriptor's planned sizes.
std::uint64_t RegionBytesOf(const RegionDescriptor& d) {
    // Starting with a 64-bit operand keeps the whole sum in 64 bits; sizes from a descriptor could
    // wrap a 32-bit sum and pass for a small region.
    return std::uint64_t{d.HandSetCodeSize} + d.CompanyAndCardSize + d.CountryCodeSize +
           d.CountryNameSize + d.CityCodeSize + d.ProvinceAndCitySize +
           AllFileInfoRoom(d.AllFileInfoSize) + 100 + OptionalTablesBytesFor(d.OptionalSizes);
}

// Where the identities of the files lie in a view of viewSize bytes: just
// before the descriptor. The answer index has the room between the tables
// and them.
std::uint64_t FileIdentitiesStart(std::uint64_t viewSize) {
    // Rounds down to a multiple of 8, so up to 7 bytes stay unused before the descriptor: 7923
    // becomes 7920.
    return (viewSize - sizeof(RegionDescriptor) - sizeof(FileIdentities)) / 8 * 8;
}

}  // namespace

std::uint64_t PlannedSectionBytes() {
    // The extra 8 bytes cover what FileIdentitiesStart loses by rounding down, so the identities
    // do not cut into the index's room.
    const std::uint64_t bytes = AnswerIndexStart(TableRegionBytes()) + AnswerIndexRoom() + sizeof(FileIdentities) + 8 +
                                sizeof(RegionDescriptor);
    // Rounds up to whole pages: 4097 bytes become 8192, while 8192 stays as it is.
    return (bytes + SectionPageBytes - 1) / SectionPageBytes * SectionPageBytes;
}

RegionDescriptor* DescriptorOf(void* view, std::size_t viewSize) {
    // A view size divisible by 8 puts the 272-byte descriptor at an aligned offset, as the atomic
    // word accesses need: in a view of 4096 bytes it starts at 3824.
    if (view == nullptr || viewSize < sizeof(RegionDescriptor) || viewSize % 8 != 0)
        return nullptr;
    return reinterpret_cast<RegionDescriptor*>(static_cast<unsigned char*>(view) + viewSize -
                                               sizeof(RegionDescriptor));
}

void PublishLayoutVersion(RegionDescriptor* descriptor) {
    StoreWord(descriptor->LayoutVersion, RegionLayoutVersion);
}

std::uint32_t LayoutVersionOf(const RegionDescriptor* descriptor) {
    return LoadWord(descriptor->LayoutVersion);
}

void PublishIntendedPrint(RegionDescriptor* descriptor, const Fingerprint& print) {
    WritePrint(descriptor, print);
    // Stored after the words of the print, so that a reader who sees PrintIntended finds them
    // written.
    StoreWord(descriptor->PrintState, PrintIntended);
}

bool IntendedPrintOf(const RegionDescriptor* descriptor, Fingerprint* print) {
    // This load must come before the words are read, or they could be older than the flag. On
    // false, *print is left untouched.
    if (LoadWord(descriptor->PrintState) != PrintIntended) return false;
    *print = ReadPrint(descriptor->DataPrint);
    return true;
}

Fingerprint PrintOf(const RegionDescriptor& descriptor) {
    Fingerprint print;
    // Plain reads are enough here, unlike in ReadPrint, because no other process writes to a
    // private copy.
    print.High = descriptor.DataPrint[0] | std::uint64_t{descriptor.DataPrint[1]} << 32;
    print.Low = descriptor.DataPrint[2] | std::uint64_t{descriptor.DataPrint[3]} << 32;
    return print;
}

int LoadAndPublishRegion(void* view, std::size_t viewSize, Fingerprint* loaded) {
    CQueryWhereabouts& q = OpeningQueryObject();
    const std::uint64_t regionBytes = TableRegionBytes();
    RegionDescriptor* descriptor = DescriptorOf(view, viewSize);
    // The tables and the descriptor must both fit. Without a place for the descriptor there is
    // nowhere to store a failure, so only the return value tells it.
    if (descriptor == nullptr ||
        regionBytes + sizeof(RegionDescriptor) > static_cast<std::uint64_t>(viewSize)) {
        if (descriptor != nullptr) StoreState(descriptor, RegionFailed);
        return 0;
    }
    // The view is new and zero-filled: each page is written once, by the
    // load.
    q.ViewBase = view;
    q.ViewSize = viewSize;
    // The load and the fingerprint come from one reading of the folders.
    const bool own = !DataReadingActive();
    // A reading that the caller has open is used and left open; one begun here is ended here, on
    // the failed load's path too.
    if (own && !BeginDataReading(platform::MonotonicMilliseconds() + BusyFileWaitMilliseconds)) {
        StoreState(descriptor, RegionFailed);
        return 0;
    }
    BeginLoadFingerprint();
    const int done = LoadTableRegionFromReading();
    Fingerprint print;
    // Finished before done is tested, so a failed load also closes the fingerprint begun above.
    if (!FinishLoadFingerprint(&print)) {
        // A file was read but then left out: the fingerprint does not tell
        // what the region holds. One that no other process can have keeps
        // the region to this process.
        FingerprintHasher unique;
        const std::uint64_t words[4] = {print.High, print.Low, platform::MonotonicMilliseconds(),
                                        reinterpret_cast<std::uintptr_t>(view)};
        constexpr std::uint32_t UnsharedTag = 0x5248534E;  // "NSHR"
        // Hashes 32 bytes: both halves of the print, the clock and the address of the view.
        unique.AddTable(UnsharedTag, words, sizeof words);
        print = unique.Finish();
    }
    if (own) EndDataReading();
    if (!done) {
        StoreState(descriptor, RegionFailed);
        return 0;
    }
    if (loaded != nullptr) *loaded = print;
    // Replaces the intended print with that of the data really loaded, ahead of the state word
    // that lets others rely on it.
    WritePrint(descriptor, print);

    // The answer index, in what the view has after the tables; a region
    // without one answers by search.
    const std::uint64_t identitiesAt = FileIdentitiesStart(viewSize);
    // With 1001 bytes of tables the index starts at 1008 and may run up to the identities.
    const std::uint64_t indexAt = AnswerIndexStart(regionBytes);
    const std::uint64_t indexEnd = identitiesAt;
    const std::uint32_t indexBytes =
        indexEnd > indexAt ? BuildAnswerIndex(static_cast<unsigned char*>(view) + indexAt, indexEnd - indexAt) : 0;
    // Without an index both fields are 0; DescriptorChecksOut refuses an offset that has no bytes.
    descriptor->AnswerIndexAt = indexBytes != 0 ? static_cast<std::uint32_t>(indexAt) : 0;
    descriptor->AnswerIndexBytes = indexBytes;
    // Cleared first, so that no earlier index stays in use when this region gets none.
    q.Answers = AnswerIndexView{};
    if (indexBytes != 0)
        AdoptAnswerIndex(static_cast<const unsigned char*>(view) + indexAt, indexBytes, &q.Answers);
    // The identities of the files read, while they are still open.
    if (identitiesAt >= indexAt + indexBytes) {
        RecordFileIdentities(reinterpret_cast<FileIdentities*>(static_cast<unsigned char*>(view) + identitiesAt));
        descriptor->FileIdentitiesAt = static_cast<std::uint32_t>(identitiesAt);
        descriptor->FileIdentitiesBytes = sizeof(FileIdentities);
    }

    descriptor->Marker = DescriptorMarker;
    descriptor->DescriptorBytes = sizeof(RegionDescriptor);
    // DescriptorChecksOut compares this with the sum from RegionBytesOf, so TableRegionBytes and
    // that sum must change together.
    descriptor->RegionBytes = static_cast<std::uint32_t>(regionBytes);
    descriptor->CountryCodeSize = q.CountryCodeSize;
    descriptor->CountryNameSize = q.CountryNameSize;
    descriptor->CityCodeSize = q.CityCodeSize;
    descriptor->ProvinceAndCitySize = q.ProvinceAndCitySize;
    descriptor->HandSetCodeSize = q.HandSetCodeSize;
    descriptor->AllFileInfoSize = q.AllFileInfoSize;
    descriptor->CompanyAndCardSize = q.CompanyAndCardSize;
    descriptor->HandSetDirectoryCount = q.HandSetDirectoryCount;
    std::memcpy(descriptor->HandSetDirectory, q.HandSetDirectory, sizeof q.HandSetDirectory);
    // OptionalSizes has six slots, which OptionalFileCount must not exceed.
    for (int i = 0; i < OptionalFileCount; ++i)
        descriptor->OptionalSizes[i] = OptionalTableSize(FirstOptionalFile + i);
    PublishLayoutVersion(descriptor);
    // Must stay the last store: its release order makes the plain writes above visible to a
    // process that reads RegionComplete.
    StoreState(descriptor, RegionComplete);
    return 1;
}

// Polls the state word. A result of RegionLoading means that the wait was given up, whether for
// time, a departed loader, another layout or other data; the caller cannot tell which from the
// result alone.
std::uint32_t WaitForRegionState(const RegionDescriptor* descriptor, int waitMilliseconds,
                                 platform::Section* section, const Fingerprint* mine) {
    const std::uint64_t deadline =
        platform::MonotonicMilliseconds() + static_cast<std::uint64_t>(waitMilliseconds);
    std::uint32_t state = LoadState(descriptor);
    while (state == RegionLoading && platform::MonotonicMilliseconds() <= deadline) {
        if (section != nullptr && !platform::SectionLoaderAlive(section)) {
            // The loader publishes its state before it lets go, so a state
            // read after that is final.
            return LoadState(descriptor);
        }
        // Another layout's region, or another data set's: not worth waiting for.
        const std::uint32_t version = LayoutVersionOf(descriptor);
        // Zero means no version is written yet, so the wait goes on; a 3 seen by a build of
        // version 4 ends it at once.
        if (version != 0 && version != RegionLayoutVersion) return state;
        Fingerprint intended;
        if (mine != nullptr && IntendedPrintOf(descriptor, &intended) && !(intended == *mine))
            return state;
        platform::SleepMilliseconds(2);
        state = LoadState(descriptor);
    }
    return state;
}

// Reads the fields several times with plain loads, so d must not change meanwhile. Neither the
// state nor the fingerprint is tested here; those are left to the caller.
bool DescriptorChecksOut(const RegionDescriptor& d, std::size_t viewSize) {
    if (d.Marker != DescriptorMarker || d.DescriptorBytes != sizeof(RegionDescriptor) ||
        d.LayoutVersion != RegionLayoutVersion)
        return false;
    const std::uint64_t regionBytes = RegionBytesOf(d);
    if (d.RegionBytes != regionBytes) return false;
    if (regionBytes + sizeof(RegionDescriptor) > static_cast<std::uint64_t>(viewSize))
        return false;

    // Bounds the count before the loop uses it to index the directory.
    if (d.HandSetDirectoryCount < 0 || d.HandSetDirectoryCount > HandSetDirectorySlots)
        return false;
    std::uint64_t handSets = 0;
    for (int i = 0; i < d.HandSetDirectoryCount; ++i) {
        const HandSetDirectoryEntry& e = d.HandSetDirectory[i];
        if (e.Prefix < 10 || e.Prefix > 99) return false;
        // A table must hold whole records; an empty one passes.
        if (e.Size % sizeof(HandSetCodeRecord) != 0 || e.Size > MaxHandSetTableBytes)
            return false;
        handSets += e.Size;
    }
    // The directory has loaded sizes, which may total less than the planned room but not more.
    if (handSets > d.HandSetCodeSize) return false;

    // The last table, AllFileInfo, with its whole record, ends inside the
    // region; every table before it then does too.
    std::uint64_t at = NextTableStart(std::uint64_t{0}, d.HandSetCodeSize);
    for (std::uint32_t size : {d.CompanyAndCardSize, d.CountryCodeSize, d.CountryNameSize,
                               d.CityCodeSize, d.ProvinceAndCitySize})
        at = NextTableStart(at, size);
    at = NextTableStart(at, AllFileInfoRoom(d.AllFileInfoSize));
    // The sum was compared above; this walk tests the placement itself, table by table.
    if (at + OptionalTablesBytesFor(d.OptionalSizes) > regionBytes) return false;

    // The answer index, if any, lies after the tables; the identities of
    // the files, if any, after it; both before the descriptor.
    std::uint64_t end = regionBytes;
    if (d.AnswerIndexBytes != 0) {
        // The offset must be the very one that the creator computes from the same regionBytes.
        if (d.AnswerIndexAt != AnswerIndexStart(regionBytes)) return false;
        end = std::uint64_t{d.AnswerIndexAt} + d.AnswerIndexBytes;
    } else if (d.AnswerIndexAt != 0) {
        return false;
    }
    if (d.FileIdentitiesBytes != 0) {
        // The identities are later read in place through a cast pointer, hence the alignment, and
        // they may not overlap what ends at end.
        if (d.FileIdentitiesBytes != sizeof(FileIdentities) || d.FileIdentitiesAt % 8 != 0 || d.FileIdentitiesAt < end)
            return false;
        end = std::uint64_t{d.FileIdentitiesAt} + d.FileIdentitiesBytes;
    }
    return end + sizeof(RegionDescriptor) <= static_cast<std::uint64_t>(viewSize);
}

// Copies back what LoadAndPublishRegion wrote, without checks, so DescriptorChecksOut has to pass
// first. The view's base, its size and the answer index are not set here.
void AdoptDescriptorLayout(const RegionDescriptor& d) {
    CQueryWhereabouts& q = OpeningQueryObject();
    q.CountryCodeSize = d.CountryCodeSize;
    q.CountryNameSize = d.CountryNameSize;
    q.CityCodeSize = d.CityCodeSize;
    q.ProvinceAndCitySize = d.ProvinceAndCitySize;
    q.HandSetCodeSize = d.HandSetCodeSize;
    q.AllFileInfoSize = d.AllFileInfoSize;
    q.CompanyAndCardSize = d.CompanyAndCardSize;
    q.HandSetDirectoryCount = d.HandSetDirectoryCount;
    std::memcpy(q.HandSetDirectory, d.HandSetDirectory, sizeof q.HandSetDirectory);
    // OptionalTableSize gives a reference, so this assignment changes the process's own planned
    // size.
    for (int i = 0; i < OptionalFileCount; ++i) OptionalTableSize(FirstOptionalFile + i) = d.OptionalSizes[i];
}

std::uint32_t RegionStateOf(const RegionDescriptor* descriptor) { return LoadState(descriptor); }

bool RegionVouchesForReading(const RegionDescriptor& d, const void* view) {
    // Without recorded identities the offset is 0 and would point at the tables, so this test
    // comes before the cast.
    if (d.FileIdentitiesBytes != sizeof(FileIdentities)) return false;
    return FileIdentitiesVouchFor(
        reinterpret_cast<const FileIdentities*>(static_cast<const unsigned char*>(view) + d.FileIdentitiesAt));
}

void AdoptDescriptorIndex(const RegionDescriptor& d, const void* view) {
    CQueryWhereabouts& q = OpeningQueryObject();
    // Drops any index adopted earlier, so a region without one leaves the query object without one
    // too.
    q.Answers = AnswerIndexView{};
    if (d.AnswerIndexBytes != 0)
        AdoptAnswerIndex(static_cast<const unsigned char*>(view) + d.AnswerIndexAt, d.AnswerIndexBytes, &q.Answers);
}

}  // namespace whereabouts
