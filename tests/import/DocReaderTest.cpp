#include "import/DocReader.h"

#include <gtest/gtest.h>

#include "import/CompoundFile.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

void putU16(std::string& b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

void putU32(std::string& b, std::size_t at, std::uint32_t v)
{
    putU16(b, at, static_cast<std::uint16_t>(v & 0xFFFF));
    putU16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

/// Writes a Word 97 document whose text is `text`, stored `repeats` times over: the piece
/// table holds that many pieces, each spanning all of it. Compressed pieces keep a character in
/// one byte (its low byte), Unicode pieces in a UTF-16 unit. `endAtZero` makes the piece
/// table's last position 0, which damages it.
void writeDoc(const std::filesystem::path& path, std::u16string_view text, bool compressed,
              std::uint32_t repeats = 1, bool endAtZero = false)
{
    constexpr std::size_t kTextAt = 1024;
    constexpr std::size_t kClxIndex = 33;
    // FibBase, then FibRgW (14 words), FibRgLw (22 longs) and FibRgFcLcb97 (93 pairs).
    std::string document(kTextAt, '\0');
    putU16(document, 0, 0xA5EC);
    putU16(document, 2, 0x00C1);
    std::size_t at = 32;
    putU16(document, at, 14);
    at += 2 + 14 * 2;
    putU16(document, at, 22);
    at += 2 + 22 * 4;
    putU16(document, at, 93);
    at += 2;
    for (char16_t c : text) {
        document += static_cast<char>(c & 0xFF);
        if (!compressed)
            document += static_cast<char>(c >> 8);
    }

    std::string plc((repeats + 1) * 4 + repeats * 8, '\0');
    for (std::uint32_t i = 0; i <= repeats; ++i)
        putU32(plc, i * 4, static_cast<std::uint32_t>(i * text.size()));
    if (endAtZero)
        putU32(plc, repeats * 4, 0);
    const std::uint32_t fc = compressed ? 0x40000000u | (kTextAt * 2) : kTextAt;
    for (std::uint32_t i = 0; i < repeats; ++i)
        putU32(plc, (repeats + 1) * 4 + i * 8 + 2, fc);
    std::string clx = "\x02" + std::string(4, '\0') + plc;
    putU32(clx, 1, static_cast<std::uint32_t>(plc.size()));
    putU32(document, at + kClxIndex * 8, 0);
    putU32(document, at + kClxIndex * 8 + 4, static_cast<std::uint32_t>(clx.size()));
    ASSERT_TRUE(CompoundFile::writeStreams(path, {{"WordDocument", document}, {"0Table", clx}}));
}

/// Keeps the text a reader hands on; may ask to stop once some has arrived.
class TextCollector : public TextSink {
public:
    std::string received;
    bool stopOnText = false;

    void text(std::string_view utf8) override { received.append(utf8); }
    void cell(std::string_view, std::uint32_t) override {}
    bool stopRequested() const override { return stopOnText && !received.empty(); }
};

std::string readText(const std::filesystem::path& path, ImportError expected = ImportError::None)
{
    TextCollector sink;
    EXPECT_EQ(readDoc(path, sink), expected);
    return sink.received;
}

TEST(DocReader, FieldCodesAreDroppedAndTheirResultsKept)
{
    // 0x13 opens a field, 0x14 ends its code and starts its result, 0x15 closes it.
    struct Case {
        std::u16string text;
        std::string expected;
    };
    const Case cases[] = {
        {u"a\x13HYPERLINK b\x14"
         u"c\x15"
         u"d",
         "acd"},
        // A field inside another's code is code, its result too.
        {u"a\x13x\x13y\x14z\x15w\x14r\x15"
         u"b",
         "arb"},
        // A field inside another's result: its code dropped, its result kept.
        {u"a\x13x\x14r\x13y\x14s\x15t\x15"
         u"b",
         "arstb"},
        // A second separator and stray marks change nothing; a field left open hides the rest.
        {u"\x14\x15"
         u"a\x13x\x14r\x14s\x15"
         u"b\x15"
         u"c",
         "arsbc"},
        {u"a\x13x\x14r\x15\x13"
         u"code to the end",
         "ar"},
        {u"p\rq\x07r\x0Bs\x0Ct", "p\nq\nr\ns\nt"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        for (bool compressed : {true, false}) {
            writeDoc(dir.file("fields.doc"), c.text, compressed);
            EXPECT_EQ(readText(dir.file("fields.doc")), c.expected) << compressed;
        }
    }
}

TEST(DocReader, DeeplyNestedFieldsFinish)
{
    // Every field is opened and at once in its result, so none ends: the nesting grows by
    // 4,096 in each of 400 pieces (1.6 million deep) while 4,107 characters of each piece are
    // shown. A walk over the open fields per character would take hours.
    std::u16string text;
    for (int i = 0; i < 4096; ++i)
        text += u"\x13\x14";
    text += std::u16string(4096, u'x') + u"13800138000";
    test::TempDir dir;
    writeDoc(dir.file("nested.doc"), text, true, 400);
    const std::string got = readText(dir.file("nested.doc"));
    EXPECT_EQ(got.size(), 400u * (4096 + 11));
    EXPECT_EQ(got.substr(got.size() - 11), "13800138000");
}

TEST(DocReader, StopIsHeededInsideALongPiece)
{
    // One piece of 8 million characters; the sink asks to stop as soon as text arrives.
    std::u16string text;
    while (text.size() < (8u << 20))
        text += u"13800138000\r";
    test::TempDir dir;
    writeDoc(dir.file("long.doc"), text, true);
    TextCollector sink;
    sink.stopOnText = true;
    EXPECT_EQ(readDoc(dir.file("long.doc"), sink), ImportError::Stopped);
    EXPECT_FALSE(sink.received.empty());
    EXPECT_LT(sink.received.size(), text.size() / 2);
}

TEST(DocReader, SurrogatePairAcrossTheBlocksOfAPiece)
{
    // A Unicode piece long enough to be read in several blocks, with a pair on every cut a
    // block may make (the block size is a power of two), and a lone half at the piece's end.
    std::u16string text(3u << 20, u'x');
    for (std::size_t at = 1u << 10; at < text.size(); at <<= 1) {
        text[at - 1] = u'\xD83D';
        text[at] = u'\xDE00';
    }
    text.back() = u'\xD83D';
    test::TempDir dir;
    writeDoc(dir.file("pairs.doc"), text, false);
    const std::string got = readText(dir.file("pairs.doc"));
    std::size_t pairs = 0;
    for (std::size_t at = got.find("\xF0\x9F\x98\x80"); at != std::string::npos;
         at = got.find("\xF0\x9F\x98\x80", at + 4))
        ++pairs;
    EXPECT_EQ(pairs, 12u); // 2^10 to 2^21
    EXPECT_EQ(got.find("\xEF\xBF\xBD"), got.size() - 3);
}

TEST(DocReader, PieceTableTurningBackAtItsEndIsRefusedBeforeAnyText)
{
    // 2,100 pieces of 64 Ki characters (past the limit on a document's characters) and a last
    // position of 0: within the limit by that position, damaged by the order of the others.
    const std::u16string text(64u << 10, u'1');
    test::TempDir dir;
    writeDoc(dir.file("turning.doc"), text, true, 2100, true);
    const std::string got = readText(dir.file("turning.doc"), ImportError::Damaged);
    EXPECT_TRUE(got.empty()) << got.size() << " bytes decoded first";
}

} // namespace
} // namespace qorvane
