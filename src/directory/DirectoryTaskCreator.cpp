/*
 * Turns the task dialog's input into a stored directory task in three steps. prepare checks the
 * trimmed name and the keyword, refuses a name already in table 企业名录, and builds the query URL and
 * the crawl settings. fetchCount fetches the first result page and reads its count. finish refuses
 * an unreachable service or a zero count, then stores the task. fetchCount is static and uses no
 * member, so a caller can run it on another thread between prepare and finish; create runs all
 * three in order on the caller's thread.
 */
#include "directory/DirectoryTaskCreator.h"

#include <ctime>

#include "base/Prompts.h"
#include "crawl/PageFetcher.h"
#include "crawl/UrlParts.h"
#include "db/DataMdb.h"
#include "directory/DirectoryParsers.h"
#include "directory/DirectoryTaskForm.h"
#include "directory/DirectoryTaskTable.h"

namespace qorvane {
namespace {

// Strips only ' ', not tabs. "  a b " gives "a b"; a name of spaces alone gives "" and is then
// refused.
std::string trimSpaces(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void inform(MessageBox& messages, const std::string& text)
{
    messages.show(text, MessageIcon::Information);
}

} // namespace

DirectoryTaskCreator::DirectoryTaskCreator(ProgramDir dir, MessageBox& messages,
                                           DirectoryHosts hosts)
    : m_dir(std::move(dir))
    , m_messages(messages)
    , m_hosts(std::move(hosts))
{
}

std::optional<PendingDirectoryTask> DirectoryTaskCreator::prepare(const DirectoryTaskForm& form,
                                                                  int year)
{
    PendingDirectoryTask task;
    task.keyword = form.keyword;
    task.name = trimSpaces(form.name);
    // The name is checked before the keyword. The keyword is not trimmed, so a keyword of spaces
    // passes.
    if (task.name.empty()) {
        inform(m_messages, "请输入任务名称！！");
        return std::nullopt;
    }
    if (task.keyword.empty()) {
        inform(m_messages, "请输入关键字！！");
        return std::nullopt;
    }
    // If the database does not open, prepare ends here with nullopt; no message of its own is
    // shown.
    Database db = openDataMdb(m_dir, m_messages);
    if (!db.isOpen())
        return std::nullopt;
    if (directoryTaskNameTaken(db, task.name)) {
        inform(m_messages, "任务名称【" + task.name + "】已经存在，请修改任务名称信息！");
        return std::nullopt;
    }
    task.site = form.site();
    task.url = buildDirectoryQuery(form.queryInput(year), m_hosts);
    // The settings are read at prepare time, so the count fetch and its message use the proxy that
    // sys.ini names now.
    task.settings = CrawlSettings::load(m_dir.file("sys.ini"));
    return task;
}

DirectoryCount DirectoryTaskCreator::fetchCount(const PendingDirectoryTask& task,
                                                const FetchLimits& limits, std::stop_token stop)
{
    FetchPolicy policy(task.settings);
    PageFetcher fetcher(limits, &policy);
    std::string page = fetcher.fetch(wireUrl(task.url), stop);
    // The proxy text is filled only when the fetch went through a proxy, so unreachableMessage
    // names the proxy only then.
    return {readResultCount(task.site, directoryPageBytes(std::move(page))),
            fetcher.outcome() == FetchOutcome::Unreachable,
            fetcher.proxied() ? task.settings.proxy : std::string()};
}

std::optional<DirectoryTask> DirectoryTaskCreator::finish(const PendingDirectoryTask& pending,
                                                          const DirectoryCount& count,
                                                          const std::string& remarkTime)
{
    // No network is not "no data": the user has something to fix.
    if (count.unreachable) {
        inform(m_messages, unreachableMessage(pending.url, count.proxy));
        return std::nullopt;
    }
    // This also catches a negative count.
    if (count.count <= 0) {
        inform(m_messages, "没有符合要求的数据！");
        return std::nullopt;
    }
    DirectoryTask task;
    task.name = pending.name;
    task.keyword = pending.keyword;
    task.collect = std::to_string(count.count);
    task.remark = "创建于：" + remarkTime;
    task.url = pending.url;
    // A failed insert has never been reported: the task lasts until the program ends.
    if (Database db = openDataMdb(m_dir); db.isOpen())
        insertDirectoryTask(db, task);
    return task;
}

std::optional<DirectoryTask> DirectoryTaskCreator::create(const DirectoryTaskForm& form, int year,
                                                          const FetchLimits& limits)
{
    std::optional<PendingDirectoryTask> pending = prepare(form, year);
    if (!pending)
        return std::nullopt;
    return finish(*pending, fetchCount(*pending, limits), currentDateTimeText());
}

std::string unreachableMessage(const std::string& url, const std::string& proxy)
{
    // The message names the host of the URL, or the whole text when it does not split.
    const std::optional<UrlParts> parts = splitUrl(url);
    const std::string site = parts ? parts->host : url;
    if (!proxy.empty())
        return "无法通过代理服务器 " + proxy + " 连接到 " + site + "，请检查代理设置和网络连接！";
    return "无法连接到 " + site + "，请检查网络连接！";
}

std::string currentDateTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a local tm, not the shared static one that localtime uses.
    localtime_r(&now, &local);
    char text[32];
    // The format gives 19 characters, which fit the 32-byte buffer with its terminator.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace qorvane
