#pragma once

#include <string>
#include <string_view>

namespace qorvane {

/// A fetched page as UTF-8 text. Its character set is what a byte order mark says, else the
/// charset of its Content-Type header, else the one its <meta> declares, else uchardet's guess
/// when that is UTF-8, UTF-16 or a multi-byte East Asian set, else GB18030, the set of the
/// Chinese pages the crawl is for. A page that is valid UTF-8 and declares nothing is UTF-8.
/// Bytes that start no character become U+FFFD.
std::string decodePage(std::string body, std::string_view contentType);

} // namespace qorvane
