#include "processing/Moves.h"

namespace qorvane {

std::string_view emptySourceMessage(MoveDirection direction)
{
    return direction == MoveDirection::Down ? "没有原始手机号码！请添加原始手机号码在移动！"
                                            : "没有目标手机号码！请添加目标手机号码在移动！";
}

std::size_t moveAll(NumberList& from, NumberList& to, Progress* progress)
{
    const std::size_t n = from.size();
    if (progress) {
        progress->setMaximum(static_cast<std::int64_t>(n / 100));
        progress->setPosition(0);
    }
    // One bulk addition: into an empty unsorted list the items are handed over, not copied.
    to.addAll(std::move(from));
    from.clear();
    if (progress) {
        progress->setPosition(static_cast<std::int64_t>(n / 100));
        progress->setPosition(0);
    }
    return n;
}

} // namespace qorvane
