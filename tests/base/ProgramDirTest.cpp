/*
 * Tests how the program picks its data folder and fills it. chooseProgramDir takes an optional
 * --dir value plus the current directory, $XDG_DATA_HOME and home. It returns a ProgramDir holding
 * the path, a Source for the rule that chose it, and a reason. takeProgramDirOption strips a
 * leading --dir from the arguments, and findTemplatesDir finds the shipped data files relative to
 * the executable. fillFromTemplates copies any of those files missing from the chosen folder and
 * returns one message per problem.
 */
#include "base/ProgramDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace qorvane {
namespace {

using Source = ProgramDir::Source;
using test::TempDir;

TEST(ProgramDir, ChoiceFollowsOptionThenSysIniThenTheUserFolder)
{
    // One folder holds sys.ini, even an empty one; the other is bare.
    TempDir portable;
    portable.write("sys.ini", "");
    TempDir bare;
    struct Case {
        const char* what;
        std::optional<std::filesystem::path> option;
        std::filesystem::path current;
        std::string xdg;
        std::string home;
        std::filesystem::path expected;
        Source source;
    };
    // The cases follow precedence: --dir, then sys.ini in the current directory, then an absolute
    // $XDG_DATA_HOME, then home, then the current directory. A relative --dir is joined to the
    // current directory and normalised, so a/../b under bare gives bare/b.
    const Case cases[] = {
        {"--dir wins over sys.ini", "/srv/q", portable.path(), "/x", "/h", "/srv/q",
         Source::Option},
        {"a relative --dir is the current directory's", "a/../b", bare.path(), "/x", "/h",
         bare.path() / "b", Source::Option},
        {"sys.ini makes the current directory the folder",
         {},
         portable.path(),
         "/x",
         "/h",
         portable.path(),
         Source::CurrentDirectory},
        {"else $XDG_DATA_HOME/qorvane",
         {},
         bare.path(),
         "/x/data",
         "/h",
         "/x/data/qorvane",
         Source::UserData},
        {"an unset $XDG_DATA_HOME gives ~/.local/share",
         {},
         bare.path(),
         "",
         "/h",
         "/h/.local/share/qorvane",
         Source::UserData},
        {"a relative $XDG_DATA_HOME counts as unset",
         {},
         bare.path(),
         "rel",
         "/h",
         "/h/.local/share/qorvane",
         Source::UserData},
        {"no home at all: the current directory",
         {},
         bare.path(),
         "",
         "",
         bare.path(),
         Source::NoHome},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The environment is passed in as plain values, so no real variables are read or set.
        const ProgramDir dir = chooseProgramDir(c.option, {c.current, c.xdg, c.home});
        EXPECT_EQ(dir.path(), c.expected);
        EXPECT_EQ(dir.source(), c.source);
        // Every choice carries a non-empty reason.
        EXPECT_FALSE(dir.reason().empty());
    }
}

TEST(ProgramDir, DirOptionIsTakenOnlyFromTheFront)
{
    auto take = [](std::vector<std::string> args) { return takeProgramDirOption(std::move(args)); };
    // A --dir and its value given as two arguments at the front are both removed, leaving the
    // command and its argument.
    auto spaced = take({"--dir", "d", "lookup", "1"});
    EXPECT_EQ(spaced.dir, std::filesystem::path("d"));
    EXPECT_EQ(spaced.rest, (std::vector<std::string>{"lookup", "1"}));
    EXPECT_EQ(take({"--dir=d"}).dir, std::filesystem::path("d"));
    EXPECT_TRUE(take({"--dir=d"}).rest.empty());
    // After the command it is the command's argument.
    auto later = take({"extract", "--dir", "d"});
    EXPECT_FALSE(later.dir);
    EXPECT_EQ(later.rest.size(), 3u);
    // A --dir with no value, with an empty value, or in the empty = form each gives an error and
    // no dir.
    for (const auto& args : {std::vector<std::string>{"--dir"}, {"--dir", ""}, {"--dir="}}) {
        EXPECT_FALSE(take(args).error.empty()) << args.size();
        EXPECT_FALSE(take(args).dir);
    }
}

TEST(ProgramDir, TemplatesAreFoundInTheBuildTreeOrBesideTheInstallation)
{
    TempDir tree;
    const auto bin = tree.file("usr/bin");
    std::filesystem::create_directories(bin);
    // With only usr/bin present there are no templates, and the result is an empty path.
    EXPECT_EQ(findTemplatesDir(bin / "qorvane"), std::filesystem::path());

    std::filesystem::create_directories(tree.file("usr/share/qorvane"));
    tree.write("usr/share/qorvane/data.mdb", "x");
    // share/qorvane holding data.mdb beside bin's parent is found from the executable path
    // bin/qorvane.
    EXPECT_EQ(findTemplatesDir(bin / "qorvane"), tree.file("usr/share/qorvane"));

    // A build tree's own templates come first.
    std::filesystem::create_directories(bin / "share/qorvane");
    tree.write("usr/bin/share/qorvane/data.mdb", "x");
    // A share/qorvane inside bin itself wins over the installed one.
    EXPECT_EQ(findTemplatesDir(bin / "qorvane"), bin / "share/qorvane");
}

class FillFromTemplates : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each template holds shipped followed by its name, so copies can be told apart from the
        // user's own files.
        for (const char* name : kDataFileNames)
            templates.write(name, std::string("shipped ") + name);
    }

    TempDir templates;
    TempDir home;
};

