#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace qorvane {

/// The longest run a crawl command allows: a century, which no run is meant to outlast and
/// whose milliseconds fit any clock.
inline constexpr long long kMaxRunSeconds = 100LL * 365 * 24 * 3600;

/// The time `--for` of the crawl commands allows: plain decimal seconds ("90", "0.5") above 0
/// and at most kMaxRunSeconds. Anything else (a sign, an exponent, "inf", "nan") is refused
/// rather than cast.
std::optional<std::chrono::milliseconds> parseRunLimit(std::string_view text);

} // namespace qorvane
