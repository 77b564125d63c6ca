#include "numbers/NumberScanner.h"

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
        int d = digitAt(q, length);
        if (d != 1)
            return d == kNeedMore ? Step::NeedMore : Step::NoMatch;
        q += length;
        d = digitAt(q, length);
        if (d < 0 || !(m_rule.secondDigits >> d & 1))
            return d == kNeedMore ? Step::NeedMore : Step::NoMatch;
        q += length;
        int count = 2;
        while (count < 11) {
            d = digitAt(q, length);
            if (d == kNeedMore)
                return Step::NeedMore;
            if (d < 0)
                break;
            q += length;
            ++count;
        }
        if (count == 11) {
            match = {p, static_cast<std::uint32_t>(q - p), q - p == 11};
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
                d = digitAt(q, length);
                if (d < 0)
                    return d == kNeedMore ? Step::NeedMore : Step::NoMatch;
                q += length;
            }
        }
        d = digitAt(q, length);
        if (d == kNeedMore)
            return Step::NeedMore;
        if (d >= 0)
            return Step::NoMatch;
        match = {p, static_cast<std::uint32_t>(q - p), false};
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
        static constexpr std::string_view kSeparators[] = {
            " ", "-", ".", "\u3000", "\uFF0D", "\u2013",
        };
        if (i >= m_n)
            return m_ends ? 0 : kNeedMore;
        const std::string_view rest(reinterpret_cast<const char*>(m_s + i), m_n - i);
        bool cut = false;
        for (std::size_t k = 0; k < std::size(kSeparators); ++k) {
            const std::string_view separator = kSeparators[k];
            if (rest.starts_with(separator)) {
                length = separator.size();
                return static_cast<int>(k) + 1;
            }
            cut = cut || (rest.size() < separator.size() && separator.starts_with(rest));
        }
        return cut && !m_ends ? kNeedMore : 0;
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

    /// Looks at the candidates of one block: bit k of `candidates` stands for block + k, of
    /// `plain` for a candidate known to be 11 ASCII digits. False once no more are wanted here.
    bool take(std::size_t block, std::uint64_t candidates, std::uint64_t plain)
    {
        while (candidates != 0) {
            const int bit = __builtin_ctzll(candidates);
            candidates &= candidates - 1;
            const std::size_t p = block + static_cast<std::size_t>(bit);
            if (p < next)
                continue;
            if (p > last) {
                pastLast = true;
                return false;
            }
            if (plain >> bit & 1) {
                add({p, 11, true});
            } else {
                NumberScanner::Match match;
                if (matcher.at(p, match) == Step::Match)
                    add(match);
            }
            if (full())
                return false;
        }
        return true;
    }
};

#ifdef QORVANE_X86
bool hasAvx2()
{
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}

/// One bit per byte of a 32-byte block: what the scan asks of each byte.
struct BlockMasks {
    std::uint32_t digit = 0;   // '0' to '9'
    std::uint32_t one = 0;     // '1'
    std::uint32_t allowed = 0; // an allowed second digit
    std::uint32_t lead = 0;    // EF, the lead byte of a full-width character
    std::uint32_t second = 0;  // BC
    std::uint32_t wideLow = 0; // 90 to 99, the last byte of a full-width digit
    std::uint32_t wideOne = 0; // 91
};

struct Avx2Constants {
    __m256i zero;
    __m256i nine;
    __m256i one;
    __m256i allowedTable;
    __m256i lead;
    __m256i second;
    __m256i wideZero;
    __m256i wideOne;
};

__attribute__((target("avx2"))) inline std::uint32_t mask(__m256i v)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
}

template <bool kWritten>
__attribute__((target("avx2"))) inline BlockMasks blockMasks(const unsigned char* p,
                                                             const Avx2Constants& k)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i fromZero = _mm256_sub_epi8(v, k.zero);
    const __m256i digit = _mm256_cmpeq_epi8(_mm256_min_epu8(fromZero, k.nine), fromZero);
    BlockMasks m;
    m.digit = mask(digit);
    m.one = mask(_mm256_cmpeq_epi8(v, k.one));
    // A digit's low four bits are its value: the table says whether it may come second.
    m.allowed = mask(_mm256_and_si256(digit, _mm256_shuffle_epi8(k.allowedTable, v)));
    if constexpr (kWritten) {
        const __m256i fromWideZero = _mm256_sub_epi8(v, k.wideZero);
        m.lead = mask(_mm256_cmpeq_epi8(v, k.lead));
        m.second = mask(_mm256_cmpeq_epi8(v, k.second));
        m.wideLow = mask(_mm256_cmpeq_epi8(_mm256_min_epu8(fromWideZero, k.nine), fromWideZero));
        m.wideOne = mask(_mm256_cmpeq_epi8(v, k.wideOne));
    }
    return m;
}

__attribute__((target("avx2"))) inline __m256i byteIs(__m256i v, unsigned char c)
{
    return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(c)));
}

inline std::uint64_t join(std::uint32_t low, std::uint32_t high)
{
    return low | static_cast<std::uint64_t>(high) << 32;
}

