/*
 * Provides 1-based, BASIC-style string cuts over string_view. A position of 0 means not found. mid
 * clamps a start or count that is out of range to a shorter or empty view, and the marker cuts
 * give an empty view when a marker is absent. The results are views into the input, so the input
 * must outlive them.
 */
#include "directory/PageCut.h"

#include "base/Encoding.h"

namespace qorvane::pagecut {

std::size_t pos(std::string_view text, std::string_view marker)
{
    // An empty marker is found at the start of any text, as the layouts' cuts expect: an empty
    // field that later cuts start from must not empty every field after it.
    if (marker.empty())
        return text.empty() ? 0 : 1;
    const std::size_t at = text.find(marker);
    // Adding 1 turns the offset into a 1-based position, leaving 0 for not found: "b" in "abc"
    // gives 2.
    return at == std::string_view::npos ? 0 : at + 1;
}

std::string_view mid(std::string_view text, long long start, long long count)
{
    // A start below 1 counts from the first character: mid("abcdef", 0, 2) gives "ab".
    if (start < 1)
        start = 1;
    const auto size = static_cast<long long>(text.size());
    if (count <= 0 || start > size)
        return {};
    // A count past the end is cut to what remains: mid("abcdef", 5, 10) gives "ef".
    const long long available = size - (start - 1);
    return text.substr(static_cast<std::size_t>(start - 1),
                       static_cast<std::size_t>(count < available ? count : available));
}

std::string_view left(std::string_view text, long long count)
{
    return mid(text, 1, count);
}

std::string_view midAt(std::string_view text, std::string_view marker, long long offset,
                       long long count)
{
    const std::size_t at = pos(text, marker);
    if (at == 0)
        return {};
    // The offset counts from the marker's first character: midAt("k=val", "=", 1, 3) starts at 2 +
    // 1 = 3 and gives "val".
    return mid(text, static_cast<long long>(at) + offset, count);
}

std::string_view leftTo(std::string_view text, std::string_view marker, long long adjust)
{
    const std::size_t at = pos(text, marker);
    if (at == 0)
        return {};
    // leftTo("ab<c", "<", -1) takes 3 - 1 = 2 characters and gives "ab".
    return left(text, static_cast<long long>(at) + adjust);
}

std::string_view between(std::string_view text, std::string_view from, long long skip,
                         std::string_view to)
{
    const std::size_t a = pos(text, from);
    const std::size_t b = pos(text, to);
    if (a == 0 || b == 0)
        return {};
    const long long start = static_cast<long long>(a) + skip;
    // Both markers are searched from the start of the text, so a `to` found before `from` gives a
    // count of zero or less, and so an empty view.
    return mid(text, start, static_cast<long long>(b) - start);
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::string gbk(std::string_view utf8)
{
    return utf8ToGb18030(utf8);
}

} // namespace qorvane::pagecut
