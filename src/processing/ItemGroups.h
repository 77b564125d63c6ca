#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "numbers/NumberList.h"
#include "processing/GroupIndex.h"

namespace qorvane {

/// The id of an item that belongs to no group.
inline constexpr std::uint32_t kNoGroup = std::numeric_limits<std::uint32_t>::max();

/// The items of a list sorted into groups: the indices of group 0's items, then group 1's, …
/// each group in list order. Groups are numbered in the order their first item appears.
struct ItemGroups {
    std::vector<std::uint32_t> order;
    /// Group g's items are order[starts[g]] up to order[starts[g + 1]].
    std::vector<std::size_t> starts;

    std::size_t groupCount() const { return starts.empty() ? 0 : starts.size() - 1; }
    std::span<const std::uint32_t> group(std::size_t g) const
    {
        return std::span<const std::uint32_t>(order).subspan(starts[g], starts[g + 1] - starts[g]);
    }
    /// How many items belong to a group.
    std::size_t itemCount() const { return order.size(); }

    /// A counting sort of per-item group ids (kNoGroup: in no group), each below `groupCount`.
    static ItemGroups fromIds(std::vector<std::uint32_t> ids, std::size_t groupCount);
};

/// Groups the items of `list` by `keyOf(std::string_view text)`, which returns the item's key
/// (std::optional<std::string_view>; nullopt leaves the item out). One pass over the list.
template <typename KeyOf> ItemGroups groupItemsByKey(const NumberList& list, KeyOf&& keyOf)
{
    std::vector<std::uint32_t> ids;
    ids.reserve(list.size());
    GroupIndex index;
    list.forEachText([&](std::string_view text) {
        const std::optional<std::string_view> key = keyOf(text);
        ids.push_back(key ? index.idOf(*key) : kNoGroup);
    });
    return ItemGroups::fromIds(std::move(ids), index.size());
}

} // namespace qorvane
