#pragma once

#include <cstddef>
#include <string>

namespace qorvane {

/// The list a count label under a list box speaks of.
enum class CountedList {
    Original, ///< 原始号码
    Target,   ///< 目标号码
};

/// Whether a count label starts with a blank. The processing page's labels have always shown one
/// after most changes to a list and none when first shown or after an import; users know both.
enum class CountIndent { None, Blank };

/// The count labels of every page: [" "] + "当前原始号码框内有" / "当前目标号码框内有" + n +
/// "个手机号码".
std::string listCountText(CountedList list, std::size_t n, CountIndent indent = CountIndent::None);

} // namespace qorvane
