/*
 * Answers questions about phone numbers and regions by passing them to libphonenumber, and to ICU
 * for region names. The methods that take a number build it with MakeNumber from a calling code
 * and a digit string, then hand it to the geocoder or the metadata. The library objects and the
 * two display languages live in one Impl, created in the constructor and deleted in the
 * destructor.
 */
#include "datakit/import/geocoder_source.h"

#include <algorithm>
#include <list>

#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumberutil.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace whereabouts::datakit::importer {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberOfflineGeocoder;
using i18n::phonenumbers::PhoneNumberUtil;

// Util points to the library's shared instance and is not owned here; the geocoder and the locales
// belong to this object.
struct GeocoderSource::Impl {
    const PhoneNumberUtil* Util = PhoneNumberUtil::GetInstance();
    PhoneNumberOfflineGeocoder Geocoder;
    icu::Locale Chinese{"zh"};
    icu::Locale English{"en"};
};

namespace {

// The number is stored as an integer, which drops leading zeros, so they are counted and set
// apart: "0101" becomes 101 with one leading zero. stoull throws when the text does not start with
// a number or the value is too large.
PhoneNumber MakeNumber(int callingCode, const std::string& nationalNumber) {
    PhoneNumber number;
    number.set_country_code(callingCode);
    number.set_national_number(std::stoull(nationalNumber));
    // The last digit is not counted even when it is 0, because the integer already stands for it:
    // "000" gives the value 0 and two leading zeros.
    size_t zeros = 0;
    while (zeros + 1 < nationalNumber.size() && nationalNumber[zeros] == '0') ++zeros;
    if (zeros > 0) {
        number.set_italian_leading_zero(true);
        number.set_number_of_leading_zeros(static_cast<int>(zeros));
    }
    return number;
}

}  // namespace

GeocoderSource::GeocoderSource() : impl_(new Impl) {}
GeocoderSource::~GeocoderSource() { delete impl_; }

std::string GeocoderSource::Describe(int callingCode, const std::string& nationalNumber) const {
    return impl_->Geocoder.GetDescriptionForNumber(MakeNumber(callingCode, nationalNumber),
                                                   impl_->Chinese, "CN");
}

std::string GeocoderSource::DescribeInEnglish(int callingCode, const std::string& nationalNumber) const {
    return impl_->Geocoder.GetDescriptionForNumber(MakeNumber(callingCode, nationalNumber),
                                                   impl_->English, "CN");
}

std::string GeocoderSource::RegionOf(int callingCode, const std::string& nationalNumber) const {
    std::string region;
    impl_->Util->GetRegionCodeForNumber(MakeNumber(callingCode, nationalNumber), &region);
    return region;
}

std::set<int> GeocoderSource::CallingCodes() const {
    std::set<int> all, global, geographic;
    impl_->Util->GetSupportedCallingCodes(&all);
    impl_->Util->GetSupportedGlobalNetworkCallingCodes(&global);
    // set_difference needs both inputs sorted in the same order, which std::set provides.
    std::set_difference(all.begin(), all.end(), global.begin(), global.end(),
                        std::inserter(geographic, geographic.end()));
    return geographic;
}

std::set<int> GeocoderSource::GlobalNetworkCodes() const {
    std::set<int> global;
    impl_->Util->GetSupportedGlobalNetworkCallingCodes(&global);
    return global;
}

std::vector<std::string> GeocoderSource::RegionsOf(int callingCode) const {
    std::list<std::string> listed;
    impl_->Util->GetRegionCodesForCountryCallingCode(callingCode, &listed);
    std::string main;
    impl_->Util->GetRegionCodeForCountryCode(callingCode, &main);
    std::vector<std::string> regions;
    // The main region goes first only if the list has it. An unknown code has an empty list and
    // the main region "ZZ", so the result is empty and not "ZZ".
    if (std::find(listed.begin(), listed.end(), main) != listed.end()) regions.push_back(main);
    for (const std::string& r : listed) {
        if (r != main) regions.push_back(r);
    }
    return regions;
}

std::vector<std::string> GeocoderSource::ExampleNumbers(const std::string& region) const {
    std::vector<std::string> examples;
    auto add = [&](const PhoneNumber& number) {
        std::string national;
        impl_->Util->GetNationalSignificantNumber(number, &national);
        // Types can share an example number; the first copy keeps its place and later ones are
        // dropped.
        if (!national.empty() &&
            std::find(examples.begin(), examples.end(), national) == examples.end()) {
            examples.push_back(national);
        }
    };
    PhoneNumber number;
    if (impl_->Util->GetExampleNumber(region, &number)) add(number);
    std::set<PhoneNumberUtil::PhoneNumberType> types;
    impl_->Util->GetSupportedTypesForRegion(region, &types);
    for (PhoneNumberUtil::PhoneNumberType type : types) {
        PhoneNumber typed;
        if (impl_->Util->GetExampleNumberForType(region, type, &typed)) add(typed);
    }
    return examples;
}

namespace {

std::string DisplayCountry(const std::string& region, const icu::Locale& language) {
    icu::UnicodeString name;
    // The locale has a region and no language, as only its country part is asked for. ICU gives
    // back the code itself when it knows no name for it.
    icu::Locale("", region.c_str()).getDisplayCountry(language, name);
    std::string utf8;
    name.toUTF8String(utf8);
    return utf8;
}

}  // namespace

std::string GeocoderSource::RegionName(const std::string& region) const {
    return DisplayCountry(region, impl_->Chinese);
}

std::string GeocoderSource::RegionNameInEnglish(const std::string& region) const {
    return DisplayCountry(region, impl_->English);
}

}  // namespace whereabouts::datakit::importer
