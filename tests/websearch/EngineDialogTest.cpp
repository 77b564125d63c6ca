/*
 * Drives the engine settings dialog against an engines.ini in a temporary folder: it lists each
 * engine with its state, writes an unticked box back into the file, and tries the selected engine
 * against a loopback fake, showing the addresses it selected.
 */
#include "websearch/ui/EngineDialog.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

#include "base/TextFile.h"
#include "support/FakePrompts.h"
#include "support/GuiTest.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using namespace test;

TEST(EngineDialog, ListsTheEnginesWritesTheCheckBoxesAndTriesOne)
{
    LocalHttpServer fake;
    fake.page("/s",
              "<div class=\"r\"><a href=\"/go?1\">1</a></div>"
              "<div class=\"r\"><a href=\"http://a.test/2\">2</a></div><a href=\"/x\">nav</a>");
    fake.start();
    TempDir dir;
    // Two engines: [假] has no 启用 key and is listed as enabled; [坏] has neither {关键词} in its
    // address nor a 结果 key, so it is listed as faulty.
    const std::string file = "; 我的搜索引擎\r\n[假]\r\n地址=" + fake.url("/s?q={关键词}") +
                             "\r\n结果=//div[@class=\"r\"]/a/@href\r\n"
                             "[坏]\r\n地址=http://b.test/\r\n";
    dir.write("engines.ini", file);
    FakePrompts fakes;
    AppContext context{ProgramDir(dir.path()), {}, fakes.prompts()};
    EngineDialog dialog(context);
    dialog.show();

    auto* list = child<QTableView>(&dialog, "搜索引擎列表");
    QAbstractItemModel* model = list->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("启用"));
    EXPECT_TRUE(model->index(1, 1).data().toString().startsWith(QStringLiteral("有误：")));

    // Unticking writes 启用=0 into the file, and nothing else of it changes.
    ASSERT_TRUE(model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("停用"));
    std::string expected = file;
    // Only a new 启用=0 line appears, under [假]'s header before its 地址= line; the comment line and
    // the CR LF line ends stay as written.
    expected.insert(expected.find("地址="), "启用=0\r\n");
    EXPECT_EQ(readFileBytes(dir.path() / "engines.ini"), expected);

    // 测试 tries the selected engine off the UI thread and shows what it selected.
    list->selectRow(0);
    child<QLineEdit>(&dialog, "测试关键词")->setText(QStringLiteral("装修"));
    click(&dialog, "测试");
    auto* output = child<QPlainTextEdit>(&dialog, "测试结果");
    // The try runs off the UI thread, so the output is polled while events are processed.
    ASSERT_TRUE(waitUntil([&] { return output->toPlainText().contains(QStringLiteral("选出")); }));
    EXPECT_TRUE(output->toPlainText().contains(QString::fromStdString(fake.url("/go?1"))));
    EXPECT_TRUE(output->toPlainText().contains(QStringLiteral("http://a.test/2")));
    // The button is enabled again once the try has finished.
    EXPECT_TRUE(child<QPushButton>(&dialog, "测试")->isEnabled());

    // A broken definition says why instead of being tried.
    list->selectRow(1);
    click(&dialog, "测试");
    EXPECT_TRUE(output->toPlainText().startsWith(QStringLiteral("定义有误")));
}

} // namespace
} // namespace qorvane
