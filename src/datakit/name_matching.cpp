/*
 * Rewrites the province and city of block lines to the spellings of a base data set in three
 * passes. The first collects each distinct written name with its candidates and block count, the
 * second turns those outcomes into errors or new names, and the third replaces the names in the
 * lines. Lines are left untouched unless the second pass adds no error, and a final length check
 * covers the names that were put in.
 */
#include "datakit/name_matching.h"

#include <algorithm>
#include <map>

#include "datakit/source_lines.h"
#include "datakit/utf_text.h"

namespace whereabouts::datakit {

namespace {

bool EndsWith(std::u16string_view text, std::u16string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The names among candidates that are name itself, or else that extend it
// by an administrative suffix.
std::vector<std::u16string> Matches(const std::u16string& name, const std::vector<std::u16string>& candidates) {
    // An exact match returns alone, even if longer candidates also fit, so it can't become
    // ambiguous. Without one, every candidate with a valid suffix is kept, and the caller reads
    // the count: none, one or several.
    std::vector<std::u16string> found;
    for (const auto& c : candidates)
        if (c == name) return {c};
    for (const auto& c : candidates)
        if (c.size() > name.size() && c.compare(0, name.size(), name) == 0 &&
            IsAdministrativeSuffix(std::u16string_view(c).substr(name.size())))
            found.push_back(c);
    return found;
}

std::string Names(const std::vector<std::u16string>& names) {
    std::string text;
    for (const auto& n : names) text += (text.empty() ? "" : ", ") + Quoted(ToUtf8(n));
    return text;
}

// Both end keys count: a line from key 5 to key 7 covers three blocks.
std::size_t Blocks(const BlockLine& line) { return static_cast<std::size_t>(line.LastKey - line.FirstKey + 1); }

}  // namespace

bool IsAdministrativeSuffix(std::u16string_view suffix) {
    static const char16_t* const Plain[] = {u"省", u"市", u"区", u"县", u"州", u"盟", u"旗", u"地区", u"林区", u"特别行政区"};
    for (const char16_t* s : Plain)
        if (suffix == s) return true;
    // Compared by ending, not as a whole: for 新疆 against 新疆维吾尔自治区 the remainder is 维吾尔自治区, which
    // ends with 自治区 and is accepted.
    static const char16_t* const Autonomous[] = {u"自治区", u"自治州", u"自治县", u"自治旗"};
    // After the name of its peoples, whatever that is: 维吾尔自治区,
    // 伊犁哈萨克自治州, 延边朝鲜族自治州.
    for (const char16_t* s : Autonomous)
        if (EndsWith(suffix, s)) return true;
    return false;
}

bool MatchNames(std::vector<BlockLine>& lines, const NameTables& base, bool newNames, const std::string& file,
                Diagnostics& diagnostics) {
    std::vector<std::u16string> provinces;
    for (const auto& p : base.Provinces) provinces.push_back(p.Name);
    // Empty city names in the base are left out, so they are never offered as a match.
    auto citiesOf = [&](const std::u16string& province) {
        std::vector<std::u16string> cities;
        for (const auto& p : base.Provinces)
            if (p.Name == province)
                for (const auto& c : p.Cities)
                    if (!c.empty()) cities.push_back(c);
        return cities;
    };

    // Each distinct name once: its match, or what is wrong, with its blocks.
    struct Outcome {
        std::u16string Name;
        std::vector<std::u16string> Found;
        std::size_t Blocks = 0;
        bool New = false;
    };
    std::map<std::u16string, Outcome> provinceOutcome;
    std::map<std::pair<std::u16string, std::u16string>, Outcome> cityOutcome;  // (written province, city)
    // The maps sort by name; these lists keep the order of first appearance, so errors come out in
    // the order of the source.
    std::vector<std::u16string> provinceOrder;
    std::vector<std::pair<std::u16string, std::u16string>> cityOrder;

    for (const BlockLine& line : lines) {
        auto [p, newProvince] = provinceOutcome.try_emplace(line.Province);
        if (newProvince) {
            p->second.Found = Matches(line.Province, provinces);
            provinceOrder.push_back(line.Province);
        }
        p->second.Blocks += Blocks(line);
        auto [c, newCity] = cityOutcome.try_emplace({line.Province, line.City});
        if (newCity) cityOrder.push_back({line.Province, line.City});
        c->second.Blocks += Blocks(line);
        // A repeated city already has its outcome. Without exactly one province there is no city
        // list to search, and Found stays empty for the second pass to deal with.
        if (!newCity || p->second.Found.size() != 1) continue;
        const std::u16string& province = p->second.Found.front();
        const std::vector<std::u16string> cities = citiesOf(province);
        // Both fields are compared as written, but the search uses the matched name: 重庆|重庆 with
        // province 重庆市 looks for a city 重庆市.
        if (line.City == line.Province && std::find(cities.begin(), cities.end(), province) != cities.end())
            c->second.Found = {province};  // a city written as its province
        else
            c->second.Found = Matches(line.City, cities);
    }

    // Only errors added from here on decide the result; those already in diagnostics don't.
    const std::size_t from = diagnostics.Errors.size();
    bool unmatched = false;
    for (const auto& name : provinceOrder) {
        Outcome& o = provinceOutcome[name];
        const std::string blocks = " (" + std::to_string(o.Blocks) + " blocks)";
        if (o.Found.size() > 1) {
            diagnostics.Error(file, "province " + Quoted(ToUtf8(name)) + " matches several provinces of the base: " +
                                        Names(o.Found) + blocks);
        } else if (o.Found.empty() && !newNames) {
            diagnostics.Error(file, "province " + Quoted(ToUtf8(name)) + " matches no province of the base" + blocks);
            unmatched = true;
        } else if (o.Found.empty()) {
            // Marks the province as absent from the base, so its cities are taken as written.
            o.New = true;
            o.Found = {name};
        }
    }
    for (const auto& key : cityOrder) {
        Outcome& o = cityOutcome[key];
        const Outcome& p = provinceOutcome[key.first];
        if (p.Found.size() != 1) continue;  // reported with its province
        const std::string where = " of province " + Quoted(ToUtf8(p.Found.front()));
        const std::string blocks = " (" + std::to_string(o.Blocks) + " blocks)";
        if (o.Found.size() > 1) {
            diagnostics.Error(file, "city " + Quoted(ToUtf8(key.second)) + " matches several cities" + where + ": " +
                                        Names(o.Found) + blocks);
        } else if (o.Found.empty() && !newNames && !p.New) {
            diagnostics.Error(file, "city " + Quoted(ToUtf8(key.second)) + " matches no city" + where + blocks);
            unmatched = true;
        } else if (o.Found.empty()) {
            // Reached only with newNames, since otherwise the branch above has reported the city.
            o.Found = {key.second};
        }
    }
    if (diagnostics.Errors.size() != from) {
        if (unmatched)
            diagnostics.Error(file, "give --new-names to add the names that match none as new names");
        return false;
    }
    for (BlockLine& line : lines) {
        // Outcomes are keyed by the written province, so it is saved before being overwritten; the
        // city lookup below still needs it.
        const std::u16string written = line.Province;
        line.Province = provinceOutcome[written].Found.front();
        line.City = cityOutcome[{written, line.City}].Found.front();
    }
    // New names must fit their fields like any other.
    bool fit = true;
    for (const BlockLine& line : lines) {
        for (const auto& [name, label] : {std::pair{&line.Province, "province"}, std::pair{&line.City, "city"}})
            if (name->size() > static_cast<std::size_t>(ShortNameUnits)) {
                diagnostics.Error(file, line.Line, std::string(label) + " name " + Quoted(ToUtf8(*name)) + " is " +
                                                       std::to_string(name->size()) +
                                                       " UTF-16 units long, more than 8");
                fit = false;
            }
        // Stops after the first line with a name too long, once both of its names have been
        // checked. The lines already carry their new names by then, even though the result is
        // false.
        if (!fit) break;
    }
    return fit;
}

}  // namespace whereabouts::datakit
