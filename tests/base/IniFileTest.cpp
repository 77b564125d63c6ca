/*
 * Tests for reading and rewriting the INI file that holds the number rules. Each test writes bytes
 * into a temporary folder, loads them through IniFile or RulesSettings, and checks the values read
 * or the exact bytes written back. The same files are read through both RulesSettings and IniFile.
 * The cases cover GB18030 and UTF-8 text, CRLF line ends, missing files, sections and keys, ASCII
 * case in names, comment lines, a size bound, and a folder standing where the file should be.
 */
#include "base/IniFile.h"

#include <gtest/gtest.h>

#include "base/Encoding.h"
#include "base/InputLimits.h"
#include "numbers/RulesSettings.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using test::TempDir;

// The sample has CRLF ends, spaces inside values and an empty line between sections. The expected
// RulesSettings keep those inner spaces, so values come back as written.
const std::string kIniUtf8 = "[系统设置]\r\n"
                             "手机号前两位=13;15; 18\r\n"
                             "移动前三位=134;135\r\n"
                             "联通前三位=130 ;131\r\n"
                             "电信前三位=133\r\n"
                             "识别分隔号码=1\r\n"
                             "\r\n"
                             "[其他]\r\n"
                             "键=值\r\n";

TEST(IniFile, ReadsGbkAndUtf8Alike)
{
    TempDir dir;
    const auto utf8 = dir.write("utf8.ini", kIniUtf8);
    const auto gbk = dir.write("gbk.ini", utf8ToGb18030(kIniUtf8));
    // This guards the test's premise: if the conversion left the bytes unchanged, both files would
    // be UTF-8 and the GBK path would go unchecked.
    ASSERT_NE(utf8ToGb18030(kIniUtf8), kIniUtf8);

    for (const auto& path : {utf8, gbk}) {
        const RulesSettings settings = RulesSettings::read(path);
        // The fifth field is true because the sample has 识别分隔号码=1.
        EXPECT_EQ(settings, (RulesSettings{"13;15; 18", "134;135", "130 ;131", "133", true}))
            << path;
        EXPECT_EQ(IniFile::load(path).value("其他", "键"), "值");
    }
}

TEST(IniFile, MissingFileSectionOrKeyIsEmpty)
{
    TempDir dir;
    // A file that does not exist reads as default settings, not as a failure.
    EXPECT_EQ(RulesSettings::read(dir.file("none.ini")), RulesSettings{});
    const auto path = dir.write("partial.ini", "[系统设置]\n移动前三位=134\n");
    // Only the one key present is filled and the rest stay empty; this file's bare LF line ends
    // are read as well.
    EXPECT_EQ(RulesSettings::read(path), (RulesSettings{"", "134", "", ""}));
    // A key of the same name in another section does not match, so lookup goes by section and key
    // together.
    EXPECT_EQ(IniFile::load(path).value("别的", "移动前三位"), "");
}

TEST(IniFile, RewritingKeepsEncodingLineEndsAndOtherKeys)
{
    TempDir dir;
    const std::string gbkText = utf8ToGb18030(kIniUtf8);
    const auto path = dir.write("sys.ini", gbkText);

    // Writing the same five values back leaves the file as it was.
    ASSERT_TRUE(RulesSettings::read(path).write(path));
    // Byte-for-byte equality shows that the GBK encoding, the CRLF ends, the empty line and the
    // [其他] section all survive the write.
    EXPECT_EQ(dir.read("sys.ini"), gbkText);

    RulesSettings changed{"13", "139", "186", "189"};
    ASSERT_TRUE(changed.write(path));
    const std::string bytes = dir.read("sys.ini");
    EXPECT_FALSE(isValidUtf8(bytes)); // still GBK
    // CRLF ends are kept even when values change.
    EXPECT_NE(bytes.find("\r\n"), std::string::npos);
    EXPECT_EQ(RulesSettings::read(path), changed);
    // Keys outside the five rule values are kept through a rewrite.
    EXPECT_EQ(IniFile::load(path).value("其他", "键"), "值");
}

TEST(IniFile, NewFileIsUtf8AndMissingKeysAreAdded)
{
    TempDir dir;
    const auto path = dir.file("sys.ini");
    // Loading a path that does not exist gives an empty IniFile that can still be filled and
    // saved.
    IniFile ini = IniFile::load(path);
    ini.setValue("系统设置", "手机号前两位", "13");
    ini.setValue("网页地址", "短信", "http://127.0.0.1/sms");
    ini.setValue("系统设置", "电信前三位", "133");
    ASSERT_TRUE(ini.save(path));
    // The expected text shows the layout of new entries. Sections appear in the order first set,
    // and a key added later joins its own section even after another section was created. Each
    // line ends in CRLF, an empty line separates sections, and the text is UTF-8.
    EXPECT_EQ(dir.read("sys.ini"),
              "[系统设置]\r\n手机号前两位=13\r\n电信前三位=133\r\n\r\n[网页地址]\r\n"
              "短信=http://127.0.0.1/sms\r\n");
}