/// Bit j of the result: byte j + 3 begins a separator (space, '-', '.', or the lead byte of
/// U+3000, "－" or "–").
__attribute__((target("avx2"))) inline std::uint32_t separatorsAfterThree(const unsigned char* p)
{
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 3));
    return mask(_mm256_or_si256(_mm256_or_si256(_mm256_or_si256(byteIs(d, ' '), byteIs(d, '-')),
                                                _mm256_or_si256(byteIs(d, '.'), byteIs(d, 0xE3))),
                                _mm256_or_si256(byteIs(d, 0xEF), byteIs(d, 0xE2))));
}

/// 32 places at a time, every byte classified once and the places judged on bit masks over this
/// block and the next. A plain candidate is a '1' followed by an allowed second digit; bit j of
/// `runs` is set when bytes j to j + 8 are all digits, so a candidate with runs at j + 2 is 11
/// ASCII digits. With written forms, the places that may still begin one go to the matcher: a
/// full-width "１", a '1' before a full-width digit, and a plain candidate whose third digit a
/// separator follows or that has a full-width digit within reach.
template <bool kWritten>
__attribute__((target("avx2"))) void avx2Scan(Batch& batch, const RecognitionRule& rule,
                                              std::size_t n, std::size_t& i)
{
    if (i + 64 > n)
        return;
    alignas(16) char table[16] = {};
    for (int d = 0; d <= 9; ++d)
        table[d] = (rule.secondDigits >> d & 1) ? static_cast<char>(0xFF) : 0;
    const Avx2Constants k{
        _mm256_set1_epi8('0'),
        _mm256_set1_epi8(9),
        _mm256_set1_epi8('1'),
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table))),
        _mm256_set1_epi8(static_cast<char>(kWideLead)),
        _mm256_set1_epi8(static_cast<char>(kWideSecond)),
        _mm256_set1_epi8(static_cast<char>(kWideZero)),
        _mm256_set1_epi8(static_cast<char>(kWideZero + 1)),
    };
    BlockMasks next = blockMasks<kWritten>(batch.text + i, k);
    for (; i + 64 <= n; i += 32) {
        const BlockMasks cur = next;
        next = blockMasks<kWritten>(batch.text + i + 32, k);
        const std::uint64_t one = join(cur.one, next.one);
        const std::uint64_t plainStart = one & join(cur.allowed, next.allowed) >> 1;
        std::uint64_t wide = 0;
        if constexpr (kWritten) {
            const std::uint64_t wideLead =
                join(cur.lead, next.lead) & join(cur.second, next.second) >> 1;
            wide = (wideLead & join(cur.wideOne, next.wideOne) >> 2) |
                   (one & (wideLead & join(cur.wideLow, next.wideLow) >> 2) >> 1);
        }
        if (((plainStart | wide) & 0xFFFFFFFFu) == 0)
            continue;
        const std::uint64_t digits = join(cur.digit, next.digit);
        std::uint64_t runs = digits & (digits >> 1);
        runs &= runs >> 2;
        runs &= runs >> 4;
        runs &= digits >> 8;
        const std::uint64_t plain = plainStart & (runs >> 2) & 0xFFFFFFFFu;
        std::uint64_t candidates = plain;
        if constexpr (kWritten) {
            const std::uint64_t rest = plainStart & ~plain & 0xFFFFFFFFu;
            if (rest != 0) {
                const std::uint64_t wideDigit = join(cur.lead, next.lead) &
                                                join(cur.second, next.second) >> 1 &
                                                join(cur.wideLow, next.wideLow) >> 2;
                // Bit j: a full-width digit begins somewhere in bytes j to j + 8.
                std::uint64_t near = wideDigit | wideDigit >> 1;
                near |= near >> 2;
                near |= near >> 4;
                near |= wideDigit >> 8;
                candidates |= rest & (separatorsAfterThree(batch.text + i) | near >> 2);
            }
            candidates |= wide & 0xFFFFFFFFu;
        }
        if (candidates != 0 && !batch.take(i, candidates, plain))
            return;
    }
}
#endif

} // namespace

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
    if (n >= kDecided && hasAvx2()) {
        if (m_rule.writtenForms)
            avx2Scan<true>(batch, m_rule, n, i);
        else
            avx2Scan<false>(batch, m_rule, n, i);
        if (batch.full()) {
            from = batch.next;
            return batch.count;
        }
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
            match = {p, 11, true};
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

std::string_view NumberScanner::writtenDigits(std::string_view text, const Match& match,
                                              char (&buffer)[11])
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t count = 0;
    for (std::size_t i = match.start, end = match.start + match.length; i < end && count < 11;) {
        if (isDigit(s[i])) {
            buffer[count++] = static_cast<char>(s[i]);
            ++i;
        } else if (s[i] == kWideLead && i + 2 < end && s[i + 1] == kWideSecond &&
                   static_cast<unsigned char>(s[i + 2] - kWideZero) <= 9) {
            buffer[count++] = static_cast<char>('0' + (s[i + 2] - kWideZero));
            i += 3;
        } else {
            ++i;
        }
    }
    return {buffer, count};
}

} // namespace qorvane
