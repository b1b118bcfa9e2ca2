#include "test_folders.h"

namespace whereabouts {
namespace fixture {
char16_t TestUpdateDataDir[platform::MaxPathUnits];
}

const char16_t* const UpdateDataDir = fixture::TestUpdateDataDir;

namespace fixture {

void SetFolder(char16_t* folder, const std::u16string& text) {
    ASSERT_LT(text.size(), static_cast<std::size_t>(platform::MaxPathUnits));
    for (std::size_t i = 0; i < text.size(); ++i) folder[i] = text[i];
    folder[text.size()] = 0;
}

void ResetQueryObject() {
    CQueryWhereabouts& q = QueryWhereabouts;
    q.ReleaseRegion();
    q.CountryCodeTable = nullptr;
    q.CountryNameTable = nullptr;
    q.CityCodeTable = nullptr;
    q.ProvinceAndCityTable = nullptr;
    q.HandSetCodeTables = nullptr;
    q.AllFileInfoTable = nullptr;
    q.CompanyAndCardTable = nullptr;
    q.RegionExisted = 0;
    q.CountryCodeSize = q.CountryNameSize = q.CityCodeSize = q.ProvinceAndCitySize = 0;
    q.HandSetCodeSize = q.AllFileInfoSize = q.CompanyAndCardSize = 0;
    for (auto& entry : q.HandSetDirectory) entry = {0, 0};
    q.HandSetDirectoryCount = 0;
    q.ViewSize = 0;
}

}  // namespace fixture
}  // namespace whereabouts
