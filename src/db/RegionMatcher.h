#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/RegionTree.h"

namespace qorvane {

/// Finds the 省份 text 手机分类 writes for a province and city as a segment file names them, so
/// that imported rows read like the shipped ones ("江苏|淮安" is 江苏省淮安市, "北京|北京"
/// 北京市) and the picker, `segments` and the region export find them under the same names.
///
/// Only the regions of the region tree (add.dat) are known: each city of the tree stands for
/// the 省份 text of the rows the picker lists for it (the most common, where a city has two).
/// Names are compared without their endings (省, 市, 自治区, 自治州, 地区, 盟, …): "淮安市" and
/// "淮安", "大理州" and "大理白族自治州" are one. A municipality's districts are the municipality.
/// Nothing else matches: no name is ever made up.
class RegionMatcher {
public:
    /// `regions`: each distinct 省份 of 手机分类 with its number of rows.
    RegionMatcher(const RegionTree& tree,
                  const std::vector<std::pair<std::string, std::int64_t>>& regions);

    /// The 省份 text for `province` and `city`, or nullopt when the tree knows no such place
    /// (or two of them would fit).
    std::optional<std::string> match(std::string_view province, std::string_view city) const;

private:
    struct City {
        std::string core;   ///< the city's name without its ending
        std::string region; ///< the 省份 text
    };
    struct Province {
        std::string core;
        std::vector<City> cities;
        std::optional<std::string> municipality; ///< the 省份 text of a municipality
    };

    std::vector<Province> m_provinces;
};

} // namespace qorvane
