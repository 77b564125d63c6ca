#include "numbers/NumberScanner.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "numbers/NumberRules.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QORVANE_X86 1
#endif

namespace qorvane {

RecognitionRule RecognitionRule::classic()
{
    return {(1u << 3) | (1u << 5) | (1u << 8), false};
}

RecognitionRule RecognitionRule::fromRules(const NumberRules& rules)
{
    RecognitionRule rule;
    for (const std::string& entry : splitText(rules.firstTwoDigits, ';')) {
        if (entry.size() == 2 && entry[0] == '1' && entry[1] >= '0' && entry[1] <= '9')
            rule.secondDigits |= static_cast<std::uint16_t>(1u << (entry[1] - '0'));
    }
    if (rule.secondDigits == 0)
        rule.secondDigits = classic().secondDigits;
    rule.writtenForms = rules.writtenForms;
    return rule;
}

std::string RecognitionRule::pattern() const
{
    std::string digits;
    for (int d = 0; d <= 9;) {
        if (!(secondDigits >> d & 1)) {
            ++d;
            continue;
        }
        int last = d;
        while (last + 1 <= 9 && (secondDigits >> (last + 1) & 1))
            ++last;
        if (last - d >= 2) {
            digits += static_cast<char>('0' + d);
            digits += '-';
            digits += static_cast<char>('0' + last);
        } else {
            for (int k = d; k <= last; ++k)
                digits += static_cast<char>('0' + k);
        }
        d = last + 1;
    }
    return "1[" + digits + "]\\d{9}";
}

namespace {

inline bool isDigit(unsigned char c)
{
    return static_cast<unsigned char>(c - '0') <= 9;
}

/// p[0..8] are all ASCII digits: eight at once, then the ninth.
inline bool nineDigits(const unsigned char* p)
{
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull;
    constexpr std::uint64_t kThrees = 0x3030303030303030ull;
    // A digit byte is 0x3_ and stays 0x3_ after adding 6; ':' to '?' move on to 0x4_.
    return (x & kHigh) == kThrees && ((x + 0x0606060606060606ull) & kHigh) == kThrees &&
           isDigit(p[8]);
}

// A full-width digit is U+FF10 to U+FF19: EF BC 90 to EF BC 99.
constexpr unsigned char kWideLead = 0xEF;
constexpr unsigned char kWideSecond = 0xBC;
constexpr unsigned char kWideZero = 0x90;

constexpr int kNotDigit = -1;
constexpr int kNeedMore = -2;

enum class Step { Match, NoMatch, NeedMore };

/// Decides whether a number starts at one place, byte by byte.
class Matcher {
public:
    Matcher(const RecognitionRule& rule, std::string_view text, bool textEnds)
        : m_s(reinterpret_cast<const unsigned char*>(text.data()))
        , m_n(text.size())
        , m_ends(textEnds)
        , m_rule(rule)
    {
    }

    Step at(std::size_t p, NumberScanner::Match& match) const
    {
        std::size_t q = p;
        std::size_t length = 0;
        int count = 0;
        // Takes the digit at q, if there is one, into the match's copy of the number.
        auto digit = [&](int& d) {
            d = digitAt(q, length);
            if (d < 0)
                return false;
            match.digits[count++] = static_cast<char>('0' + d);
            q += length;
            return true;
        };
        int d = 0;
        if (!digit(d) || d != 1)
            return d == kNeedMore ? Step::NeedMore : Step::NoMatch;
        if (!digit(d) || !(m_rule.secondDigits >> d & 1))
            return d == kNeedMore ? Step::NeedMore : Step::NoMatch;
        while (count < 11 && digit(d)) {
        }
        if (d == kNeedMore)
            return Step::NeedMore;
        if (count == 11) {
            match.start = p;
            match.length = static_cast<std::uint32_t>(q - p);
            match.plain = q - p == 11;
            return Step::Match;
        }
        if (!m_rule.writtenForms || count != 3 || digitBefore(p))
            return Step::NoMatch;
        // Three digits so far: then a separator, four digits, the same separator, four digits,
        // and no digit after them.
        int separator = 0;
        for (int group = 0; group < 2; ++group) {
            const int s = separatorAt(q, length);
            if (s == kNeedMore)
                return Step::NeedMore;
            if (s == 0 || (group == 1 && s != separator))
                return Step::NoMatch;
            separator = s;
            q += length;
            for (int k = 0; k < 4; ++k) {
                if (!digit(d))
                    return d == kNeedMore ? Step::NeedMore : Step::NoMatch;
            }
        }
        d = digitAt(q, length);
        if (d == kNeedMore)
            return Step::NeedMore;
        if (d >= 0)
            return Step::NoMatch;
        match.start = p;
        match.length = static_cast<std::uint32_t>(q - p);
        match.plain = false;
        return Step::Match;
    }

private:
    const unsigned char* m_s;
    std::size_t m_n;
    bool m_ends;
    const RecognitionRule& m_rule;

