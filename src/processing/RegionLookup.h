#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qorvane {

/// The region name "按地区分类导出" files a segment's numbers under when 手机分类 has no row
/// for the segment.
inline constexpr std::string_view kOtherRegion = "其他";

/// Where the export by region finds the region of a 7-digit segment. Called from the thread
/// that runs the export, once per distinct segment.
class RegionLookup {
public:
    virtual ~RegionLookup() = default;
    /// The region name of `segment` (the first seven characters of a number): its 省份, or
    /// kOtherRegion when there is none; nullopt when the regions cannot be read (failure()
    /// says why).
    virtual std::optional<std::string> regionOf(std::string_view segment) = 0;
    virtual std::string failure() const { return {}; }
};

} // namespace qorvane
