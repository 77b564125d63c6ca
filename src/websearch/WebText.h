#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qorvane {

/// The lines of a multi-line task field: cut at line ends (CR LF, CR or LF), empty lines skipped.
/// Blanks inside and at the ends of a line stay.
std::vector<std::string> fieldLines(std::string_view text);

/// The host of an address: scheme ("http://" or "https://", any letter case) and path removed,
/// the port cut off, in lower case. Without a scheme the host is the text before the first "/".
std::string hostOfUrl(std::string_view url);

/// The domain a site-only crawl keeps to: the host from its first "." on ("a.b.c" gives ".b.c");
/// a host of one or two labels ("localhost", "abc.com") is its own domain.
std::string siteDomain(std::string_view siteUrl);

/// Percent-encodes every byte except the unreserved ones (letters, digits, "-._~").
std::string percentEncode(std::string_view bytes);

/// The whole number a text spells (surrounding blanks allowed); 0 when it is not a number.
int wholeNumber(std::string_view text);

/// The text without blanks (spaces and tabs) at its ends.
std::string_view trimBlanks(std::string_view text);

} // namespace qorvane