    /// The digit at i (and its length in bytes), kNotDigit, or kNeedMore when the text stops
    /// inside what may be one.
    int digitAt(std::size_t i, std::size_t& length) const
    {
        if (i >= m_n)
            return m_ends ? kNotDigit : kNeedMore;
        const unsigned char c = m_s[i];
        if (isDigit(c)) {
            length = 1;
            return c - '0';
        }
        if (!m_rule.writtenForms || c != kWideLead)
            return kNotDigit;
        if (i + 3 > m_n) {
            if (m_ends || (i + 1 < m_n && m_s[i + 1] != kWideSecond))
                return kNotDigit;
            return kNeedMore;
        }
        const unsigned char low = m_s[i + 2] - kWideZero;
        if (m_s[i + 1] != kWideSecond || low > 9)
            return kNotDigit;
        length = 3;
        return low;
    }

    /// Which separator stands at i (1 to 6), 0 for none, or kNeedMore.
    int separatorAt(std::size_t i, std::size_t& length) const
    {
        if (i >= m_n)
            return m_ends ? 0 : kNeedMore;
        length = 1;
        switch (m_s[i]) {
        case ' ':
            return 1;
        case '-':
            return 2;
        case '.':
            return 3;
        default:
            break;
        }
        // The three-byte ones: U+3000, "－" (U+FF0D), "–" (U+2013).
        static constexpr unsigned char kWide[3][3] = {
            {0xE3, 0x80, 0x80}, {0xEF, 0xBC, 0x8D}, {0xE2, 0x80, 0x93}};
        const std::size_t have = std::min<std::size_t>(3, m_n - i);
        for (int k = 0; k < 3; ++k) {
            if (std::memcmp(m_s + i, kWide[k], have) != 0)
                continue;
            if (have < 3) // cut by the end of the bytes at hand
                return m_ends ? 0 : kNeedMore;
            length = 3;
            return 4 + k;
        }
        return 0;
    }

    bool digitBefore(std::size_t p) const
    {
        return (p >= 1 && isDigit(m_s[p - 1])) ||
               (p >= 3 && m_s[p - 3] == kWideLead && m_s[p - 2] == kWideSecond &&
                static_cast<unsigned char>(m_s[p - 1] - kWideZero) <= 9);
    }
};

/// Gathers the matches of one call.
struct Batch {
    const Matcher& matcher;
    const unsigned char* text;
    std::size_t last; // the last place where every match is decided by the bytes at hand
    std::size_t next; // matches start here or later
    NumberScanner::Match* out;
    std::size_t count;
    std::size_t capacity;
    bool pastLast = false;

    bool full() const { return count == capacity; }

    void add(const NumberScanner::Match& match)
    {
        out[count++] = match;
        next = match.start + match.length;
    }

    /// Looks at one place a number may begin. False once no more are wanted here.
    bool takeOne(std::size_t p, bool plain)
    {
        if (p < next)
            return true;
        if (p > last) {
            pastLast = true;
            return false;
        }
        if (plain) {
            add({p, 11, true, {}});
        } else if (asciiGroups(p)) {
            NumberScanner::Match match{p, 13, false, {}};
            std::memcpy(match.digits, text + p, 3);
            std::memcpy(match.digits + 3, text + p + 4, 4);
            std::memcpy(match.digits + 7, text + p + 9, 4);
            add(match);
        } else {
            NumberScanner::Match match;
            if (matcher.at(p, match) == Step::Match)
                add(match);
        }
        return !full();
    }

