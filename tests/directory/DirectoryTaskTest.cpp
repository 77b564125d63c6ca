/*
 * Tests the directory-search feature: the fixed region tables of the two sites, the task form's
 * combo contents and how choosing a province refills the city combo, task creation against a local
 * HTTP server that serves saved result pages, and the task list's loading, deleting and ten-task
 * limit. The fixture builds a temporary program folder holding a data.mdb, starts the server with
 * one route per site and points DirectoryHosts at it. Each create() call builds a fresh
 * DirectoryTaskCreator over that folder, the fake prompts and the hosts. Messages shown through
 * the fakes pile up across calls within a test, so each expected list holds every message in the
 * order shown.
 */
#include <gtest/gtest.h>

#include "base/Encoding.h"
#include "db/DataMdb.h"
#include "db/DbFixture.h"
#include "directory/DirectoryFixtures.h"
#include "directory/DirectorySearch.h"
#include "directory/DirectoryTaskCreator.h"
#include "directory/DirectoryTaskForm.h"
#include "directory/DirectoryTaskTable.h"
#include "directory/RegionTables.h"
#include "support/FakePrompts.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using Texts = std::vector<std::string>;

// Counts the comma-separated entries of a city list: an empty text gives 0, otherwise the number
// of commas plus one. For example "a:a,b:b" gives 2, and a text with no comma gives 1.
std::size_t entries(const char* list)
{
    const std::string_view text = list;
    return text.empty() ? 0
                        : static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1;
}

TEST(RegionTables, RowsOrderAndEntryCounts)
{
    // Expected province names and city counts, row by row, in the order the hc360 table must keep.
    const std::pair<const char*, std::size_t> hc360[] = {
        {"安徽省", 19},  {"北京", 19},         {"福建省", 12},        {"甘肃省", 16},
        {"广东省", 24},  {"广西省", 16},       {"贵州省", 10},        {"海南省", 18},
        {"河北省", 18},  {"河南省", 19},       {"黑龙江省", 19},      {"湖北省", 31},
        {"湖南省", 23},  {"吉林省", 21},       {"江苏省", 27},        {"江西省", 1},
        {"辽宁省", 21},  {"内蒙古自治区", 23}, {"宁夏回族自治区", 6}, {"青海省", 16},
        {"山东省", 25},  {"山西省", 13},       {"陕西省", 11},        {"上海", 20},
        {"四川省", 26},  {"天津", 18},         {"西藏自治区", 7},     {"新疆维吾尔自治区", 21},
        {"云南省", 23},  {"浙江省", 28},       {"重庆", 42},          {"中国香港", 1},
        {"中国澳门", 1}, {"中国台湾", 1}};
    ASSERT_EQ(hc360Regions().size(), std::size(hc360));
    for (std::size_t i = 0; i < std::size(hc360); ++i) {
        const std::string key = hc360Regions()[i].key;
        // Only the part of the key after the first ':' is compared. A key without ':' makes find
        // return npos, npos + 1 wraps to 0, and the whole key is compared.
        EXPECT_EQ(key.substr(key.find(':') + 1), hc360[i].first);
        EXPECT_EQ(entries(hc360Regions()[i].cities), hc360[i].second) << hc360[i].first;
    }
    EXPECT_EQ(
        std::string(hc360Regions()[1].cities),
        "昌平区:昌平区,朝阳区:朝阳区,崇文区:崇文区,大兴区:大兴区,东城区:东城区,房山区:房山区,"
        "丰台区:丰台区,海淀区:海淀区,怀柔区:怀柔区,门头沟:门头沟区,密云县:密云县,平谷区:平谷区,"
        "石景山:石景山区,顺义区:顺义区,通州区:通州区,西城区:西城区,宣武区:宣武区,延庆县:延庆县,"
        "燕山区:燕山区");
    EXPECT_TRUE(std::string(hc360Regions()[0].cities).starts_with("安庆市:安庆市,蚌埠市:蚌埠市"));
    // Rows 15, 31, 32 and 33 (江西省 and the last three regions) use their own key as the city list,
    // which entries() counts as 1, matching the table above.
    for (std::size_t i : {15u, 31u, 32u, 33u})
        EXPECT_EQ(std::string(hc360Regions()[i].cities), hc360Regions()[i].key);

    const std::pair<const char*, std::size_t> alibaba[] = {
        {"北京", 0},  {"上海", 0},  {"天津", 0},    {"重庆", 0},  {"浙江", 11}, {"广东", 21},
        {"福建", 9},  {"江苏", 13}, {"安徽", 17},   {"广西", 14}, {"贵州", 9},  {"海南", 18},
        {"河北", 11}, {"河南", 17}, {"黑龙江", 13}, {"湖北", 17}, {"湖南", 14}, {"吉林", 9},
        {"江西", 11}, {"辽宁", 14}, {"内蒙古", 12}, {"宁夏", 4},  {"青海", 8},  {"山东", 17},
        {"山西", 11}, {"陕西", 10}, {"云南", 16},   {"四川", 22}, {"甘肃", 15}, {"新疆", 18},
        {"西藏", 7},  {"香港", 3},  {"澳门", 2},    {"台湾", 0}};
    // The alibaba table starts with five area groupings before the 34 provinces, so the province
    // at position i of the expected list sits at row 5 + i. A count of 0 means the row's city list
    // is empty.
    ASSERT_EQ(alibabaRegions().size(), 5 + std::size(alibaba));
    const Texts regions{"江浙沪", "华东地区", "华南地区", "华中地区", "华北地区"};
    for (std::size_t i = 0; i < regions.size(); ++i)
        EXPECT_EQ(alibabaRegions()[i].key, regions[i]);
    for (std::size_t i = 0; i < std::size(alibaba); ++i) {
        EXPECT_EQ(alibabaRegions()[5 + i].key, std::string(alibaba[i].first));
        EXPECT_EQ(entries(alibabaRegions()[5 + i].cities), alibaba[i].second) << alibaba[i].first;
    }
}

