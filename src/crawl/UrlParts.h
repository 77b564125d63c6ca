#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qorvane {

/// An address taken apart by libcurl's own parser, as a fetch would read it: an address
/// without a scheme is taken as http.
struct UrlParts {
    std::string scheme;       ///< lower case
    std::string host;         ///< lower case; an IPv6 address in brackets
    std::string port;         ///< the scheme's default when none is written
    std::string pathAndQuery; ///< "/" at least; the fragment left out

    /// "scheme://host:port", which robots.txt rules and hosts are told apart by.
    std::string origin() const { return scheme + "://" + host + ":" + port; }
    /// "host", or "host:port" when the port is not the scheme's default: how an address
    /// names where it goes.
    std::string hostAndPort() const
    {
        const bool usual =
            (scheme == "http" && port == "80") || (scheme == "https" && port == "443");
        return usual ? host : host + ":" + port;
    }
};

/// Nullopt for an address libcurl cannot parse.
std::optional<UrlParts> splitUrl(std::string_view url);

} // namespace qorvane
