#pragma once

#include <cstddef>
#include <string>

#include "numbers/ListCountText.h"

namespace qorvane {

/// What differs between the lists the export buttons work on: the messages for an empty list,
/// the wording of the count label after a consuming export, and the progress scale.
struct ExportSource {
    /// Shown instead of modes 2 to 6 when the list is empty.
    std::string emptyMessage;
    /// Shown instead of mode 1 ("导出全部号码") when the list is empty.
    std::string emptyMessageForAll;
    /// The list the count label speaks of, and whether its text starts with a blank.
    CountedList countedList = CountedList::Original;
    CountIndent countIndent = CountIndent::None;
    /// Modes 1 and 6 drive the progress bar in hundreds of numbers rather than in numbers.
    bool progressInHundreds = false;

    /// The count label's text for n numbers.
    std::string countText(std::size_t n) const;

    /// 原始号码 (`列表框1`, label `标签6`) on the page "处理重复号码".
    static ExportSource originalList();
    /// 目标号码 (`列表框2`, label `标签7`) on the page "处理重复号码".
    static ExportSource targetList();
    /// The generated list (`列表框4`, label `标签14`) on the page "生成手机号码".
    static ExportSource generatedList();
};

} // namespace qorvane
