// Writes the extraction benchmark's input: mixed Chinese prose and HTML with numbers in it
// (plain, grouped, full-width), UTF-8, like pages a crawl saves or text users paste together.
// Deterministic for a given seed.
//
//   qorvane_extract_corpus OUT MEGABYTES [SEED]

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

namespace {

// Common characters, so the text looks like prose to an encoding detector.
constexpr std::string_view kHanzi =
    "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子"
    "说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机"
    "当"
    "使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反"
    "你"
    "明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程展五"
    "果"
    "料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角期根论运"
    "农"
    "指几九区强放决西被干做必战先回则任取据处理府研质联系电话手机号码批发供应商公司地址欢迎来电咨"
    "询";

// Prose draws one character in nine from this list instead of from `kHanzi`.
constexpr std::string_view kPunctuation[] = {"，", "。", "：", "；", "！", "、", "（", "）", " "};

// Produces one random line at a time from a single `mt19937`, so a given seed always yields the
// same sequence of lines.
class Corpus {
public:
    explicit Corpus(std::uint32_t seed)
        : m_random(seed)
    {
    }

    std::string line()
    {
        std::string out;
        // The six cases make one line in three prose, one each an HTML link, table row or
        // paragraph, and one a script carrying long digit runs that are not phone numbers.
        switch (pick(6)) {
        case 0:
        case 1:
            prose(out, 20 + pick(60));
            break;
        case 2:
            out += "<div class=\"item\"><a href=\"http://www.example.com/shop/";
            // The shop id gets 5 to 8 digits.
            digits(out, 5 + pick(4));
            out += ".html\" target=\"_blank\">";
            prose(out, 6 + pick(10));
            out += "</a><span class=\"tel\">";
            number(out);
            out += "</span></div>";
            break;
        case 3:
            out += "<tr><td>";
            prose(out, 2 + pick(4));
            out += "</td><td>";
            number(out);
            out += "</td><td>";
            number(out);
            // The date is built around two random digits, such as 2012-07-13.
            out += "</td><td>2012-0";
            digits(out, 1);
            out += "-1";
            digits(out, 1);
            out += "</td></tr>";
            break;
        case 4:
            out += "<p style=\"color:#33";
            digits(out, 4);
            out += "\">";
            prose(out, 10 + pick(30));
            out += "联系电话：";
            number(out);
            prose(out, 5 + pick(10));
            out += "</p>";
            break;
        default:
            out += "<script type=\"text/javascript\">var id=";
            // The id is 8 to 17 digits, and the timestamp-like value that follows is exactly 13.
            digits(out, 8 + pick(10));
            out += ";var t=\"";
            digits(out, 13);
            out += "\";</script>";
            break;
        }
        out += '\n';
        return out;
    }

private:
    std::mt19937 m_random;

    // Returns a value in 0 to n − 1. `n` must not be zero.
    unsigned pick(unsigned n) { return static_cast<unsigned>(m_random() % n); }

    void digits(std::string& out, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
            out += static_cast<char>('0' + pick(10));
    }

    void prose(std::string& out, unsigned characters)
    {
        for (unsigned i = 0; i < characters; ++i) {
            if (pick(9) == 0) {
                out += kPunctuation[pick(std::size(kPunctuation))];
            } else {
                // Every character in `kHanzi` takes three bytes in UTF-8, so picking a character
                // index and multiplying by 3 always cuts on a character boundary.
                std::size_t at = pick(static_cast<unsigned>(kHanzi.size() / 3)) * 3;
                out += kHanzi.substr(at, 3);
            }
            // Independently of the character chosen, one slot in forty is followed by a number.
            if (pick(40) == 0)
                number(out);
        }
    }

    /// Mostly mobile numbers of every segment, some written in groups or in full-width digits,
    /// with near misses: landlines, 12-digit runs, prefixes that are no mobile segment.
    void number(std::string& out)
    {
        static constexpr const char* kSecond = "3456789";
        std::string mobile = "1";
        // The second digit is one of 3 to 9, giving an 11-digit mobile number such as 1 + 3 + nine
        // digits.
        mobile += kSecond[pick(7)];
        digits(mobile, 9);
        // Cases 0 to 5 each come up one time in twelve, and the default plain number comes up six
        // times in twelve.
        switch (pick(12)) {
        case 0:
            out += "0";
            digits(out, 2 + pick(2));
            out += "-";
            digits(out, 8);
            break;
        case 1:
            // A second digit of 0, 1 or 2 gives eleven digits that start like no segment `kSecond`
            // produces.
            out += "1";
            out += "012"[pick(3)];
            digits(out, 9);
            break;
        case 2:
            // One extra digit in front makes a 12-digit run.
            digits(out, 1);
            out += mobile;
            break;
        case 3:
            // Grouped 3-4-4, for example 138-1234-5678.
            out += mobile.substr(0, 3) + "-" + mobile.substr(3, 4) + "-" + mobile.substr(7);
            break;
        case 4:
            out +=
                "+86 " + mobile.substr(0, 3) + " " + mobile.substr(3, 4) + " " + mobile.substr(7);
            break;
        case 5:
            // Each ASCII digit becomes the full-width form: the bytes EF BC followed by 0x90 for
            // '0' up to 0x99 for '9'.
            for (char c : mobile) {
                out += "\xEF\xBC";
                out += static_cast<char>(0x90 + (c - '0'));
            }
            break;
        default:
            out += mobile;
            break;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT MEGABYTES [SEED]\n", argv[0]);
        return 2;
    }
    // Megabytes are shifted into bytes, so 64 gives 67,108,864. A value of 0 or non-numeric text
    // gives 0 and an empty file.
    const std::uint64_t bytes = std::strtoull(argv[2], nullptr, 10) << 20;
    // The seed defaults to 4.
    const auto seed = static_cast<std::uint32_t>(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 4);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    Corpus corpus(seed);
    std::uint64_t written = 0;
    std::string block;
    // Whole blocks of at least 1 MiB are written, each ending on a line boundary, so the file
    // reaches at least the requested size and can exceed it by up to one block.
    while (written < bytes) {
        block.clear();
        while (block.size() < (1u << 20))
            block += corpus.line();
        if (std::fwrite(block.data(), 1, block.size(), out) != block.size()) {
            std::perror(argv[1]);
            return 1;
        }
        written += block.size();
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
