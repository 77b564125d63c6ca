#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvane {

/// The three mainland carriers, in the order the program lists them everywhere.
enum class Carrier { Mobile, Unicom, Telecom };
inline constexpr std::array<Carrier, 3> kCarriers = {Carrier::Mobile, Carrier::Unicom,
                                                     Carrier::Telecom};

/// "移动", "联通", "电信": the carrier's name in dialogs and export file names.
std::string_view carrierName(Carrier carrier);
std::optional<Carrier> carrierFromName(std::string_view name);

/// Splits at every `separator`, keeping empty entries ("a;;b" gives "a", "", "b"; "" gives "").
std::vector<std::string> splitText(std::string_view text, char separator);

/// What the program knows of mobile numbers: the user's prefix settings.
/// Tests compare bytes of the text as the list holds it.
struct NumberRules {
    /// Two-digit prefixes separated by ';', kept whole and never trimmed.
    std::string firstTwoDigits;
    /// Three-digit prefixes of each carrier, indexed by Carrier.
    std::array<std::vector<std::string>, 3> carrierPrefixes;
    /// Also recognise numbers written in groups ("138-1234-5678") or in full-width digits.
    bool writtenForms = false;

    /// Exactly 11 bytes, the first two equal to an entry of firstTwoDigits; bytes counted as
    /// GB18030, whole characters. An empty entry matches nothing.
    bool mayBeMobile(std::string_view text) const;
    /// No entry of firstTwoDigits has two bytes, so mayBeMobile is false for every text.
    bool passesNothing() const;

    /// The first three bytes equal an entry of the carrier's list. No test of the rest.
    bool isCarrier(std::string_view text, Carrier carrier) const;

    const std::vector<std::string>& prefixes(Carrier carrier) const
    {
        return carrierPrefixes[static_cast<std::size_t>(carrier)];
    }
    std::vector<std::string>& prefixes(Carrier carrier)
    {
        return carrierPrefixes[static_cast<std::size_t>(carrier)];
    }
};

} // namespace qorvane