    /// The common written form, told in a few byte tests: "1" and a second digit at p (known),
    /// then a digit, an ASCII separator, four digits, the same separator and four digits, with
    /// neither a digit nor what may end or begin a full-width one right before or after. Other
    /// forms go to the matcher. Only for p at most `last`: the bytes after are at hand.
    bool asciiGroups(std::size_t p) const
    {
        const unsigned char* s = text + p;
        const unsigned char separator = s[3];
        if (!isDigit(s[2]) || (separator != ' ' && separator != '-' && separator != '.') ||
            s[8] != separator || !fourDigits(s + 4) || !fourDigits(s + 9) || isDigit(s[13]) ||
            s[13] == kWideLead)
            return false;
        return p == 0 || (!isDigit(s[-1]) && static_cast<unsigned char>(s[-1] - kWideZero) > 9);
    }

    static bool fourDigits(const unsigned char* p)
    {
        std::uint32_t x;
        std::memcpy(&x, p, sizeof x);
        // As nineDigits: a digit byte is 0x3_ and stays 0x3_ after adding 6.
        return (x & 0xF0F0F0F0u) == 0x30303030u && ((x + 0x06060606u) & 0xF0F0F0F0u) == 0x30303030u;
    }

    /// Looks at the candidates of one block: bit k of `candidates` stands for block + k, of
    /// `plain` for a candidate known to be 11 ASCII digits. False once no more are wanted here.
    bool take(std::size_t block, std::uint64_t candidates, std::uint64_t plain)
    {
        while (candidates != 0) {
            const int bit = __builtin_ctzll(candidates);
            candidates &= candidates - 1;
            if (!takeOne(block + static_cast<std::size_t>(bit), plain >> bit & 1))
                return false;
        }
        return true;
    }
};

#ifdef QORVANE_X86
/// The widest vector pass the processor has, unless a test asked for a narrower one.
std::atomic<int> g_pathLimit{static_cast<int>(NumberScanner::Path::Avx512)};

NumberScanner::Path widestPath()
{
    static const NumberScanner::Path widest = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2"))
            return NumberScanner::Path::Avx512;
        if (__builtin_cpu_supports("avx2"))
            return NumberScanner::Path::Avx2;
        return NumberScanner::Path::Scalar;
    }();
    return std::min(widest, static_cast<NumberScanner::Path>(g_pathLimit.load()));
}

/// The masks of bytes [p, p + 64): bit k stands for p[k].
struct Window {
    std::uint64_t digit;
    std::uint64_t wideDigit; // a full-width digit begins here
};

__attribute__((target("avx2"))) inline std::uint32_t mask(__m256i v)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
}

__attribute__((target("avx2"))) inline __m256i load(const unsigned char* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline __m256i byteIs(__m256i v, unsigned char c)
{
    return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(c)));
}

/// Bytes from `low` to `low` + `count` - 1.
__attribute__((target("avx2"))) inline __m256i byteIn(__m256i v, unsigned char low,
                                                      unsigned char count)
{
    const __m256i shifted = _mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(low)));
    return _mm256_cmpeq_epi8(
        _mm256_min_epu8(shifted, _mm256_set1_epi8(static_cast<char>(count - 1))), shifted);
}

/// A full-width digit (EF BC 90 to 99) begins at each marked byte of p.
__attribute__((target("avx2"))) inline __m256i wideDigitAt(const unsigned char* p)
{
    return _mm256_and_si256(
        _mm256_and_si256(byteIs(load(p), kWideLead), byteIs(load(p + 1), kWideSecond)),
        byteIn(load(p + 2), kWideZero, 10));
}

template <bool kWritten>
__attribute__((target("avx2"))) inline Window window(const unsigned char* p)
{
    Window w{};
    w.digit = mask(byteIn(load(p), '0', 10)) |
              static_cast<std::uint64_t>(mask(byteIn(load(p + 32), '0', 10))) << 32;
    if constexpr (kWritten)
        w.wideDigit = mask(wideDigitAt(p)) | static_cast<std::uint64_t>(mask(wideDigitAt(p + 32)))
                                                 << 32;
    return w;
}

