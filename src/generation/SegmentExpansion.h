#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "numbers/NumberList.h"

namespace qorvane {

/// Appends the 10,000 numbers of `segment` to `list`: segment + "0000", segment + "0001", …,
/// segment + "9999". Nothing is checked beyond what the caller checked; a 7-digit segment gives
/// 11-digit numbers.
void expandSegment(std::string_view segment, NumberList& list);

/// Expands `segments` in their order onto `list`, making room for all of them first. After each
/// segment `generated` (if given) grows by 10,000, so another thread can show the progress.
/// Returns false when `stop` was requested; the segments expanded until then stay in `list`.
bool expandSegments(std::span<const std::string> segments, NumberList& list,
                    std::stop_token stop = {}, std::atomic<std::uint64_t>* generated = nullptr);

} // namespace qorvane