TEST(DirectoryTaskForm, FillersAndCityLists)
{
    DirectoryTaskForm form;
    using C = DirectoryTaskForm;
    EXPECT_EQ(form.site(), DirectorySite::Alibaba);
    EXPECT_EQ(form.combo(C::BusinessMode).items,
              (Texts{"所有经营模式", "生产加工", "经销批发", "招商代理", "商业服务"}));
    EXPECT_EQ(form.combo(C::Member).text, "所有会员");
    EXPECT_EQ(form.combo(C::Time).text, "所有注册年份");
    EXPECT_EQ(form.combo(C::City).text, "地级市");
    EXPECT_TRUE(form.combo(C::City).items.empty());
    // 40 items: the "省份" placeholder, the 5 groupings and the 34 provinces, so combo index i shows
    // alibabaRegions()[i - 1].
    ASSERT_EQ(form.combo(C::Province).items.size(), 40u);
    EXPECT_EQ(form.combo(C::Province).items[0], "省份");
    // The combo shows its placeholder text while no item is selected, which index -1 records.
    EXPECT_EQ(form.combo(C::Province).index, -1);

    // Selects a province by combo index and returns the city items that the selection refilled.
    auto cities = [&form](int province) {
        form.selectItem(C::Province, province);
        return form.combo(C::City).items;
    };
    for (int region = 1; region <= 4; ++region) // 江浙沪 … 华中地区: no cities
        EXPECT_TRUE(cities(region).empty()) << region;
    // Index 5 is the fifth grouping. Unlike indexes 1 to 4, its list gets the "地级市" placeholder
    // followed by its members.
    EXPECT_EQ(cities(5), (Texts{"地级市", "北京", "天津", "河北", "山西", "内蒙古"}));
    // A province with an empty city list still gets the placeholder as its only item.
    EXPECT_EQ(cities(6), Texts{"地级市"});  // 北京
    EXPECT_EQ(cities(39), Texts{"地级市"}); // 台湾
    EXPECT_EQ(cities(10), (Texts{"地级市", "杭州", "宁波", "温州", "绍兴", "台州", "嘉兴", "金华",
                                 "丽水", "湖州", "衢州", "舟山"}));
    const Texts sichuan = cities(33);
    // Index 33 is 四川, and the combo keeps a duplicate city of its list rather than merging it.
    EXPECT_EQ(std::count(sichuan.begin(), sichuan.end(), "德阳"), 2);

    // "省份" again keeps the city items, and the query then ignores the city.
    cities(10);
    form.selectItem(C::City, 1);
    form.selectItem(C::Province, 0);
    // Still 12 items: the placeholder plus the 11 cities of the last refill (index 10).
    EXPECT_EQ(form.combo(C::City).items.size(), 12u);
    EXPECT_EQ(form.combo(C::City).text, "杭州");
    form.keyword = "k";
    // The query input carries the city text that is still shown, beside the province placeholder.
    EXPECT_EQ(form.queryInput(2012).cityText, "杭州");
    EXPECT_EQ(form.queryInput(2012).provinceText, "省份");

    // Switching the site empties every combo and refills it; choices are lost.
    form.selectItem(C::Member, 2);
    form.setSite(DirectorySite::Hc360);
    EXPECT_EQ(form.combo(C::Member).index, -1);
    // The Hc360 member combo has two items and, like the others after the switch, nothing
    // selected.
    EXPECT_EQ(form.combo(C::Member).items, (Texts{"所有会员", "买卖通会员"}));
    EXPECT_EQ(form.combo(C::Time).items,
              (Texts{"所有发布时间", "1天内的信息", "3天内的信息", "7天内的信息", "5天内的信息",
                     "20天内的信息", "30天内的信息"}));
    EXPECT_EQ(form.combo(C::Time).text, "所有发布时间");
    // 35 items: the placeholder plus the 34 hc360 rows, so combo index i shows hc360Regions()[i -
    // 1].
    ASSERT_EQ(form.combo(C::Province).items.size(), 35u);
    EXPECT_EQ(form.combo(C::Province).items[1], "安徽省");
    // Index 16 is row 15, 江西省, whose list is its own key, so the only city is the province itself.
    EXPECT_EQ(cities(16), (Texts{"地级市", "江西省"}));
    // City items show the part after ':', so the entry "门头沟:门头沟区" in the 北京 list appears as
    // "门头沟区".
    EXPECT_EQ(cities(2)[10], "门头沟区");
    EXPECT_EQ(cities(1)[1], "安庆市");
    // Choosing a province resets the city combo to its placeholder text.
    EXPECT_EQ(form.combo(C::City).text, "地级市");
}