TEST_F(FillFromTemplates, CreatesTheFolderAndCopiesWhatIsMissingOnly)
{
    const ProgramDir dir(home.file(".local/share/qorvane"), Source::UserData);
    std::filesystem::create_directories(dir.path());
    home.write(".local/share/qorvane/data.mdb", "the user's tasks");

    // An empty list of problems means every step worked.
    EXPECT_TRUE(fillFromTemplates(dir, templates.path()).empty());
    EXPECT_EQ(home.read(".local/share/qorvane/sys.ini"), "shipped sys.ini");
    EXPECT_EQ(home.read(".local/share/qorvane/add.dat"), "shipped add.dat");
    // The user's existing data.mdb is not overwritten.
    EXPECT_EQ(home.read(".local/share/qorvane/data.mdb"), "the user's tasks");
    // Nothing beside them: no temporary file is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);

    const ProgramDir fresh(home.file("new/deeper"), Source::Option);
    // Missing intermediate folders are created for a fresh path.
    EXPECT_TRUE(fillFromTemplates(fresh, templates.path()).empty());
    EXPECT_EQ(home.read("new/deeper/data.mdb"), "shipped data.mdb");
}

TEST_F(FillFromTemplates, SaysWhatCouldNotBeDone)
{
    // A file where the folder should be.
    home.write("taken", "");
    auto problems =
        fillFromTemplates(ProgramDir(home.file("taken"), Source::UserData), templates.path());
    ASSERT_EQ(problems.size(), 1u);
    // The message names the path that could not become a folder.
    EXPECT_NE(problems[0].find(home.file("taken").string()), std::string::npos) << problems[0];

    // No templates: the folder is made, and the missing files named.
    problems = fillFromTemplates(ProgramDir(home.file("a"), Source::UserData), {});
    // With no templates folder, one message covers all the missing files, yet the folder itself is
    // still created.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(home.file("a")));

    // A template missing among the others.
    std::filesystem::remove(templates.file("add.dat"));
    problems = fillFromTemplates(ProgramDir(home.file("b"), Source::UserData), templates.path());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("add.dat"), std::string::npos) << problems[0];
    // The other templates are still copied even though one is missing.
    EXPECT_EQ(home.read("b/sys.ini"), "shipped sys.ini");

    // A folder that cannot be written (root writes anywhere, so only where that holds).
    std::filesystem::create_directory(home.file("locked"));
    ::chmod(home.file("locked").c_str(), 0500);
    // access checks real write permission, so the case is skipped under root, which ignores the
    // 0500 mode.
    if (::access(home.file("locked").c_str(), W_OK) != 0) {
        problems =
            fillFromTemplates(ProgramDir(home.file("locked"), Source::UserData), templates.path());
        // There is one problem for each of the three files that cannot be written.
        EXPECT_EQ(problems.size(), 3u);
    }
    ::chmod(home.file("locked").c_str(), 0700);
}

} // namespace
} // namespace qorvane
