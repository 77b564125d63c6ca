/*
 * Sorts per-item group ids into contiguous groups, each kept in list order, with a counting sort.
 */
#include "processing/ItemGroups.h"

namespace qorvane {

ItemGroups ItemGroups::fromIds(std::vector<std::uint32_t> ids, std::size_t groupCount)
{
    ItemGroups groups;
    groups.starts.assign(groupCount + 1, 0);
    for (std::uint32_t id : ids) {
        if (id != kNoGroup)
            ++groups.starts[id + 1];
    }
    // The counts, shifted by one, become start offsets: ids {1, 0, kNoGroup, 1} with two groups
    // give starts {0, 1, 3} and order {1, 0, 3}.
    for (std::size_t g = 0; g < groupCount; ++g)
        groups.starts[g + 1] += groups.starts[g];
    groups.order.resize(groups.starts[groupCount]);
    std::vector<std::size_t> next(groups.starts.begin(), groups.starts.end() - 1);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] != kNoGroup)
            groups.order[next[ids[i]]++] = static_cast<std::uint32_t>(i);
    }
    return groups;
}

} // namespace qorvane