/// Bit j: byte j + 3 begins a separator (space, '-', '.', or the lead byte of U+3000, "－" or
/// "–").
__attribute__((target("avx2"))) inline std::uint32_t separatorsAfterThree(const unsigned char* p)
{
    const __m256i d = load(p + 3);
    return mask(_mm256_or_si256(_mm256_or_si256(_mm256_or_si256(byteIs(d, ' '), byteIs(d, '-')),
                                                _mm256_or_si256(byteIs(d, '.'), byteIs(d, 0xE3))),
                                _mm256_or_si256(byteIs(d, kWideLead), byteIs(d, 0xE2))));
}

/// 32 places at a time. Most blocks hold no place where a number could begin, and are passed
/// over after a few byte compares: a '1' followed by an allowed second digit, and with written
/// forms a full-width "１" or a '1' followed by a full-width digit. Where there are such places,
/// the digits of the block and the next are read into bit masks: bit j of `runs` is set when
/// bytes j to j + 8 are all digits, so a place with runs at j + 2 is 11 ASCII digits. With
/// written forms the other places go to the matcher when a separator may follow their third
/// digit or a full-width digit is within reach.
template <bool kWritten>
__attribute__((target("avx2"))) void avx2Scan(Batch& batch, const RecognitionRule& rule,
                                              std::size_t n, std::size_t& i)
{
    alignas(16) char table[16] = {};
    for (int d = 0; d <= 9; ++d)
        table[d] = (rule.secondDigits >> d & 1) ? static_cast<char>(0xFF) : 0;
    const __m256i allowedTable =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table)));
    // The masks look up to 67 bytes ahead (a full-width digit starting at byte 63).
    for (; i + 72 <= n; i += 32) {
        const unsigned char* p = batch.text + i;
        const __m256i a = load(p);
        const __m256i b = load(p + 1);
        const __m256i one = byteIs(a, '1');
        // A digit's low four bits are its value: the table says whether it may come second.
        const __m256i allowed =
            _mm256_and_si256(byteIn(b, '0', 10), _mm256_shuffle_epi8(allowedTable, b));
        const std::uint32_t plainStart = mask(_mm256_and_si256(one, allowed));
        std::uint32_t wide = 0;
        if constexpr (kWritten) {
            const __m256i c = load(p + 2);
            const __m256i wideOne =
                _mm256_and_si256(_mm256_and_si256(byteIs(a, kWideLead), byteIs(b, kWideSecond)),
                                 byteIs(c, kWideZero + 1));
            wide = mask(_mm256_or_si256(wideOne, _mm256_and_si256(one, wideDigitAt(p + 1))));
        }
        if ((plainStart | wide) == 0)
            continue;
        const Window w = window<kWritten>(p);
        std::uint64_t runs = w.digit & (w.digit >> 1);
        runs &= runs >> 2;
        runs &= runs >> 4;
        runs &= w.digit >> 8;
        const std::uint64_t plain = plainStart & (runs >> 2);
        std::uint64_t candidates = plain;
        if constexpr (kWritten) {
            const std::uint64_t rest = plainStart & ~plain;
            if (rest != 0) {
                // Bit j: a full-width digit begins somewhere in bytes j to j + 8.
                std::uint64_t near = w.wideDigit | w.wideDigit >> 1;
                near |= near >> 2;
                near |= near >> 4;
                near |= w.wideDigit >> 8;
                candidates |= rest & (separatorsAfterThree(p) | near >> 2);
            }
            candidates |= wide;
        }
        if (candidates != 0 && !batch.take(i, candidates, plain))
            return;
    }
}

__attribute__((target("avx512bw,avx512vbmi2"))) inline __mmask64 is512(__m512i v, unsigned char c)
{
    return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(c)));
}

__attribute__((target("avx512bw,avx512vbmi2"))) inline __mmask64 in512(__m512i v, unsigned char low,
                                                                       unsigned char count)
{
    return _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8(static_cast<char>(low))),
                                  _mm512_set1_epi8(static_cast<char>(count - 1)));
}