TEST(IniFile, NamesIgnoreAsciiCaseAndCommentsAreSkipped)
{
    TempDir dir;
    const auto path =
        dir.write("a.ini", "; note=1\n[Engines]\n;Host=commented\nHOST = a.example \n");
    const IniFile ini = IniFile::load(path);
    // The lower-case names find the upper-case entry, and the value comes back without its
    // surrounding spaces.
    EXPECT_EQ(ini.value("engines", "host"), "a.example");
}

TEST(IniFile, SaveFailureIsReported)
{
    TempDir dir;
    IniFile ini;
    ini.setValue("a", "b", "c");
    // The parent folder does not exist, so the file cannot be created and save returns false.
    EXPECT_FALSE(ini.save(dir.file("no-such-folder/sys.ini")));
}

// A sys.ini past the bound is not read (a hundred megabytes of one once took gigabytes), is never
// written over, and the commands that use its rules say so.
TEST(IniFile, AFileLargerThanTheBoundIsNotRead)
{
    TempDir dir;
    std::string padding;
    // Padding grows until it alone exceeds kMaxIniBytes, so the whole file is surely over the
    // bound.
    while (padding.size() <= inputlimits::kMaxIniBytes)
        padding += "; a comment line to fill the file\r\n";
    const auto path = dir.write("sys.ini", kIniUtf8 + padding);
    // The size is kept so the check below can show that the refused write left the file unchanged.
    const auto before = std::filesystem::file_size(path);

    const IniFile ini = IniFile::load(path);
    EXPECT_TRUE(ini.tooLarge());
    // Nothing is parsed from an oversized file, so even a key near its start reads as empty.
    EXPECT_EQ(ini.value("其他", "键"), "");
    RulesSettings settings{"13", "139", "130", "133"};
    EXPECT_FALSE(settings.write(path));
    EXPECT_EQ(std::filesystem::file_size(path), before);

    // Both commands are run against this folder and must say on stderr that the file is not read;
    // clean prints nothing to stdout.
    auto clean = test::runCommand({"clean"}, "13800138000\n", dir.path());
    EXPECT_EQ(clean.out, "");
    EXPECT_NE(clean.err.find("is not read"), std::string::npos) << clean.err;
    auto pick = test::runCommand({"pick", "--carrier", "移动"}, "13400138000\n", dir.path());
    EXPECT_NE(pick.err.find("is not read"), std::string::npos) << pick.err;

    // One byte under the bound is read as usual.
    const auto fits = dir.write(
        "fits.ini", kIniUtf8 + padding.substr(0, inputlimits::kMaxIniBytes - kIniUtf8.size()));
    EXPECT_FALSE(IniFile::load(fits).tooLarge());
    EXPECT_EQ(IniFile::load(fits).value("其他", "键"), "值");
}

TEST(IniFile, AFolderInPlaceOfTheFileReadsAsEmptyAndIsNeverReplaced)
{
    TempDir dir;
    // A directory is made under the file's name, so opening that path as a file fails.
    std::filesystem::create_directory(dir.file("sys.ini"));
    std::error_code error;
    EXPECT_EQ(IniFile::load(dir.file("sys.ini"), &error).value("系统设置", "手机号前两位"), "");
    // The cause of the failure comes back through the optional error_code pointer.
    EXPECT_EQ(error, std::errc::is_a_directory);
    EXPECT_EQ(RulesSettings::read(dir.file("sys.ini")), RulesSettings{});
    // The write is refused rather than replacing the directory, as the next check confirms.
    EXPECT_FALSE((RulesSettings{"13", "134", "130", "133"}.write(dir.file("sys.ini"))));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("sys.ini")));

    // The error is preset to a failure, so the check after a good load shows that load clears it
    // and does not merely leave it alone.
    error = std::make_error_code(std::errc::io_error);
    IniFile::load(dir.write("ok.ini", "[a]\nb=c\n"), &error);
    EXPECT_FALSE(error);
    IniFile::load(dir.file("none.ini"), &error);
    // A missing file sets no_such_file_or_directory, while its values still read as empty.
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

} // namespace
} // namespace qorvane
