#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <zip.h>

#include <gtest/gtest.h>

#include "base/Encoding.h"
#include "import/CellText.h"
#include "import/ImportFormat.h"
#include "import/NumberExtractor.h"
#include "import/TextReader.h"
#include "numbers/NumberScanner.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

const std::filesystem::path kData = std::filesystem::path(QORVANE_TEST_DATA) / "import";

/// What a reader handed on: the numbers, the sheets' row counts, and each cell's row.
struct Imported {
    std::vector<std::string> numbers;
    std::vector<std::uint32_t> sheetRows;
    std::vector<std::uint32_t> cellRows;
    ImportError error = ImportError::None;
};

class RecordingSink : public TextSink {
public:
    explicit RecordingSink(Imported& out, const RecognitionRule& rule = RecognitionRule::classic())
        : m_out(out)
        , m_extractor(rule, [&out](std::string_view n) { out.numbers.emplace_back(n); })
    {
    }
    void text(std::string_view utf8) override { m_extractor.text(utf8); }
    void sheet(std::uint32_t rows) override { m_out.sheetRows.push_back(rows); }
    void cell(std::string_view utf8, std::uint32_t row) override
    {
        m_out.cellRows.push_back(row);
        m_extractor.cell(utf8, row);
    }
    void sharedStrings(std::size_t count) override { m_extractor.sharedStrings(count); }
    void sharedCell(std::string_view utf8, std::uint32_t row, std::size_t index) override
    {
        m_out.cellRows.push_back(row);
        m_extractor.sharedCell(utf8, row, index);
    }
    void finish() { m_extractor.finish(); }

private:
    Imported& m_out;
    NumberExtractor m_extractor;
};

// 13 to 19 with written forms, as the shipped settings have it.
const RecognitionRule kShipped{0x3F8, true};

Imported import(const std::filesystem::path& path,
                const RecognitionRule& rule = RecognitionRule::classic())
{
    Imported out;
    RecordingSink sink(out, rule);
    out.error = readImportFile(path, importFormatOf(path), sink);
    sink.finish();
    return out;
}

TEST(ImportFile, EveryFormatGivesTheSameList)
{
    const std::vector<std::string> expected = {"13800138000", "15912345678", "18688889999",
                                               "13512345678", "13800138000"};
    for (const char* name : {"numbers-utf8.txt", "numbers-gbk.txt", "numbers-utf16le.txt",
                             "numbers.xls", "numbers.xlsx", "numbers.doc", "numbers.docx"}) {
        Imported got = import(kData / name);
        EXPECT_EQ(got.error, ImportError::None) << name;
        EXPECT_EQ(got.numbers, expected) << name;
    }
}

TEST(ImportFile, WorkbookCellsSheetBySheetFromA1)
{
    // Sheet 一: "13800000001/13800000002" in A1 (only the first counts), a blank B1, text
    // without a number in C1, the number 13900000003 stored as a number in C2. Sheet 二: A1.
    // Sheet 三: its only cell is B3, so its used range does not start at A1.
    for (const char* name : {"cells.xls", "cells.xlsx"}) {
        Imported got = import(kData / name);
        EXPECT_EQ(got.error, ImportError::None) << name;
        EXPECT_EQ(got.numbers, (std::vector<std::string>{"13800000001", "13900000003",
                                                         "15000000004", "18000000005"}))
            << name;
        EXPECT_EQ(got.sheetRows, (std::vector<std::uint32_t>{2, 1, 3})) << name;
        // Blank cells are not handed on, so they do not move the progress either.
        EXPECT_EQ(got.cellRows, (std::vector<std::uint32_t>{1, 1, 2, 1, 3})) << name;
    }
}

TEST(ImportFile, WordDocumentsInUnicodeAndCompressedPieces)
{
    const std::vector<std::string> expected = {"13900001111", "15000002222", "18000003333"};
    EXPECT_EQ(import(kData / "western.doc").numbers, expected);
    EXPECT_EQ(import(kData / "western-compressed.doc").numbers, expected);
}

