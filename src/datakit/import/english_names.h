// The English names of the data set's Chinese names: places from the
// geocoder's English description of the same numbers, countries from the
// English names of the same regions, carriers from libphonenumber's carrier
// names. Each Chinese name gets one English name, or none where the source
// gives none that can be trusted.
//
// The geocoder's English is not always a translation of its Chinese: for
// an area code it often names the seat of a prefecture rather than the
// prefecture ("Yuci" for 晋中市, "GeErmu" and "Delingha" for 海西州), and it
// lists the cities of a shared code in another order than the Chinese. So
// a city takes the English name that the mobile blocks give it, where each
// description names one city; an area code adds names only for cities that
// no block names, and only where its English matches its Chinese city for
// city.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "datakit/import/place_names.h"

namespace whereabouts::datakit::importer {

// Field width of an English name, in UTF-16 units.
constexpr int EnglishNameUnits = 32;

class EnglishNames {
public:
    // Pairs the place of a mobile block with the English description of
    // its numbers: "City, Province" or a lone name for a municipality. An
    // empty description adds nothing. False, with a message, when the
    // description does not name one city, or a name already has another
    // English name from a block.
    bool AddBlockPlace(const Place& place, const std::string& english, std::string& error);

    // Records an area code's place and English description
    // ("City1/City2, Province"), used by Finish.
    void AddAreaPlace(int code, const Place& place, const std::string& english);

    bool AddCountry(const std::string& chinese, const std::string& english, std::string& error);

    // carriers: Chinese name -> English name, as the source gives them;
    // used: the carriers of the data set, in their order.
    void SetCarriers(const std::vector<std::string>& used, const std::map<std::string, std::string>& carriers);

    // Gives the cities that only area codes name their English names. False,
    // with a message, when a name does not fit its field or a province has
    // two English names.
    bool Finish(std::string& error);

    // In the order the names were first added; an empty English name says
    // that the source has none.
    struct Province {
        std::string Chinese, English;
        std::vector<std::pair<std::string, std::string>> Cities;
    };
    const std::vector<Province>& Provinces() const { return provinces_; }
    const std::vector<std::pair<std::string, std::string>>& Countries() const { return countries_; }
    const std::vector<std::pair<std::string, std::string>>& Carriers() const { return carriers_; }

    // Area codes whose English names differ from the geocoder's English
    // description, "0354<TAB>Jinzhong, Shanxi<TAB>Yuci, Shanxi" (the
    // cities in the Chinese order, "?" for one without English), for the
    // import's summary.
    const std::vector<std::string>& AreaDifferences() const { return areaDifferences_; }

    // Names left without English.
    int Missing() const;

private:
    struct AreaPlace {
        int Code;
        Place Chinese;
        std::string English;
    };
    Province& ProvinceOf(const std::string& chinese);
    std::string* CityEnglish(const std::string& province, const std::string& city);

    std::vector<Province> provinces_;
    std::vector<AreaPlace> areas_;
    std::vector<std::pair<std::string, std::string>> countries_;
    std::vector<std::pair<std::string, std::string>> carriers_;
    std::vector<std::string> areaDifferences_;
};

}  // namespace whereabouts::datakit::importer
