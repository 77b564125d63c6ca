#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "base/ProgramDir.h"
#include "crawl/CrawlSettings.h"
#include "crawl/FetchLimits.h"
#include "directory/DirectoryHosts.h"
#include "directory/DirectoryTask.h"

namespace qorvane {

class DirectoryTaskForm;
class MessageBox;

/// A task that passed the checks and waits for its result count.
struct PendingDirectoryTask {
    std::string name; ///< trimmed
    std::string keyword;
    std::string url;
    DirectorySite site = DirectorySite::Alibaba;
    CrawlSettings settings; ///< of sys.ini, for the fetch of the count (the proxy)
};

/// What reading a new task's result count gave.
struct DirectoryCount {
    long long count = 0; ///< 0 when none could be read
    /// The service, or the proxy, could not be reached: no page came at all.
    bool unreachable = false;
    std::string proxy; ///< the proxy the fetch went through, if any
};

/// The message for fetches of `url` that reached nothing: the site, or the proxy when the
/// fetches went through one, could not be reached.
std::string unreachableMessage(const std::string& url, const std::string& proxy);

/// The task dialog's "搜索": checks the name and keyword, refuses a stored name, builds the
/// query, reads the result count of its first page and stores the task. The fetch is a step
/// of its own so that a window can run it away from its event loop.
class DirectoryTaskCreator {
public:
    DirectoryTaskCreator(ProgramDir dir, MessageBox& messages, DirectoryHosts hosts);

    /// The checks and the query; nullopt (after the message) when the task is refused.
    std::optional<PendingDirectoryTask> prepare(const DirectoryTaskForm& form, int year);
    /// The result count of the task's first page; 0 when it cannot be fetched or read.
    static DirectoryCount fetchCount(const PendingDirectoryTask& task, const FetchLimits& limits,
                                     std::stop_token stop = {});
    /// A service that could not be reached refuses the task (unreachableMessage), as does a
    /// count of 0 ("没有符合要求的数据！"); otherwise the task is stored (a failed insert is not
    /// reported) and returned, created at `remarkTime`.
    std::optional<DirectoryTask> finish(const PendingDirectoryTask& task,
                                        const DirectoryCount& count, const std::string& remarkTime);
    /// prepare, fetchCount and finish at once.
    std::optional<DirectoryTask> create(const DirectoryTaskForm& form, int year,
                                        const FetchLimits& limits = {});

private:
    ProgramDir m_dir;
    MessageBox& m_messages;
    DirectoryHosts m_hosts;
};

/// The local date and time as the remark shows it: "2012-05-01 09:30:00".
std::string currentDateTimeText();

} // namespace qorvane