TEST(ImportFile, XlsIsReadWhenTmpdirNamesNoFolder)
{
    // The .xls reader writes a temporary copy; a TMPDIR that is a file must not make the
    // look-up of the temporary folder throw out of the import.
    test::TempDir dir;
    const auto notAFolder = dir.write("not-a-folder", "x");
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    ::setenv("TMPDIR", notAFolder.c_str(), 1);
    Imported got = import(kData / "numbers.xls");
    if (before)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(got.error, ImportError::None);
    EXPECT_EQ(got.numbers.size(), 5u);
}

TEST(CellText, NumbersReadAsTheirIntegerDigits)
{
    EXPECT_EQ(numericCellText("1.3800138E10"), "13800138000");
    EXPECT_EQ(numericCellText("13800138000"), "13800138000");
    EXPECT_EQ(numericCellText("13800138000.75"), "13800138000");
    EXPECT_EQ(numericCellText("-0.5"), "0");
    EXPECT_EQ(numericCellText("TRUE"), "TRUE");
    EXPECT_EQ(numericCellText(1.5e20), "150000000000000000000");
    EXPECT_EQ(columnOfReference("A1"), 1u);
    EXPECT_EQ(columnOfReference("Z9"), 26u);
    EXPECT_EQ(columnOfReference("AA10"), 27u);
    EXPECT_EQ(rowOfReference("AB12"), 12u);
}

/// Writes a zip archive of the given members with libzip (compressed with deflate).
void writeZip(const std::filesystem::path& path,
              const std::vector<std::pair<std::string, std::string>>& members)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, data] : members) {
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

const std::string kRootRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

/// A workbook whose second sheet comes first in the workbook's order.
std::vector<std::pair<std::string, std::string>> workbookMembers(const std::string& sheetB)
{
    return {
        {"_rels/.rels", kRootRels},
        {"xl/workbook.xml",
         R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
         R"(<sheet name="B" sheetId="2" r:id="rId2"/><sheet name="A" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/a.xml"/>)"
         R"(<Relationship Id="rId2" Type="x/worksheet" Target="/xl/worksheets/b.xml"/>)"
         R"(<Relationship Id="rId3" Type="x/sharedStrings" Target="strings.xml"/></Relationships>)"},
        {"xl/strings.xml",
         R"(<sst><si><t>电话 15912345678</t></si><si><r><t>1380</t></r><r><t>0138000</t></r>)"
         R"(<rPh><t>13912345678</t></rPh></si></sst>)"},
        {"xl/worksheets/a.xml",
         R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1" t="s"><v>0</v></c></row></sheetData></worksheet>)"},
        {"xl/worksheets/b.xml", sheetB},
    };
}

TEST(ImportFile, XlsxStringsNumbersAndSheetOrder)
{
    test::TempDir dir;
    writeZip(dir.file("book.xlsx"),
             workbookMembers(
                 R"(<x:worksheet xmlns:x="m"><x:sheetData>)"
                 R"(<x:row r="2"><x:c r="C2"><x:v>1.8612345678E10</x:v></x:c>)"
                 R"(<x:c r="A2" t="inlineStr"><x:is><x:t>18112345678</x:t></x:is></x:c></x:row>)"
                 R"(<x:row r="4"><x:c r="A4" t="str"><x:v>15012345678</x:v></x:c></x:row>)"
                 R"(</x:sheetData></x:worksheet>)"));
    Imported got = import(dir.file("book.xlsx"));
    EXPECT_EQ(got.error, ImportError::None);
    // Sheet B first (workbook order), its row 2 in column order; then sheet A; the phonetic
    // guide of a shared string is not part of its text.
    EXPECT_EQ(got.numbers, (std::vector<std::string>{"18112345678", "18612345678", "15012345678",
                                                     "13800138000", "15912345678"}));
    EXPECT_EQ(got.sheetRows, (std::vector<std::uint32_t>{4, 1}));
}

