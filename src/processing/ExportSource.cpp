#include "processing/ExportSource.h"

#include "processing/NumberText.h"

namespace qorvane {

std::string ExportSource::countText(std::size_t n) const
{
    return countLabelText(countPrefix, n);
}

ExportSource ExportSource::originalList()
{
    return {"没有原始手机号！", "没有原始手机号！", " 当前原始号码框内有", true};
}

ExportSource ExportSource::targetList()
{
    return {"没有目标手机号！", "没有目标手机号！", " 当前目标号码框内有", true};
}

ExportSource ExportSource::generatedList()
{
    return {"没有原始手机号！", "没有手机号数据！", "当前原始号码框内有", false};
}

} // namespace qorvane
