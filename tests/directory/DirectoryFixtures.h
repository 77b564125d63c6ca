#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/TextFile.h"
#include "directory/DirectoryTiming.h"
#include "support/WaitUntil.h"

namespace qorvane::test {

/// A GB18030 fixture page of tests/data/directory, with its placeholders ("{HOST}", "{H1}"…)
/// replaced; the placeholders are ASCII and stand only in links.
inline std::string directoryPage(const std::string& name,
                                 const std::vector<std::pair<std::string, std::string>>& with = {})
{
    auto bytes = readFileBytes(std::string(QORVANE_TEST_DATA) + "/directory/" + name);
    EXPECT_TRUE(bytes) << name;
    std::string page = bytes.value_or("");
    for (const auto& [from, to] : with) {
        for (std::size_t at = page.find(from); at != std::string::npos;
             at = page.find(from, at + to.size()))
            page.replace(at, from.size(), to);
    }
    return page;
}

/// Every wait of a run shortened, so that a crawl takes a moment.
inline DirectoryTiming quickTiming()
{
    using namespace std::chrono_literals;
    DirectoryTiming t; // fetch bounds as shipped: a loaded machine may be slow to answer
    t.parserSpacing = 1ms;
    t.stopGrace = 1ms;
    t.firstQueueWait = 5ms;
    t.laterQueueWait = 10ms;
    return t;
}

} // namespace qorvane::test
