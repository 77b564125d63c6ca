// The page "生成手机号码" picking 1,000 segments (10 million numbers) through its picker, headless:
// the time until the numbers are in the list, the longest time the window did not react (the
// event loop's longest gap), and the peak memory (resident) the generation adds, per number, to
// a list that already holds BEFORE segments' numbers (none by default).
//
//   generation_page_bench [SEGMENTS] [BEFORE]     (defaults 1000 and 0)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sqlite3.h>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "db/Tables.h"
#include "generation/SegmentExpansion.h"
#include "generation/ui/GenerationPage.h"
#include "numbers/AppContext.h"
#include "numbers/NumberListModel.h"
#include "support/FakePrompts.h"
#include "support/TempDir.h"

namespace {

using namespace qorvane;

/// VmHWM or VmRSS of this process, in MB.
double statusMb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::strtod(line.c_str() + std::string(key).size() + 1, nullptr) / 1024.0;
    return 0;
}

/// Starts the peak resident memory (VmHWM) afresh from the present use.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

/// data.mdb with `segments` segments of one city, and add.dat naming it.
void writeProgramFolder(const test::TempDir& dir, int segments)
{
    dir.write("add.dat", "基准省 基准市\r\n");
    sqlite3* db = nullptr;
    sqlite3_open(dir.file("data.mdb").c_str(), &db);
    sqlite3_exec(db, kCreateClassificationTable, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < segments; ++i) {
        const std::string sql = "INSERT INTO 手机分类 VALUES ('" + std::to_string(1390000 + i) +
                                "', '基准省基准市', '移动')";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int segments = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int before = argc > 2 ? std::atoi(argv[2]) : 0;
    QApplication app(argc, argv);

    test::TempDir dir;
    writeProgramFolder(dir, segments);
    test::FakePrompts fakes;
    AppContext context{ProgramDir(dir.path()), {}, fakes.prompts()};
    GenerationPage page(context, nullptr);
    page.resize(736, 608);
    page.show();
    if (before > 0) {
        std::vector<std::string> earlier;
        for (int i = 0; i < before; ++i)
            earlier.push_back(std::to_string(1500000 + i));
        NumberList list;
        expandSegments(earlier, list);
        page.model()->setList(std::move(list));
    }
    QApplication::processEvents();

    // The picker: the city, every listed segment, 插入.
    QTimer::singleShot(0, [] {
        QWidget* picker = QApplication::activeModalWidget();
        auto* tree = picker->findChild<QTreeWidget*>(QStringLiteral("树型框1"));
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        picker->findChild<QListView*>(QStringLiteral("列表框1"))->selectAll();
        picker->findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
    });

    const double listBefore = static_cast<double>(page.model()->list().size());
    const double rssBefore = statusMb("VmRSS:");
    resetPeak();
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    clock.start();
    page.findChild<QPushButton*>(QStringLiteral("按钮32"))->click(); // returns once it runs
    sinceTick.start();
    tick.start(5);
    const qint64 picked = clock.elapsed();
    QEventLoop wait;
    QObject::connect(&page, &GenerationPage::generationFinished, &wait, &QEventLoop::quit);
    if (page.isGenerating())
        wait.exec();
    const qint64 generated = clock.elapsed();
    // Keep watching a while after the end: work left behind would show as a gap.
    QTimer::singleShot(3000, &wait, &QEventLoop::quit);
    wait.exec();

    const double numbers = static_cast<double>(page.model()->list().size()) - listBefore;
    std::printf("generation page, %d segments (%.0f numbers) onto a list of %.0f:\n", segments,
                numbers, listBefore);
    std::printf("  picker closed after %lld ms; numbers in the list after %lld ms\n",
                static_cast<long long>(picked), static_cast<long long>(generated));
    std::printf("  longest time the window did not react: %lld ms (event loop gap)\n",
                static_cast<long long>(longestGap));
    const double peak = statusMb("VmHWM:") - rssBefore;
    std::printf("  peak resident memory growth %.1f MB: %.2f bytes per number generated "
                "(the list's own cost is 8)\n",
                peak, peak * 1048576.0 / numbers);
    std::printf("  peak resident memory of the process %.1f MB: %.2f bytes per number in the "
                "list\n",
                statusMb("VmHWM:"), statusMb("VmHWM:") * 1048576.0 / (numbers + listBefore));
    return numbers == segments * 10000.0 ? 0 : 1;
}