class DirectoryTaskStoreTest : public testing::Test {
protected:
    DirectoryTaskStoreTest()
    {
        // The database starts with an unrelated table only.
        test::createDatabase(dir.file("data.mdb"), {"CREATE TABLE 别的 (x)"});
        server.get("/search/company_search.htm",
                   [](const httplib::Request& req, httplib::Response& res) {
                       // The keyword arrives as the GBK bytes of what was typed.
                       const bool none = req.get_param_value("keywords") == utf8ToGb18030("无");
                       res.set_content(test::directoryPage(none ? "empty-results.html"
                                                                : "alibaba-results.html"),
                                       "text/html");
                   });
        server.page("/cgi-bin/iframe_ls.cgi", test::directoryPage("hc360-results.html"));
        server.start();
        // The first two hosts point at the local server. The third is a name under the reserved
        // .invalid domain, which never resolves.
        hosts = DirectoryHosts(server.host(), server.host(), "alibaba.invalid");
    }

    DirectoryTaskForm form(const std::string& name, const std::string& keyword)
    {
        DirectoryTaskForm f;
        f.name = name;
        f.keyword = keyword;
        return f;
    }

    std::optional<DirectoryTask> create(const DirectoryTaskForm& f)
    {
        DirectoryTaskCreator creator(ProgramDir(dir.path()), fakes.messages, hosts);
        return creator.create(f, 2012);
    }