/// Bytes of `v` that the table marks.
__attribute__((target("avx512bw,avx512vbmi2"))) inline __mmask64 allowedAt(__m512i table, __m512i v)
{
    const __m512i looked = _mm512_shuffle_epi8(table, v);
    return _mm512_test_epi8_mask(looked, looked);
}

__attribute__((target("avx512bw,avx512vbmi2"))) inline __m512i load512(const unsigned char* p)
{
    return _mm512_loadu_si512(p);
}

/// The same as avx2Scan, 64 places at a time, the compares giving their bit masks directly.
template <bool kWritten>
__attribute__((target("avx512bw,avx512vbmi2"))) void
avx512Scan(Batch& batch, const RecognitionRule& rule, std::size_t n, std::size_t& i)
{
    // One copy of the table for each 16-byte lane.
    alignas(64) char table[64] = {};
    for (int d = 0; d <= 9; ++d) {
        for (int lane = 0; lane < 4; ++lane)
            table[16 * lane + d] = (rule.secondDigits >> d & 1) ? static_cast<char>(0xFF) : 0;
    }
    const __m512i allowedTable = _mm512_load_si512(table);
    // The places found in a round of blocks are judged after it, one after another, rather
    // than a block at a time: in text dense with numbers that spares a mispredicted branch or
    // two per block. A place is stored as its offset from the round's start, and whether it is
    // known to be 11 ASCII digits as a flag beside it.
    constexpr std::size_t kRound = 64 * 64;
    alignas(64) std::uint16_t offsets[kRound + 64];
    alignas(64) std::uint8_t plainFlags[kRound + 64];
    alignas(64) std::uint16_t iota[64];
    for (std::uint16_t k = 0; k < 64; ++k)
        iota[k] = k;
    const __m512i iotaLow = _mm512_load_si512(iota);
    const __m512i iotaHigh = _mm512_load_si512(iota + 32);
    // The digit masks reach 130 bytes ahead.
    while (i + 136 <= n) {
        const std::size_t roundStart = i;
        std::size_t count = 0;
        for (; i + 136 <= n && i - roundStart < kRound; i += 64) {
            const unsigned char* p = batch.text + i;
            const __m512i a = load512(p);
            const __m512i b = load512(p + 1);
            const __mmask64 one = is512(a, '1');
            // A digit's low four bits are its value: the table says whether it may come second.
            const __mmask64 plainStart = one & in512(b, '0', 10) & allowedAt(allowedTable, b);
            __mmask64 wide = 0;
            __m512i c;
            __m512i d;
            if constexpr (kWritten) {
                c = load512(p + 2);
                d = load512(p + 3);
                const __mmask64 bLead = is512(b, kWideLead);
                const __mmask64 cSecond = is512(c, kWideSecond);
                wide = (is512(a, kWideLead) & is512(b, kWideSecond) & is512(c, kWideZero + 1)) |
                       (one & bLead & cSecond & in512(d, kWideZero, 10));
            }
            // Bit k of `digits`: byte k + 2 is a digit, for k up to 127.
            const unsigned __int128 digits =
                in512(load512(p + 2), '0', 10) |
                static_cast<unsigned __int128>(in512(load512(p + 66), '0', 10)) << 64;
            unsigned __int128 runs = digits & (digits >> 1);
            runs &= runs >> 2;
            runs &= runs >> 4;
            runs &= digits >> 8;
            const std::uint64_t plain = plainStart & static_cast<std::uint64_t>(runs);
            std::uint64_t candidates = plain;
            if constexpr (kWritten) {
                const std::uint64_t rest = plainStart & ~plain;
                {
                    const __mmask64 separatorAfterThree = is512(d, ' ') | is512(d, '-') |
                                                          is512(d, '.') | is512(d, 0xE3) |
                                                          is512(d, kWideLead) | is512(d, 0xE2);
                    // Bit k: a full-width digit begins at byte k + 2.
                    const std::uint64_t wideDigit = is512(c, kWideLead) & is512(d, kWideSecond) &
                                                    in512(load512(p + 4), kWideZero, 10);
                    // Bit k: one begins in bytes k + 2 to k + 10. Past the block's end this is not
                    // known, and the last places are handed to the matcher.
                    std::uint64_t near = wideDigit | wideDigit >> 1;
                    near |= near >> 2;
                    near |= near >> 4;
                    near |= wideDigit >> 8;
                    near |= 0xFF00000000000000ull;
                    candidates |= rest & (separatorAfterThree | near);
                }
                candidates |= wide;
            }
            const __m512i base = _mm512_set1_epi16(static_cast<short>(i - roundStart));
            const auto low = static_cast<__mmask32>(candidates);
            const auto high = static_cast<__mmask32>(candidates >> 32);
            _mm512_storeu_si512(plainFlags + count,
                                _mm512_maskz_compress_epi8(candidates, _mm512_movm_epi8(plain)));
            _mm512_storeu_si512(offsets + count,
                                _mm512_maskz_compress_epi16(low, _mm512_add_epi16(iotaLow, base)));
            count += static_cast<std::size_t>(__builtin_popcount(low));
            _mm512_storeu_si512(offsets + count, _mm512_maskz_compress_epi16(
                                                     high, _mm512_add_epi16(iotaHigh, base)));
            count += static_cast<std::size_t>(__builtin_popcount(high));
        }
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t at = roundStart + offsets[k];
            if (!batch.takeOne(at, plainFlags[k] != 0)) {
                // Full, or past what the bytes at hand decide: the search goes on from here.
                i = at;
                return;
            }
        }
    }
}
#endif

} // namespace

