#include <gtest/gtest.h>

#include "support/RunCommand.h"

namespace qorvane {
namespace {

using test::runCommand;

TEST(CommandLine, HelpListsTheCommands)
{
    auto r = runCommand({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("--version"), std::string::npos);
    EXPECT_NE(r.out.find("--help"), std::string::npos);
}

TEST(CommandLine, VersionAndUnknownCommand)
{
    EXPECT_EQ(runCommand({"--version"}).out, std::string("qorvane ") + QORVANE_VERSION + "\n");
    auto r = runCommand({"frobnicate"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("frobnicate"), std::string::npos);
}

} // namespace
} // namespace qorvane