    test::TempDir dir;
    test::LocalHttpServer server;
    test::FakePrompts fakes;
    DirectoryHosts hosts;
};

TEST_F(DirectoryTaskStoreTest, CreateReadsTheCountAndStoresTheTask)
{
    // A name with surrounding blanks and an apostrophe: the blanks are trimmed and the apostrophe
    // is kept.
    auto task = create(form("  机械 O'Neil  ", "机械"));
    ASSERT_TRUE(task);
    EXPECT_EQ(task->name, "机械 O'Neil");
    // The count is read from the saved results page that the server returns.
    EXPECT_EQ(task->collect, "1234");
    EXPECT_EQ(task->done, "0");
    EXPECT_EQ(task->progress, "0");
    EXPECT_EQ(task->status, "停止");
    EXPECT_TRUE(task->remark.starts_with("创建于：20"));
    // The keyword appears in the URL as typed, and every combo left unselected gives an empty
    // parameter.
    EXPECT_EQ(task->url, "http://" + server.host() +
                             "/search/company_search.htm?show_province=&city=&biztype="
                             "&established_year=&keywords=机械&filt=y&categoryId=0&cat_field="
                             "&tradeType=&pageSize=30&seType=&townId=0&isCreditFlag=false"
                             "&onlineStatus=all&memberlevel=&pmType=&province=&sort_type=");
    // A successful creation shows no message.
    EXPECT_TRUE(fakes.messages.texts().empty());

    auto hc = form("慧聪", "阀门");
    hc.setSite(DirectorySite::Hc360);
    auto hcTask = create(hc);
    ASSERT_TRUE(hcTask);
    EXPECT_EQ(hcTask->collect, "56");

    Database db = openDataMdb(ProgramDir(dir.path()));
    auto stored = loadDirectoryTasks(db);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 2u);
    // Reading the task back from the database gives a task equal to the one returned, field by
    // field.
    EXPECT_EQ((*stored)[0], *task);
    EXPECT_EQ((*stored)[1].collect, "56");

    // The same name, typed with blanks around it, is refused.
    EXPECT_FALSE(create(form("机械 O'Neil ", "x")));
    EXPECT_EQ(fakes.messages.texts(),
              Texts{"任务名称【机械 O'Neil】已经存在，请修改任务名称信息！"});
}

TEST_F(DirectoryTaskStoreTest, NoConnectionIsNotNoData)
{
    // Nothing listens on port 1: the service cannot be reached.
    hosts = DirectoryHosts("127.0.0.1:1", "127.0.0.1:1", "alibaba.invalid");
    EXPECT_FALSE(create(form("t", "k")));
    // Through a proxy that cannot be reached, that proxy is named.
    hosts = DirectoryHosts("dir.example.invalid", "hc.example.invalid", "dir.example.invalid");
    // A proxy in sys.ini makes the failure message name the proxy and the target host instead.
    dir.write("sys.ini", "[搜索引擎]\r\n代理=http://127.0.0.1:1\r\n");
    EXPECT_FALSE(create(form("t", "k")));
    EXPECT_EQ(fakes.messages.texts(),
              (Texts{"无法连接到 127.0.0.1，请检查网络连接！",
                     "无法通过代理服务器 http://127.0.0.1:1 连接到 dir.example.invalid，"
                     "请检查代理设置和网络连接！"}));
    Database db = openDataMdb(ProgramDir(dir.path()));
    // Neither failed attempt stores a task.
    EXPECT_TRUE(loadDirectoryTasks(db)->empty());
}