TEST(ImportFile, WrittenFormsAcrossWordRunsAndInCells)
{
    // A document that splits its numbers over runs, as Word does around a change of format.
    const std::string run = "<w:r><w:t xml:space=\"preserve\">";
    const std::string end = "</w:t></w:r>";
    test::TempDir dir;
    writeZip(
        dir.file("runs.docx"),
        {{"_rels/.rels",
          R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)"},
         {"word/document.xml",
          R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p>)" +
              run + "电话 13" + end + run + "8-12" + end + run + "34-56" + end + run + "78" + end +
              run + "，手机 １" + end + run + "５９ 1234" + end + run + " 567" + end + run + "8" +
              end + "</w:p><w:p>" + run + "传真 0571-8888-1234，188 1234 5678" + end +
              "</w:p></w:body></w:document>"}});
    EXPECT_EQ(import(dir.file("runs.docx"), kShipped).numbers,
              (std::vector<std::string>{"13812345678", "15912345678", "18812345678"}));
    EXPECT_EQ(import(dir.file("runs.docx")).numbers, std::vector<std::string>{});

    // A cell gives its first number only, in whatever form it is written.
    writeZip(dir.file("book.xlsx"),
             workbookMembers(R"(<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is>)"
                             R"(<t>张 177-1234-5678 / 13912345678</t></is></c></row>)"
                             R"(</sheetData></worksheet>)"));
    EXPECT_EQ(import(dir.file("book.xlsx"), kShipped).numbers,
              (std::vector<std::string>{"17712345678", "13800138000", "15912345678"}));
}

/// Keeps the running text and the cells a reader hands on, as they came.
class TextAndCells : public TextSink {
public:
    std::string running;
    std::vector<std::string> cells;

    void text(std::string_view utf8) override { running.append(utf8); }
    void cell(std::string_view utf8, std::uint32_t) override { cells.emplace_back(utf8); }
};

