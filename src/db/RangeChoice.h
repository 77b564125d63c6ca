#pragma once

#include <cstdint>

#include "numbers/NumberRules.h"

namespace qorvane {

/// Which segments of a region the segment picker lists: its range radios.
struct RangeChoice {
    enum class Kind {
        All,     // 全部号码范围
        Carrier, // 移动号码, 联通号码, 电信号码
        Custom,  // 自定义号码
    };

    Kind kind = Kind::All;
    qorvane::Carrier carrier = qorvane::Carrier::Mobile; // with Kind::Carrier
    std::int64_t low = 0;                                // with Kind::Custom, both ends included
    std::int64_t high = 0;

    static RangeChoice all() { return {}; }
    static RangeChoice ofCarrier(qorvane::Carrier c) { return {Kind::Carrier, c, 0, 0}; }
    static RangeChoice between(std::int64_t lo, std::int64_t hi)
    {
        return {Kind::Custom, qorvane::Carrier::Mobile, lo, hi};
    }
};

} // namespace qorvane