void NumberScanner::limitPath(Path widest)
{
#ifdef QORVANE_X86
    g_pathLimit = static_cast<int>(widest);
#else
    (void)widest;
#endif
}

NumberScanner::NumberScanner(const RecognitionRule& rule)
    : m_rule(rule)
{
}

std::size_t NumberScanner::find(std::string_view text, std::size_t& from, bool textEnds, Match* out,
                                std::size_t capacity) const
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    if (capacity == 0 || from >= n) {
        from = std::max(from, n);
        return 0;
    }
    const Matcher matcher(m_rule, text, textEnds);
    constexpr std::size_t kDecided = kLongestMatch + kLookahead;
    const std::size_t last = n >= kDecided ? n - kDecided : 0;
    Batch batch{matcher, s, last, from, out, 0, capacity};
    std::size_t i = from;
#ifdef QORVANE_X86
    const Path path = widestPath();
    if (n >= kDecided && path == Path::Avx512) {
        if (m_rule.writtenForms)
            avx512Scan<true>(batch, m_rule, n, i);
        else
            avx512Scan<false>(batch, m_rule, n, i);
    }
    // The last bytes of a long text, or all of it without AVX-512.
    if (n >= kDecided && path >= Path::Avx2 && !batch.pastLast && !batch.full()) {
        if (m_rule.writtenForms)
            avx2Scan<true>(batch, m_rule, n, i);
        else
            avx2Scan<false>(batch, m_rule, n, i);
    }
    if (batch.full()) {
        from = batch.next;
        return batch.count;
    }
#endif
    // The rest one place at a time, where the end of the text may leave a place undecided.
    for (std::size_t p = std::max(i, batch.next); p < n;) {
        const unsigned char c = s[p];
        if (c != '1' && !(m_rule.writtenForms && c == kWideLead)) {
            ++p;
            continue;
        }
        Match match;
        Step step;
        if (c == '1' && p + 11 <= n && isDigit(s[p + 1]) &&
            (m_rule.secondDigits >> (s[p + 1] - '0') & 1) && nineDigits(s + p + 2)) {
            match.start = p;
            match.length = 11;
            match.plain = true;
            step = Step::Match;
        } else {
            step = matcher.at(p, match);
        }
        if (step == Step::NeedMore) {
            from = p;
            return batch.count;
        }
        if (step == Step::NoMatch) {
            ++p;
            continue;
        }
        batch.add(match);
        p = batch.next;
        if (batch.full())
            break;
    }
    from = batch.full() ? batch.next : n;
    return batch.count;
}

std::optional<NumberScanner::Match> NumberScanner::first(std::string_view text,
                                                         std::size_t from) const
{
    Match match;
    if (find(text, from, true, &match, 1) == 1)
        return match;
    return std::nullopt;
}

} // namespace qorvane
