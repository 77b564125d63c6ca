/*
 * Builds the per-list export settings. The original and target lists use one empty message for
 * every mode and a leading blank. The generated list has two messages, no blank and no hundreds
 * progress.
 */
#include "processing/ExportSource.h"

namespace qorvane {

std::string ExportSource::countText(std::size_t n) const
{
    return listCountText(countedList, n, countIndent);
}

ExportSource ExportSource::originalList()
{
    return {"没有原始手机号！", "没有原始手机号！", CountedList::Original, CountIndent::Blank,
            true};
}

ExportSource ExportSource::targetList()
{
    return {"没有目标手机号！", "没有目标手机号！", CountedList::Target, CountIndent::Blank, true};
}

ExportSource ExportSource::generatedList()
{
    return {"没有原始手机号！", "没有手机号数据！", CountedList::Original, CountIndent::None,
            false};
}

} // namespace qorvane
