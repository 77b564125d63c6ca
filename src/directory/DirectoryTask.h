#pragma once

#include <array>
#include <string>

namespace qorvane {

/// One directory task: a row of the task list and, but for its status, a row of table 企业名录.
/// Counters are decimal texts, as the list shows them.
struct DirectoryTask {
    /// 任务名称, 关键字, 状态, 采集数量, 完成数量, 进度, 备注, url
    static const std::array<const char*, 8> kColumnTitles;
    enum Column { Name, Keyword, Status, Collect, Done, Progress, Remark, Url };

    std::string name;            ///< trimmed, unique among stored tasks
    std::string keyword;         ///< as typed
    std::string status = "停止"; ///< "停止", "搜索中", "完成" or "暂停"; not stored
    std::string collect;         ///< 采集数量: results the directory reported at creation
    std::string done = "0";      ///< 完成数量: records of the current run
    std::string progress = "0";  ///< 进度: "0", or a percentage such as "33.33%"
    std::string remark;          ///< "创建于：" + creation date and time
    std::string url;             ///< query URL of the first result page

    /// The text of column `column`.
    std::string& cell(int column);
    const std::string& cell(int column) const
    {
        return const_cast<DirectoryTask*>(this)->cell(column);
    }

    bool operator==(const DirectoryTask&) const = default;
};

/// The status texts.
inline constexpr const char* kStatusStopped = "停止";
inline constexpr const char* kStatusSearching = "搜索中";
inline constexpr const char* kStatusFinished = "完成";
inline constexpr const char* kStatusPaused = "暂停";

} // namespace qorvane
