/*
 * Maps carriers to and from their name texts, splits text at a separator, and applies the number
 * rules. mayBeMobile checks that a text is 11 bytes long as GB18030 counts them and that its first
 * two characters appear in the semicolon-separated firstTwoDigits list. isCarrier compares the
 * first three bytes with the carrier's prefix entries.
 */
#include "numbers/NumberRules.h"

#include <algorithm>

#include "base/Encoding.h"

namespace qorvane {

std::string_view carrierName(Carrier carrier)
{
    switch (carrier) {
    case Carrier::Mobile:
        return "移动";
    case Carrier::Unicom:
        return "联通";
    case Carrier::Telecom:
        return "电信";
    }
    // A value outside the three cases gets an empty view.
    return {};
}

std::optional<Carrier> carrierFromName(std::string_view name)
{
    // Exact byte comparison; a name matching no carrier gives nullopt.
    for (Carrier c : kCarriers) {
        if (carrierName(c) == name)
            return c;
    }
    return std::nullopt;
}

std::vector<std::string> splitText(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Empty parts are kept: "a;;b" gives "a", "", "b", and an empty text gives one empty part.
    while (true) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

bool NumberRules::mayBeMobile(std::string_view text) const
{
    // Bytes as GB18030 counts them: a text of other characters may be 11 bytes there.
    std::string_view head = text.substr(0, 2);
    // ASCII text is measured by its byte size directly; any other text must be 11 GB18030 bytes,
    // and its head is its first two characters.
    if (!isAscii(text)) {
        if (gb18030Length(text) != 11)
            return false;
        head = gb18030Head(text, 2);
    } else if (text.size() != 11) {
        return false;
    }
    std::string_view entries = firstTwoDigits;
    // Split at the moment of the test, without allocating: this runs once per list item.
    while (true) {
        std::size_t end = entries.find(';');
        std::string_view entry = entries.substr(0, end);
        // Empty entries are skipped, so ";;" or a trailing ';' never matches. With firstTwoDigits
        // "13;15", the text "13912345678" matches on "13".
        if (!entry.empty() && entry == head)
            return true;
        if (end == std::string_view::npos)
            return false;
        entries.remove_prefix(end + 1);
    }
}

bool NumberRules::passesNothing() const
{
    const auto entries = splitText(firstTwoDigits, ';');
    // True when no entry is exactly two bytes long, which is the length of an ASCII text's head.
    return std::ranges::none_of(entries, [](const std::string& e) { return e.size() == 2; });
}

bool NumberRules::isCarrier(std::string_view text, Carrier carrier) const
{
    // A text shorter than three bytes keeps all of itself as its head, so it can only equal an
    // entry of the same length.
    std::string_view head = text.substr(0, 3);
    return std::ranges::any_of(prefixes(carrier), [&](const std::string& entry) {
        return !entry.empty() && entry == head;
    });
}

} // namespace qorvane