TEST(ImportFile, PackageTextThatIsNotUtf8ReachesTheSinkAsUtf8)
{
    // fuzz_ooxml's document: bytes that are not UTF-8 inside a run's text.
    TextAndCells document;
    EXPECT_EQ(readImportFile(kData / "not-utf8.docx", ImportFormat::Docx, document),
              ImportError::None);
    EXPECT_TRUE(isValidUtf8(document.running));
    EXPECT_NE(document.running.find("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_NE(document.running.find("13800138000"), std::string::npos);

    // The same in shared strings, an inline string and a stored text, and surrogates written
    // as character references, which pugixml turns into the bytes of no character.
    auto members = workbookMembers(
        R"(<worksheet><sheetData><row r="2"><c r="A2" t="inlineStr"><is><t>)"
        "\xC0\xAF"
        "18112345678"
        R"(</t></is></c></row><row r="4"><c r="A4" t="str"><v>&#xDFFF;15012345678</v></c></row>)"
        R"(</sheetData></worksheet>)");
    for (auto& [name, data] : members) {
        if (name == "xl/strings.xml")
            data = "<sst><si><t>电话\xFF"
                   "15912345678</t></si><si><t>&#xD800;13800138000</t></si></sst>";
    }
    test::TempDir dir;
    writeZip(dir.file("book.xlsx"), members);
    TextAndCells book;
    EXPECT_EQ(readImportFile(dir.file("book.xlsx"), ImportFormat::Xlsx, book), ImportError::None);
    ASSERT_EQ(book.cells.size(), 4u);
    for (const std::string& cell : book.cells)
        EXPECT_TRUE(isValidUtf8(cell)) << cell;
    EXPECT_EQ(book.cells[2], "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                             "13800138000");
    EXPECT_EQ(book.cells[3], "电话\xEF\xBF\xBD"
                             "15912345678");
    EXPECT_EQ(
        import(dir.file("book.xlsx")).numbers,
        (std::vector<std::string>{"18112345678", "15012345678", "13800138000", "15912345678"}));
}

TEST(ImportFile, BadAndHostileFilesAreRefused)
{
    test::TempDir dir;
    std::ifstream docx(kData / "numbers.docx", std::ios::binary);
    std::string docxBytes((std::istreambuf_iterator<char>(docx)), std::istreambuf_iterator<char>());
    dir.write("text.xls", "13800138000 is not a workbook");
    dir.write("text.xlsx", "13800138000 is not a workbook");
    dir.write("text.doc", "13800138000 is not a document");
    dir.write("document.xlsx", docxBytes);
    dir.write("document.doc", docxBytes);
    // Zips damaged after they were written: cut short, the central directory overwritten, a
    // zip64 locator that sends the reader far past the end of the file.
    dir.write("cut.docx", docxBytes.substr(0, docxBytes.size() / 2));
    const std::size_t endRecord = docxBytes.rfind(std::string("PK\x05\x06", 4));
    ASSERT_NE(endRecord, std::string::npos);
    std::uint32_t directoryAt = 0;
    std::memcpy(&directoryAt, docxBytes.data() + endRecord + 16, 4); // little-endian, as here
    std::string overwritten = docxBytes;
    overwritten.replace(directoryAt, 4, "XXXX");
    dir.write("directory.docx", overwritten);
    std::string far = docxBytes.substr(0, endRecord) + std::string("PK\x06\x07\0\0\0\0", 8) +
                      std::string("\x05\0\0\0\0\0\0\x80\x01\0\0\0", 12) +
                      docxBytes.substr(endRecord);
    far.replace(far.size() - 22 + 16, 4, "\xff\xff\xff\xff");
    dir.write("far.docx", far);
    std::filesystem::copy_file(kData / "numbers.xls", dir.file("workbook.docx"));
    std::filesystem::create_directory(dir.file("folder.txt"));

    // A zip bomb: 64 MB of spaces packed into a few kilobytes.
    writeZip(dir.file("bomb.xlsx"),
             workbookMembers("<worksheet><sheetData>" + std::string(64u << 20, ' ') +
                             "<row><c><v>13800138000</v></c></row></sheetData></worksheet>"));
    // A shared string index that points nowhere.
    writeZip(
        dir.file("index.xlsx"),
        workbookMembers(
            R"(<worksheet><sheetData><row><c t="s"><v>9</v></c></row></sheetData></worksheet>)"));
    // One row of a million cells: a row is parsed whole.
    std::string wide = "<worksheet><sheetData><row>";
    for (int i = 0; i < 1000000; ++i)
        wide += "<c><v>" + std::to_string(i) + "</v></c>";
    writeZip(dir.file("wide.xlsx"), workbookMembers(wide + "</row></sheetData></worksheet>"));

    struct Case {
        std::filesystem::path path;
        ImportError expected;
    };
    const Case cases[] = {
        {dir.file("missing.txt"), ImportError::CannotOpen},
        {dir.file("missing.xlsx"), ImportError::CannotOpen},
        {dir.file("missing.doc"), ImportError::CannotOpen},
        {dir.file("folder.txt"), ImportError::CannotOpen},
        {dir.file("text.xls"), ImportError::WrongFormat},
        {dir.file("text.xlsx"), ImportError::WrongFormat},
        {dir.file("text.doc"), ImportError::WrongFormat},
        {dir.file("document.xlsx"), ImportError::WrongFormat},
        {dir.file("document.doc"), ImportError::WrongFormat},
        {dir.file("workbook.docx"), ImportError::WrongFormat},
        {dir.file("cut.docx"), ImportError::Damaged},
        {dir.file("directory.docx"), ImportError::Damaged},
        {dir.file("far.docx"), ImportError::Damaged},
        {dir.file("bomb.xlsx"), ImportError::TooLarge},
        {dir.file("index.xlsx"), ImportError::Damaged},
        {dir.file("wide.xlsx"), ImportError::TooLarge},
        {kData / "huge-dimensions.xls", ImportError::TooLarge},
        {kData / "broken-record.xls", ImportError::Damaged},
        // cells.xls with seven bytes changed by fuzz_xls: libfreexl opens it, loses 112 bytes of
        // its own doing so, and fails on the second sheet.
        {kData / "damaged-sheet.xls", ImportError::Damaged},
        // Made by fuzz_doc from the .doc fixtures: its WordDocument stream needs more sectors
        // than the file has; libgsf loses a few of its directory entries opening it.
        {kData / "damaged-directory.doc", ImportError::WrongFormat},
        // Made by fuzz_xls from the .xls fixtures: a damaged directory, the same loss in libgsf.
        {kData / "damaged-directory.xls", ImportError::WrongFormat},
        // Made by fuzz_xls: a FORMAT record whose text claims 65,529 UTF-16 characters in a
        // record of 12 bytes, which libfreexl would copy from past its buffer.
        {kData / "format-past-record.xls", ImportError::Damaged},
        // Made by fuzz_xls: a DIMENSIONS record of no bytes, whose range libfreexl would take
        // from its buffer's last record and read cells far past its allocation.
        {kData / "empty-dimensions.xls", ImportError::Damaged},
    };
    for (const auto& c : cases) {
        Imported got = import(c.path);
        EXPECT_EQ(got.error, c.expected) << c.path;
        EXPECT_FALSE(importErrorMessage(got.error, c.path).empty());
    }
    EXPECT_EQ(importErrorMessage(ImportError::WrongFormat, "a/客户.xls"),
              "文件“客户.xls”不是有效的Excel文件。");
    EXPECT_EQ(importErrorMessage(ImportError::TooLarge, "bomb.xlsx"),
              "文件“bomb.xlsx”过大或结构异常，已拒绝读取。");
}

TEST(ImportFile, CellsNamingOneLongSharedStringFinish)
{
    // A shared string of 32 MB whose number comes last, named by each of 200,000 rows and by
    // 64 cells of a row as wide as Excel makes them. Each cell costs a look-up, not a copy or a
    // scan of the string.
    std::string text;
    for (std::uint32_t i = 0; text.size() < (32u << 20); ++i)
        text += static_cast<char>('a' + (i * 2654435761u >> 28));
    text += " 13800138000";
    std::string sheet = "<worksheet><sheetData><row r=\"1\">";
    for (int column = 0; column < 16384; ++column)
        sheet += column < 64 ? R"(<c t="s"><v>0</v></c>)" : R"(<c t="s"><v>1</v></c>)";
    sheet += "</row>";
    for (int row = 2; row <= 200001; ++row)
        sheet += "<row r=\"" + std::to_string(row) + R"("><c t="s"><v>0</v></c></row>)";
    sheet += "</sheetData></worksheet>";
    auto members = workbookMembers(sheet);
    members[3].second = "<sst><si><t>" + text + "</t></si><si><t>15912345678</t></si></sst>";
    members[4].second = "<worksheet/>";

    test::TempDir dir;
    writeZip(dir.file("shared.xlsx"), members);
    Imported got = import(dir.file("shared.xlsx"));
    EXPECT_EQ(got.error, ImportError::None);
    ASSERT_EQ(got.numbers.size(), 16384u + 200000u);
    EXPECT_EQ(std::count(got.numbers.begin(), got.numbers.end(), "13800138000"), 64 + 200000);
    EXPECT_EQ(got.numbers[64], "15912345678");
    EXPECT_EQ(got.sheetRows, (std::vector<std::uint32_t>{200001, 0}));
}

TEST(TextReader, LongTextsInEveryEncodingAreCutWithoutLosingNumbers)
{
    // Several pieces' worth of text, numbers everywhere, so that some straddle the cuts: plain,
    // in groups, in full-width digits.
    std::string utf8;
    for (int i = 0; utf8.size() < (9u << 20); ++i) {
        const std::string digits =
            std::string("1") + "3579"[i % 4] + std::to_string(100000000 + i * 7);
        utf8 += "客户" + std::to_string(i) + "：手机";
        if (i % 3 == 0)
            utf8 += digits;
        else if (i % 3 == 1)
            utf8 += digits.substr(0, 3) + "-" + digits.substr(3, 4) + "-" + digits.substr(7);
        else
            utf8 +=
                digits.substr(0, 3) + "\u3000" + digits.substr(3, 4) + "\u3000" + digits.substr(7);
        utf8 += i % 5 ? "，" : "\n";
    }
    std::vector<std::string> expected;
    NumberScanner(kShipped).forEach(utf8, [&](std::string_view n) { expected.emplace_back(n); });
    ASSERT_GT(expected.size(), 200000u);
    for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Gb18030, TextEncoding::Utf16Le,
                                  TextEncoding::Utf16Be}) {
        std::string bytes = fromUtf8(utf8, encoding);
        EXPECT_EQ(textEncodingOf(bytes),
                  encoding == TextEncoding::Utf8 ? TextEncoding::Utf8 : encoding);
        Imported got;
        RecordingSink sink(got, kShipped);
        EXPECT_EQ(readTextBytes(bytes, sink), ImportError::None);
        sink.finish();
        EXPECT_EQ(got.numbers, expected) << static_cast<int>(encoding);
    }
}

} // namespace
} // namespace qorvane
