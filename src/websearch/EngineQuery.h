#pragma once

#include <string>
#include <string_view>

#include "websearch/EngineHosts.h"

namespace qorvane {

/// The address of result page `page` (1-based) of `keyword` (UTF-8) at `engine` on `host`.
/// The keyword is percent-encoded: as UTF-8, or as GBK for the engines whose search form
/// sends GBK (Soso and Sogou).
std::string engineRequestUrl(Engine engine, const std::string& host, std::string_view keyword,
                             int page);

} // namespace qorvane
