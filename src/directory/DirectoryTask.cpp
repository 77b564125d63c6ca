/*
 * Defines the column titles of the task list and of a company record, and maps a column number to
 * the field of a task that holds its text.
 */
#include "directory/DirectoryTask.h"

#include "directory/CompanyRecord.h"

namespace qorvane {

const std::array<const char*, 8> DirectoryTask::kColumnTitles = {
    "任务名称", "关键字", "状态", "采集数量", "完成数量", "进度", "备注", "url"};

const std::array<const char*, CompanyRecord::kFieldCount> CompanyRecord::kFieldTitles = {
    "公司名称", "联系人", "性别", "职务", "手机", "电话", "传真", "地址", "邮编"};

std::string& DirectoryTask::cell(int column)
{
    switch (column) {
    case Name:
        return name;
    case Keyword:
        return keyword;
    case Status:
        return status;
    case Collect:
        return collect;
    case Done:
        return done;
    case Progress:
        return progress;
    case Remark:
        return remark;
    // Any other column, whether Url or a number outside the enum, returns url, so cell() always
    // yields a field.
    default:
        return url;
    }
}

} // namespace qorvane
