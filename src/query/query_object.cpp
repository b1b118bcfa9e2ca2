/*
 * Brings the query object into its state without a region and takes it back there. Both
 * constructors start with null pointers and zero sizes, and the default one then calls
 * FillDataDirs. Releasing gives up the view and the section but leaves the table starts as they
 * are; clearing them is a separate step, and they must not be followed once the view is gone.
 */
#include "query/query_object.h"

#include "dataset/data_files.h"
#include "platform/platform.h"

namespace whereabouts {

CQueryWhereabouts::CQueryWhereabouts() : CQueryWhereabouts(LaterOpening{}) { FillDataDirs(); }

// Entries stand in declaration order, the order in which C++ initialises them; a plain field added
// to the class needs its own entry to start with a known value.
CQueryWhereabouts::CQueryWhereabouts(LaterOpening)
    : CountryCodeTable(nullptr),
      CountryNameTable(nullptr),
      CityCodeTable(nullptr),
      ProvinceAndCityTable(nullptr),
      HandSetCodeTables(nullptr),
      AllFileInfoTable(nullptr),
      CompanyAndCardTable(nullptr),
      SectionHandle(nullptr),
      ViewBase(nullptr),
      RegionExisted(0),
      CountryCodeSize(0),
      CountryNameSize(0),
      CityCodeSize(0),
      ProvinceAndCitySize(0),
      HandSetCodeSize(0),
      AllFileInfoSize(0),
      CompanyAndCardSize(0),
      HandSetDirectory{},
      HandSetDirectoryCount(0),
      ViewSize(0),
      ProvinceAndCityEnTable(nullptr),
      CarrierNameEnTable(nullptr),
      CountryNameEnTable(nullptr),
      TimeZoneCodeTable(nullptr),
      TimeZoneNameTable(nullptr),
      NumberKindTable(nullptr),
      ProvinceAndCityEnSize(0),
      CarrierNameEnSize(0),
      CountryNameEnSize(0),
      TimeZoneCodeSize(0),
      TimeZoneNameSize(0),
      NumberKindSize(0),
      Answers{} {}

CQueryWhereabouts::~CQueryWhereabouts() { ReleaseRegion(); }

void CQueryWhereabouts::ReleaseRegion() {
    if (ViewBase != nullptr) {
        // Unmapping takes the section handle too, so it has to come before the closing below.
        platform::UnmapSection(SectionHandle, ViewBase);
        ViewBase = nullptr;
        ViewSize = 0;
        Answers = AnswerIndexView{};
    }
    // Tested apart from the view, so a section held without a mapped view is closed as well.
    if (SectionHandle != nullptr) {
        // The bound of closing is the process's, over every library of ours.
        platform::ProcessWaits* waits = platform::SharedProcessWaits();
        const std::uint64_t start = platform::MonotonicMilliseconds();
        platform::CloseSection(SectionHandle,
                               platform::WaitLeft(&waits->ClosingMilliseconds, platform::SectionCloseWaitMilliseconds));
        // The time this closing took is charged to the same counter its bound was drawn from, so
        // successive closings share one allowance.
        platform::ChargeWait(&waits->ClosingMilliseconds, platform::MonotonicMilliseconds() - start);
        SectionHandle = nullptr;
    }
}

// Planned sizes, view and section stay untouched; the null starts alone make the optional searches
// find nothing.
void CQueryWhereabouts::ClearTableStarts() {
    CountryCodeTable = nullptr;
    CountryNameTable = nullptr;
    CityCodeTable = nullptr;
    ProvinceAndCityTable = nullptr;
    HandSetCodeTables = nullptr;
    AllFileInfoTable = nullptr;
    CompanyAndCardTable = nullptr;
    ProvinceAndCityEnTable = nullptr;
    CarrierNameEnTable = nullptr;
    CountryNameEnTable = nullptr;
    TimeZoneCodeTable = nullptr;
    TimeZoneNameTable = nullptr;
    NumberKindTable = nullptr;
    Answers = AnswerIndexView{};
}

// Constructed before any other static object of the library, so that the
// load code finds it ready; destroyed after them.
CQueryWhereabouts QueryWhereabouts __attribute__((init_priority(101)));

}  // namespace whereabouts
