#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "base/Prompts.h"
#include "numbers/NumberList.h"

namespace qorvane {

/// The two directions of the move buttons on the page "处理重复号码".
enum class MoveDirection {
    Down, ///< "↓↓↓": 原始号码 → 目标号码
    Up,   ///< "↑↑↑": 目标号码 → 原始号码
};

/// The message shown instead of a move when the source list is empty.
std::string_view emptySourceMessage(MoveDirection direction);

/// Moves every item of `from` that passes `test(std::string_view)` to `to`, in one pass: the
/// moved items keep their relative order and are appended, or merged in while `to` is in sorted
/// mode. Sorted modes do not change. Returns how many moved.
template <typename Test> std::size_t moveMatching(NumberList& from, NumberList& to, Test&& test)
{
    NumberList taken = from.takeIf(std::forward<Test>(test));
    const std::size_t moved = taken.size();
    to.addAll(std::move(taken));
    return moved;
}

/// "全部号码": appends every item of `from` to `to` in order (merged in sorted mode) and empties
/// `from`. `progress`, if given, runs over the count in hundreds and ends at 0.
std::size_t moveAll(NumberList& from, NumberList& to, Progress* progress = nullptr);

} // namespace qorvane
