#pragma once

#include <string>

namespace qorvane {

/// One web search task: a row of the task list and, but for its status, a record of table
/// "搜索手机号". Multi-line fields hold their lines separated by CR LF.
struct SearchTask {
    /// 网站URL of a general task; anything else makes a custom task.
    static constexpr const char* kKeywordSearch = "关键字搜索";
    /// 关键字 of a custom task that keeps to its sites.
    static constexpr const char* kSiteOnly = "仅搜索此网站";

    std::string name;     ///< 任务ID
    std::string threads;  ///< 线程数: extraction workers
    std::string keywords; ///< 关键字: keyword lines, or the site-only flag of a custom task
    std::string siteUrls; ///< 网站URL: "关键字搜索", or the site URL lines of a custom task
    std::string exclude;  ///< 网站URL不包含: character groups a link must not hold
    std::string include;  ///< 网站URL包含: character groups a link must hold one of
    std::string depth = "2"; ///< 搜索深度: "1" to "20"

    bool isGeneral() const { return siteUrls == kKeywordSearch; }
    bool operator==(const SearchTask&) const = default;
};

} // namespace qorvane
