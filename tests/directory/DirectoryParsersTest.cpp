#include "directory/DirectoryParsers.h"

#include <gtest/gtest.h>

#include "base/Encoding.h"
#include "crawl/UrlQueue.h"
#include "directory/DirectoryFixtures.h"

namespace qorvane {
namespace {

using test::directoryPage;

const DirectoryHosts kHosts; // the public hosts: Alibaba domain "alibaba.com"

std::vector<std::string> drain(UrlQueue& queue)
{
    std::vector<std::string> urls;
    while (auto url = queue.takeFirst())
        urls.push_back(*url);
    return urls;
}

TEST(DirectoryParsers, ResultCounts)
{
    EXPECT_EQ(readResultCount(DirectorySite::Alibaba, directoryPage("alibaba-results.html")), 1234);
    EXPECT_EQ(readResultCount(DirectorySite::Hc360, directoryPage("hc360-results.html")), 56);
    for (DirectorySite site : {DirectorySite::Alibaba, DirectorySite::Hc360}) {
        EXPECT_EQ(readResultCount(site, ""), 0);
        EXPECT_EQ(readResultCount(site, directoryPage("empty-results.html")), 0);
    }
    // Digit group separators are read through; a text without digits counts 0.
    EXPECT_EQ(readResultCount(DirectorySite::Alibaba, utf8ToGb18030("共找到<em>12,345</em>条符合")),
              12345);
    EXPECT_EQ(readResultCount(DirectorySite::Hc360, utf8ToGb18030("共找到 <b>无</b> 条")), 0);
    // The offsets count bytes: four after the marker, five before "条符合".
    EXPECT_EQ(readResultCount(DirectorySite::Alibaba, utf8ToGb18030("共找到<b> 77 </b>条符合")),
              77);
}

TEST(DirectoryParsers, AlibabaCompanyLinksOfTheResultSection)
{
    UrlQueue queue;
    const std::string page =
        directoryPage("alibaba-results.html", {{"{HOST}", "china.alibaba.com"}});
    EXPECT_EQ(extractCompanyLinks(DirectorySite::Alibaba, page, kHosts, queue), 3u);
    // The three link forms, each once, in page order; links before the section marker, after
    // its end, of other paths or other domains are left out.
    EXPECT_EQ(drain(queue), (std::vector<std::string>{
                                "http://china.alibaba.com/athena/contact/shop1.html",
                                "http://china.alibaba.com/company/detail/ID-shop2.html",
                                "http://china.alibaba.com/company/detail/contact/shop3.html"}));
}

TEST(DirectoryParsers, Hc360LinksBecomeTheHostsBusinessCard)
{
    UrlQueue queue;
    const std::string page = directoryPage(
        "hc360-results.html", {{"{H1}", "abc.b2b.hc360.com"}, {"{H2}", "XYZ.b2b.hc360.com:8080"}});
    EXPECT_EQ(extractCompanyLinks(DirectorySite::Hc360, page, kHosts, queue), 2u);
    EXPECT_EQ(drain(queue), (std::vector<std::string>{
                                "http://abc.b2b.hc360.com/pubinfo/businesscard.html",
                                "http://xyz.b2b.hc360.com:8080/pubinfo/businesscard.html"}));

    // A link is queued again once the earlier entry has been taken.
    EXPECT_EQ(extractCompanyLinks(DirectorySite::Hc360, page, kHosts, queue), 2u);
    queue.takeFirst();
    EXPECT_EQ(extractCompanyLinks(DirectorySite::Hc360, page, kHosts, queue), 1u);
    EXPECT_EQ(queue.size(), 2u);
}

TEST(DirectoryParsers, SectionEndMissingGivesNoLinks)
{
    UrlQueue queue;
    std::string page = directoryPage("alibaba-results.html", {{"{HOST}", "china.alibaba.com"}});
    page = page.substr(0, page.find(utf8ToGb18030("每页显示数量")));
    EXPECT_EQ(extractCompanyLinks(DirectorySite::Alibaba, page, kHosts, queue), 0u);
    // Without the start marker the section starts at the top of the page.
    page = directoryPage("hc360-results.html", {{"{H1}", "a.hc360.com"}, {"{H2}", "b.hc360.com"}});
    const std::string start = utf8ToGb18030("中国台湾");
    page.erase(page.find(start), start.size());
    EXPECT_EQ(extractCompanyLinks(DirectorySite::Hc360, page, kHosts, queue), 2u);
}

TEST(DirectoryParsers, PageKindByUrl)
{
    EXPECT_EQ(companyPageKind("http://a.cn.alibaba.com/athena/contact/a.html", kHosts),
              CompanyPageKind::AlibabaAthena);
    EXPECT_EQ(companyPageKind("http://a.cn.alibaba.com/company/detail/ID-a.html", kHosts),
              CompanyPageKind::AlibabaDetail);
    EXPECT_EQ(companyPageKind("http://a.cn.alibaba.com/company/detail/contact/a.html", kHosts),
              CompanyPageKind::AlibabaContact);
    EXPECT_EQ(companyPageKind("http://a.b2b.hc360.com/pubinfo/businesscard.html", kHosts),
              CompanyPageKind::Hc360Card);
}

TEST(DirectoryParsers, OneRecordPerLayout)
{
    struct Case {
        const char* fixture;
        CompanyPageKind kind;
        CompanyRecord record;
    };
    const Case cases[] = {
        {"hc360-card.html",
         CompanyPageKind::Hc360Card,
         {"上海某某机械有限公司", "张伟", "", "销售经理", "13812345678", "021-12345678",
          "021-87654321", "上海市闵行区莘庄工业区1号", "201100"}},
        {"hc360-card-nomobile.html",
         CompanyPageKind::Hc360Card,
         {"北京某某贸易公司", "刘洋", "", "经理", "", "010-66668888", "010-66669999",
          "北京市朝阳区建国路2号", "100022"}},
        // The third value block is the mobile number, the fifth the fax.
        {"alibaba-contact.html",
         CompanyPageKind::AlibabaContact,
         {"上海某某贸易有限公司", "李娜", "女士", "采购部 经理", "13588889999", "86 021 58880000",
          "86 021 58881111", "上海市浦东新区张江路88号", "201203"}},
        // 联系人 runs up to the parenthesis; 手机 and 邮编 stay empty.
        {"alibaba-detail.html",
         CompanyPageKind::AlibabaDetail,
         {"深圳某某电子有限公司", "王强&nbsp;先生", "先生", "总经理", "", "0755-26668888",
          "0755-26669999", "深圳市南山区科技园1栋", ""}},
        {"alibaba-athena.html",
         CompanyPageKind::AlibabaAthena,
         {"杭州某某纺织有限公司", "赵敏", "女士", "财务主管", "13900001111", "0571-88886666",
          "0571-88887777", "浙江省杭州市萧山区金城路9号", "311200"}},
    };
    for (const Case& c : cases) {
        const std::string page = directoryPage(c.fixture);
        EXPECT_EQ(parseCompanyPage(c.kind, page), c.record) << c.fixture;
        // The same page arriving in UTF-8 gives the same record.
        EXPECT_EQ(parseCompanyPage(c.kind, directoryPageBytes(gb18030ToUtf8(page))), c.record)
            << c.fixture;
    }
}

TEST(DirectoryParsers, AnEmptyContactLeavesTheFieldsAfterIt)
{
    // The detail layout cuts its later fields from where the contact's text stands: with no
    // contact before the parenthesis, they are still found.
    std::string page = directoryPage("alibaba-detail.html");
    const std::string contact = utf8ToGb18030("王强&nbsp;先生（");
    const std::size_t at = page.find(contact);
    ASSERT_NE(at, std::string::npos);
    page.replace(at, contact.size(), utf8ToGb18030("（"));
    const CompanyRecord record = parseCompanyPage(CompanyPageKind::AlibabaDetail, page);
    EXPECT_EQ(record.company, "深圳某某电子有限公司");
    EXPECT_EQ(record.contact, "");
    EXPECT_EQ(record.title, "总经理");
    EXPECT_EQ(record.phone, "0755-26668888");
    EXPECT_EQ(record.fax, "0755-26669999");
    EXPECT_EQ(record.address, "深圳市南山区科技园1栋");
}

TEST(DirectoryParsers, TruncatedPagesNeverReadOutside)
{
    // Every prefix of every company page: missing markers give empty fields, nothing more.
    for (const char* fixture : {"hc360-card.html", "alibaba-contact.html", "alibaba-detail.html",
                                "alibaba-athena.html"}) {
        const std::string page = directoryPage(fixture);
        for (CompanyPageKind kind :
             {CompanyPageKind::Hc360Card, CompanyPageKind::AlibabaContact,
              CompanyPageKind::AlibabaDetail, CompanyPageKind::AlibabaAthena}) {
            for (std::size_t n = 0; n <= page.size(); ++n) {
                const std::string prefix = page.substr(0, n); // its own buffer, for ASan
                const CompanyRecord record = parseCompanyPage(kind, prefix);
                for (const std::string* field : record.fields())
                    ASSERT_LE(field->size(), 3 * n) << fixture; // a cut of the prefix, in UTF-8
            }
        }
    }
    EXPECT_EQ(parseCompanyPage(CompanyPageKind::AlibabaContact, ""), CompanyRecord{});
    EXPECT_EQ(parseCompanyPage(CompanyPageKind::Hc360Card, "<title>x"), CompanyRecord{});
}

} // namespace
} // namespace qorvane