TEST_F(DirectoryTaskStoreTest, Refusals)
{
    EXPECT_FALSE(create(form("   ", "k")));
    EXPECT_FALSE(create(form("t", "")));
    EXPECT_FALSE(create(form("t", "无"))); // the directory reports nothing
    // One message per refusal, in call order. The third comes from the empty results page returned
    // for "无".
    EXPECT_EQ(fakes.messages.texts(),
              (Texts{"请输入任务名称！！", "请输入关键字！！", "没有符合要求的数据！"}));
    // A keyword of blanks only is used as typed.
    EXPECT_TRUE(create(form("blank", "  ")));

    // With the database file gone, creation fails with the database warning, shown once.
    std::filesystem::remove(dir.file("data.mdb"));
    fakes.messages.shown.clear();
    EXPECT_FALSE(create(form("t", "k")));
    ASSERT_EQ(fakes.messages.shown.size(), 1u);
    EXPECT_EQ(fakes.messages.shown[0].text, kDatabaseFailureText);
    EXPECT_EQ(fakes.messages.shown[0].title, "警告");
}

TEST_F(DirectoryTaskStoreTest, LoadAddAndDelete)
{
    for (const char* name : {"一", "二", "三"})
        ASSERT_TRUE(create(form(name, "k")));
    // A separate search object loads the three stored tasks from the database on first use.
    DirectorySearch search(ProgramDir(dir.path()), hosts);
    ASSERT_TRUE(search.loadTasksIfEmpty(fakes.messages));
    ASSERT_EQ(search.tasks().size(), 3u);
    EXPECT_EQ(search.tasks().cell(2, DirectoryTask::Status), "停止");

    // No selected row is refused with its own message.
    EXPECT_FALSE(search.deleteTask(std::nullopt, fakes.messages));
    // A task with the searching status on any row blocks deleting another row.
    search.tasks().setCell(0, DirectoryTask::Status, kStatusSearching);
    EXPECT_FALSE(search.deleteTask(1, fakes.messages));
    search.tasks().setCell(0, DirectoryTask::Status, kStatusStopped);
    // The first confirmation is answered No, so nothing is deleted. The next one takes the default
    // answer, which lets the deletion go ahead.
    fakes.messages.answerNext(MessageAnswer::No);
    EXPECT_FALSE(search.deleteTask(1, fakes.messages));
    EXPECT_TRUE(search.deleteTask(1, fakes.messages));
    EXPECT_EQ(fakes.messages.texts(),
              (Texts{"请选择要删除的任务！", "全部任务必须停止才能删除！！！",
                     "确定要删除任务【二】搜索信息？", "确定要删除任务【二】搜索信息？"}));
    // The confirmation is shown with the warning icon and title.
    EXPECT_EQ(fakes.messages.shown[2].icon, MessageIcon::Warning);
    EXPECT_EQ(fakes.messages.shown[2].title, "警告");
    // The third task moves up to row 2; the stored table loses the second.
    EXPECT_EQ(search.tasks().cell(1, DirectoryTask::Name), "三");
    Database db = openDataMdb(ProgramDir(dir.path()));
    EXPECT_EQ(loadDirectoryTasks(db)->size(), 2u);

    // A loaded list is not loaded again; ten tasks refuse an eleventh.
    EXPECT_TRUE(search.loadTasksIfEmpty(fakes.messages));
    EXPECT_EQ(search.tasks().size(), 2u);
    // Eight blank tasks added in memory bring the list to ten, the most allowed.
    for (int i = 0; i < 8; ++i)
        search.addTask(DirectoryTask{});
    fakes.messages.shown.clear();
    EXPECT_FALSE(search.mayAddTask(fakes.messages));
    EXPECT_EQ(fakes.messages.texts(), Texts{"最多只能建10个任务"});
}

} // namespace
} // namespace qorvane
