#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "numbers/NumberScanner.h"

namespace qorvane {

/// A regular expression compiled with PCRE2 and matched on bytes: every non-overlapping match,
/// left to right. The tests and fuzz targets check the hand-written scans against it.
class Pcre2Pattern {
public:
    /// Throws std::invalid_argument with PCRE2's message when the pattern does not compile.
    explicit Pcre2Pattern(std::string_view pattern, bool caseless = false);
    ~Pcre2Pattern();
    Pcre2Pattern(const Pcre2Pattern&) = delete;
    Pcre2Pattern& operator=(const Pcre2Pattern&) = delete;

    std::vector<std::string_view> findAll(std::string_view text) const;

private:
    void* m_code = nullptr;
};

/// What `rule` recognises, written as one regular expression on UTF-8 bytes.
std::string recognitionRegex(const RecognitionRule& rule);

/// The 11 ASCII digits of each match of recognitionRegex.
std::vector<std::string> matchDigits(const std::vector<std::string_view>& matches);

} // namespace qorvane
