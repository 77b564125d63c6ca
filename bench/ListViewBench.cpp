// The pages' list view over ten million numbers: showing the list, scrolling to its end and
// back, and appending a million rows. What the processing page does after an operation comes
// back.
#include <string>

#include <QApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include "base/ui/RowListView.h"
#include "numbers/NumberListModel.h"

namespace qorvane {
namespace {

NumberList tenMillion()
{
    NumberList list;
    list.reserve(10'000'000);
    std::string text;
    for (std::uint64_t i = 0; i < 10'000'000; ++i) {
        text = std::to_string(13800000000ULL + (i * 7919) % 100'000'000);
        list.add(text);
    }
    return list;
}

struct Page {
    NumberListModel model;
    RowListView view;
    Page()
    {
        view.resize(704, 120);
        view.setModel(&model);
        view.show();
    }
    void settle() { QApplication::processEvents(); }
};

void showList(benchmark::State& state)
{
    const NumberList numbers = tenMillion();
    Page page;
    for (auto _ : state) {
        // The copy is made while timing is paused, so only setList, layout and the two scrolls are
        // measured; setList takes the copy by move, so each iteration needs a fresh one.
        state.PauseTiming();
        NumberList copy = numbers;
        state.ResumeTiming();
        page.model.setList(std::move(copy));
        // settle runs the pending events, so the layout and painting caused by each step fall
        // inside the timed region.
        page.settle();
        page.view.scrollToBottom();
        page.settle();
        page.view.scrollToTop();
        page.settle();
    }
}
BENCHMARK(showList)->Unit(benchmark::kMillisecond)->Iterations(3);

void scrollStep(benchmark::State& state)
{
    Page page;
    page.model.setList(tenMillion());
    page.settle();
    QScrollBar* bar = page.view.verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        // Steps by a 97th of the range and wraps modulo maximum + 1; with a maximum of 970 the
        // value goes 10, 20, …, 970, then 0. A maximum under 97 gives a step of 0, so the bar
        // stays at the top.
        value = (value + bar->maximum() / 97) % (bar->maximum() + 1);
        bar->setValue(value);
        // repaint draws at once instead of queueing, so each iteration includes drawing the
        // visible rows.
        page.view.viewport()->repaint();
    }
}
BENCHMARK(scrollStep)->Unit(benchmark::kMicrosecond);

void appendMillion(benchmark::State& state)
{
    Page page;
    NumberList million = tenMillion().copyRange(0, 1'000'000);
    for (auto _ : state) {
        state.PauseTiming();
        // Resetting to ten million rows while timing is paused makes every append start from the
        // same size.
        page.model.setList(tenMillion());
        page.settle();
        NumberList more = million;
        state.ResumeTiming();
        page.model.addAll(std::move(more));
        page.settle();
    }
}
BENCHMARK(appendMillion)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
} // namespace qorvane

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless the caller chose one, so the bench runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
