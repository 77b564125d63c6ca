/*
 * Finds eleven-byte runs made of '1', then 3, 5 or 8, then nine digits, and tests text for UTF-8.
 * On x86 each task has AVX2 and SSE paths chosen at run time, and every build has a byte-at-a-time
 * path. In findMobileNumbers, the vector passes only mark candidate pairs in bit masks, and
 * Batch::take confirms each by its digits, keeps matches from overlapping, and stops at the output
 * capacity. The updated `from` lets a later call resume. The vector UTF-8 checks carry the
 * previous block and any character still open across block boundaries.
 */
#include "import/MobileScanner.h"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// The AVX2 and SSSE3 functions carry target attributes and are chosen by a run-time check, so the
// rest of the file builds without those instruction sets.
#define QORVANE_X86 1
#endif

namespace qorvane {
namespace {

inline bool isDigit(unsigned char c)
{
    // Subtracting '0' in unsigned char wraps every byte below '0' to a large value, so one
    // comparison bounds both ends: '/' becomes 0xFF and ':' becomes 10.
    return static_cast<unsigned char>(c - '0') <= 9;
}

inline bool isSecondDigit(unsigned char c)
{
    // This is a match's second byte. With the leading '1' and the nine digits after it, a match is
    // 11 bytes long.
    return c == '3' || c == '5' || c == '8';
}

/// p[0..8] are all decimal digits: eight at once, then the ninth.
inline bool nineDigits(const unsigned char* p)
{
    std::uint64_t x;
    // memcpy loads the eight bytes at any alignment. Their order in x does not matter, since every
    // byte is tested alike.
    std::memcpy(&x, p, sizeof x);
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull;
    // The first test keeps only bytes 0x30 to 0x3F. Adding 6 to one of them gives at most 0x45, so
    // no carry spills into the next byte.
    constexpr std::uint64_t kThrees = 0x3030303030303030ull;
    // A digit byte is 0x3_ and stays 0x3_ after adding 6; ':' to '?' move on to 0x4_.
    return (x & kHigh) == kThrees && ((x + 0x0606060606060606ull) & kHigh) == kThrees &&
           isDigit(p[8]);
}

inline bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

/// Collects matches from the candidate masks of one block: bit k stands for a '1' followed by
/// 3, 5 or 8 at `block` + k. A match starts at or after `next` (past the previous match).
struct Batch {
    // Start of the whole text. Places p, next and last count from here.
    const unsigned char* text;
    std::size_t last; // the last place a match can start
    // The lowest place a new match may start: the caller's `from` at first, then 11 past each
    // match.
    std::size_t next;
    // Receives match starts in increasing order, up to `capacity` of them.
    std::size_t* out;
    std::size_t count;
    std::size_t capacity;
    // Set when a candidate lies past `last`. Candidates arrive in increasing order, so no later
    // one can fit either.
    bool done = false;

    /// False once the batch is full or the text has no more places a match could start.
    bool take(std::size_t block, std::uint64_t mask)
    {
        while (mask != 0) {
            // ctz takes the lowest set bit, so candidates are handled in text order. The next line
            // clears that bit.
            std::size_t p = block + static_cast<std::size_t>(__builtin_ctzll(mask));
            mask &= mask - 1;
            // Skips candidates inside the previous match or before `from`. A match at 100 sets
            // next to 111, so a "13" at 105 is ignored.
            if (p < next)
                continue;
            // The 16-byte pass can mark candidates in the last ten bytes, where eleven no longer
            // fit.
            if (p > last) {
                done = true;
                return false;
            }
            // Reads bytes p+2 to p+10. Since p is at most last, which is n-11, these stay inside
            // the text. Every path's candidates are confirmed here.
            if (nineDigits(text + p + 2)) {
                out[count++] = p;
                next = p + 11;
                // The rest of this mask is left unread. The next call resumes at `next`, past this
                // match.
                if (count == capacity)
                    return false;
            }
        }
        return true;
    }
};

#ifdef QORVANE_X86
__attribute__((target("avx2"))) inline std::uint32_t digitMask(const unsigned char* p)
{
    // Bit j is set only for a digit. '7' becomes 7 and min(7, 9) equals it. 'A' becomes 17, whose
    // min with 9 does not equal it.
    __m256i v = _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                                _mm256_set1_epi8('0'));
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(v, _mm256_set1_epi8(9)), v)));
}

/// 32 places at a time, with the nine digits after each candidate checked on bit masks: bit j
/// of `runs` is set when bytes j to j + 8 are all digits.
__attribute__((target("avx2"))) void avx2Scan(Batch& batch, std::size_t n, std::size_t& i)
{
    const __m256i one = _mm256_set1_epi8('1');
    const __m256i three = _mm256_set1_epi8('3');
    const __m256i five = _mm256_set1_epi8('5');
    const __m256i eight = _mm256_set1_epi8('8');
    // Each round needs 64 readable bytes. Shorter texts are left to SSE2 and the byte loop, with i
    // unchanged.
    if (i + 64 > n)
        return;
    // `high` carries the mask of bytes i+32 to i+63 into the next round, where it becomes `low`,
    // so each byte is classified once.
    std::uint64_t high = digitMask(batch.text + i);
    for (; i + 64 <= n; i += 32) {
        const std::uint64_t low = high;
        high = digitMask(batch.text + i + 32);
        // Bit j covers byte i+j up to j = 63. That is enough for a candidate at i+31, whose digits
        // end at i+41.
        const std::uint64_t digits = low | high << 32;
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(batch.text + i));
        // Loading at i+1 puts each byte's follower in the same lane, so lane k pairs byte i+k with
        // byte i+k+1.
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(batch.text + i + 1));
        __m256i second = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(b, three), _mm256_cmpeq_epi8(b, five)),
            _mm256_cmpeq_epi8(b, eight));
        auto candidates = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, one), second)));
        if (candidates == 0)
            continue;
        // Each step doubles the run. Here bit j means bytes j and j+1 are digits. After >>2 it
        // means j to j+3, after >>4 j to j+7, and `digits >> 8` adds byte j+8.
        std::uint64_t runs = digits & (digits >> 1);
        runs &= runs >> 2;
        runs &= runs >> 4;
        runs &= digits >> 8;
        // The shift moves the run that starts two bytes after a candidate onto the candidate's
        // bit. A candidate at k = 5 needs runs bit 7, which covers bytes 7 to 15.
        std::uint64_t matches = candidates & (runs >> 2);
        // When take stops, findMobileNumbers sees done or a full batch and scans no further.
        if (matches != 0 && !batch.take(i, matches))
            return;
    }
}

bool hasAvx2()
{
    static const bool avx2 = [] {
        // Fills in the processor data that __builtin_cpu_supports reads. The static keeps the
        // answer, so this runs once.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}
#endif

#ifdef __SSE2__
void sse2Scan(Batch& batch, std::size_t n, std::size_t& i)
{
    const __m128i one = _mm_set1_epi8('1');
    const __m128i three = _mm_set1_epi8('3');
    const __m128i five = _mm_set1_epi8('5');
    const __m128i eight = _mm_set1_epi8('8');
    // The second load reads bytes i+1 to i+16, so the last block must end one byte before n.
    for (; i + 17 <= n; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(batch.text + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(batch.text + i + 1));
        __m128i second =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, three), _mm_cmpeq_epi8(b, five)),
                         _mm_cmpeq_epi8(b, eight));
        auto mask = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, one), second)));
        // These candidates may lack their digits. take filters them with nineDigits.
        if (mask != 0 && !batch.take(i, mask))
            return;
    }
}
#endif

} // namespace

std::size_t findMobileNumbers(std::string_view text, std::size_t& from, std::size_t* out,
                              std::size_t capacity)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // No room returns at once and leaves `from` as it was.
    if (capacity == 0)
        return 0;
    // n < 11 is tested first so n - 11 cannot wrap. For n = 11, only from = 0 can match.
    if (n < 11 || from > n - 11)
        return 0;
    Batch batch{s, n - 11, from, out, 0, capacity};
    std::size_t i = from;
#ifdef QORVANE_X86
    // Each stage leaves i at the first block it did not scan. The next stage continues there only
    // if the batch is neither done nor full.
    if (hasAvx2())
        avx2Scan(batch, n, i);
#endif
#ifdef __SSE2__
    if (!batch.done && batch.count < capacity)
        sse2Scan(batch, n, i);
#endif
    // The last few bytes, one at a time.
    for (; !batch.done && batch.count < capacity && i <= batch.last; ++i) {
        if (s[i] == '1' && isSecondDigit(s[i + 1]))
            batch.take(i, 1);
    }
    // After a full batch this is just past the last match, so a repeated call neither repeats it
    // nor skips past later ones.
    from = batch.next;
    return batch.count;
}

std::size_t findMobileNumber(std::string_view text, std::size_t from)
{
    std::size_t at = 0;
    // `from` is a copy, so the caller's position is not advanced.
    return findMobileNumbers(text, from, &at, 1) == 1 ? at : std::string_view::npos;
}

namespace {

bool scalarIsUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
#ifdef __SSE2__
        // movemask gathers the 16 high bits. Zero means 16 ASCII bytes are skipped at once.
        // Otherwise ctz jumps to the first byte at or above 0x80.
        while (end - p >= 16) {
            auto mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
            if (mask != 0) {
                p += __builtin_ctz(mask);
                break;
            }
            p += 16;
        }
#endif
        // Covers ASCII runs shorter than 16 bytes and the build without SSE2.
        while (p < end && *p < 0x80)
            ++p;
        // A run of multibyte characters (Chinese text) without going back to the ASCII path.
        while (p < end && *p >= 0x80) {
            const unsigned c = *p;
            const std::ptrdiff_t left = end - p;
            // These lead bytes accept any continuation byte 80 to BF. For example, E4 B8 AD
            // advances 3. `left` keeps every read inside the text.
            if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
                if (left < 3 || !isContinuation(p[1]) || !isContinuation(p[2]))
                    return false;
                p += 3;
            } else if (c >= 0xC2 && c <= 0xDF) {
                if (left < 2 || !isContinuation(p[1]))
                    return false;
                p += 2;
            } else if (c == 0xE0 || c == 0xED) {
                // E0: no overlong forms below U+0800; ED: no surrogates.
                if (left < 3 || !isContinuation(p[2]) ||
                    (c == 0xE0 ? (p[1] < 0xA0 || p[1] > 0xBF) : (p[1] < 0x80 || p[1] > 0x9F)))
                    return false;
                p += 3;
            } else if (c >= 0xF0 && c <= 0xF4) {
                // F0: no overlong forms below U+10000; F4: nothing past U+10FFFF.
                const unsigned low = c == 0xF0 ? 0x90 : 0x80;
                const unsigned high = c == 0xF4 ? 0x8F : 0xBF;
                if (left < 4 || p[1] < low || p[1] > high || !isContinuation(p[2]) ||
                    !isContinuation(p[3]))
                    return false;
                p += 4;
            } else {
                // A stray continuation byte 80 to BF, C0, C1 or F5 to FF.
                return false;
            }
        }
    }
    return true;
}

} // namespace

#ifdef QORVANE_X86
// The lookup-table check of Keiser and Lemire ("Validating UTF-8 in less than one instruction
// per byte"): each byte is judged with the one to three bytes before it, 16 at a time.
namespace {

// One bit per error class, so three table lookups can be ANDed. Each byte1Low entry contains
// kCarry, so those classes are decided by the high nibbles alone.
constexpr std::uint8_t kTooShort = 1 << 0;
constexpr std::uint8_t kTooLong = 1 << 1;
constexpr std::uint8_t kOverlong3 = 1 << 2;
constexpr std::uint8_t kTooLarge = 1 << 3;
constexpr std::uint8_t kSurrogate = 1 << 4;
constexpr std::uint8_t kOverlong2 = 1 << 5;
constexpr std::uint8_t kTooLarge1000 = 1 << 6;
constexpr std::uint8_t kOverlong4 = 1 << 6;
constexpr std::uint8_t kTwoConts = 1 << 7;
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

inline __m128i table(std::uint8_t a0, std::uint8_t a1, std::uint8_t a2, std::uint8_t a3,
                     std::uint8_t a4, std::uint8_t a5, std::uint8_t a6, std::uint8_t a7,
                     std::uint8_t a8, std::uint8_t a9, std::uint8_t a10, std::uint8_t a11,
                     std::uint8_t a12, std::uint8_t a13, std::uint8_t a14, std::uint8_t a15)
{
    // _mm_setr_epi8 puts a0 in lane 0, so _mm_shuffle_epi8 with a nibble value k as index picks
    // entry k.
    return _mm_setr_epi8(static_cast<char>(a0), static_cast<char>(a1), static_cast<char>(a2),
                         static_cast<char>(a3), static_cast<char>(a4), static_cast<char>(a5),
                         static_cast<char>(a6), static_cast<char>(a7), static_cast<char>(a8),
                         static_cast<char>(a9), static_cast<char>(a10), static_cast<char>(a11),
                         static_cast<char>(a12), static_cast<char>(a13), static_cast<char>(a14),
                         static_cast<char>(a15));
}

__attribute__((target("ssse3"))) inline __m128i highNibbles(__m128i v)
{
    // The 16-bit shift moves bits across byte boundaries. The mask keeps each byte's own high
    // nibble, so 0xE4 becomes 0x0E.
    return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F));
}

// `previous` is the last block. `error` accumulates over all blocks. `incomplete` marks a
// character left open at the end of the last block.
struct Utf8Check {
    __m128i byte1High;
    __m128i byte1Low;
    __m128i byte2High;
    __m128i incompleteMax;
    __m128i previous;
    __m128i error;
    __m128i incomplete;
};

__attribute__((target("ssse3"))) inline void checkBlock(Utf8Check& c, __m128i input)
{
    if (_mm_movemask_epi8(input) == 0) {
        // ASCII: only a character left open by the previous block can be wrong here.
        c.error = _mm_or_si128(c.error, c.incomplete);
    } else {
        // For each lane this gives the byte one place before it. Lane 0 takes the last byte of the
        // previous block.
        __m128i prev1 = _mm_alignr_epi8(input, c.previous, 15);
        // A lane keeps only the error bits all three lookups agree on: the high and low nibble of
        // the byte before, and this byte's high nibble.
        __m128i special = _mm_and_si128(
            _mm_and_si128(_mm_shuffle_epi8(c.byte1High, highNibbles(prev1)),
                          _mm_shuffle_epi8(c.byte1Low, _mm_and_si128(prev1, _mm_set1_epi8(0x0F)))),
            _mm_shuffle_epi8(c.byte2High, highNibbles(input)));
        __m128i prev2 = _mm_alignr_epi8(input, c.previous, 14);
        __m128i prev3 = _mm_alignr_epi8(input, c.previous, 13);
        // A saturating subtract of 0x60 leaves the high bit set only when the byte two back is at
        // least 0xE0: 0xE4 gives 0x84, 0xC3 gives 0x63. Likewise `fourth` tests for at least 0xF0
        // three back.
        __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
        __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
        __m128i must23 =
            _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
        // must23 is 0x80, the kTwoConts bit, where a further continuation is required. XOR clears
        // it where `special` agrees and leaves a set bit where only one of them expects it.
        c.error = _mm_or_si128(c.error, _mm_xor_si128(must23, special));
        // Nonzero only in the last three lanes, for a lead byte too close to the end: a last byte
        // 0xE4 minus 0xBF gives 0x25. A following non-ASCII block checks those bytes itself.
        c.incomplete = _mm_subs_epu8(input, c.incompleteMax);
    }
    // Kept so the next block can see the three bytes before its first lane.
    c.previous = input;
}

__attribute__((target("ssse3"))) inline bool hasError(__m128i error)
{
    // The mask is 0xFFFF only when every byte of error is zero.
    return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) != 0xFFFF;
}

Utf8Check utf8Tables()
{
    Utf8Check c{};
    c.byte1High = table(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
                        kTooLong, kTwoConts, kTwoConts, kTwoConts, kTwoConts,
                        kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
                        kTooShort | kTooLarge | kTooLarge1000 | kOverlong4);
    constexpr std::uint8_t kLarge = kCarry | kTooLarge | kTooLarge1000;
    c.byte1Low = table(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry,
                       kCarry, kCarry | kTooLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge,
                       kLarge, kLarge, kLarge | kSurrogate, kLarge, kLarge);
    constexpr std::uint8_t kCont1000 =
        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4;
    constexpr std::uint8_t kCont1001 = kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge;
    constexpr std::uint8_t kCont101 = kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge;
    c.byte2High = table(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                        kTooShort, kCont1000, kCont1001, kCont101, kCont101, kTooShort, kTooShort,
                        kTooShort, kTooShort);
    // The text may not end inside a character: its last three bytes are checked against these.
    c.incompleteMax = table(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                            0xFF, 0xF0 - 1, 0xE0 - 1, 0xC0 - 1);
    return c;
}

__attribute__((target("ssse3"))) bool ssse3IsUtf8(const unsigned char* p, std::size_t n)
{
    Utf8Check c = utf8Tables();
    // Zero acts as ASCII before the text, so nothing is open before its first byte.
    c.previous = _mm_setzero_si128();
    c.error = _mm_setzero_si128();
    c.incomplete = _mm_setzero_si128();

    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        checkBlock(c, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        // An early look now and then, so a GB18030 file is told apart without reading it all.
        if ((i & 0xFFFF) == 0 && hasError(c.error))
            return false;
    }
    if (i < n) {
        // The tail, padded with spaces (ASCII: it ends nothing and begins nothing).
        alignas(16) unsigned char last[16];
        std::memset(last, ' ', sizeof last);
        std::memcpy(last, p + i, n - i);
        checkBlock(c, _mm_load_si128(reinterpret_cast<const __m128i*>(last)));
    }
    // incomplete is added because the text ends here, closing any character left open.
    return !hasError(_mm_or_si128(c.error, c.incomplete));
}

struct Utf8Check256 {
    __m256i byte1High;
    __m256i byte1Low;
    __m256i byte2High;
    __m256i incompleteMax;
    __m256i previous;
    __m256i error;
    __m256i incomplete;
};

__attribute__((target("avx2"))) inline __m256i highNibbles256(__m256i v)
{
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

/// The bytes of `input` moved up by N, with the last N of `previous` in front.
template <int N>
__attribute__((target("avx2"))) inline __m256i before(__m256i input, __m256i previous)
{
    // _mm256_alignr_epi8 shifts within each 128-bit half. The permute pairs input's low half with
    // previous's high half, so lane 16 gets input byte 15 and lane 0 gets previous byte 31 when N
    // is 1.
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - N);
}

__attribute__((target("avx2"))) inline void checkBlock256(Utf8Check256& c, __m256i input)
{
    if (_mm256_movemask_epi8(input) == 0) {
        c.error = _mm256_or_si256(c.error, c.incomplete);
    } else {
        __m256i prev1 = before<1>(input, c.previous);
        __m256i special = _mm256_and_si256(
            _mm256_and_si256(
                _mm256_shuffle_epi8(c.byte1High, highNibbles256(prev1)),
                _mm256_shuffle_epi8(c.byte1Low, _mm256_and_si256(prev1, _mm256_set1_epi8(0x0F)))),
            _mm256_shuffle_epi8(c.byte2High, highNibbles256(input)));
        __m256i third = _mm256_subs_epu8(before<2>(input, c.previous),
                                         _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
        __m256i fourth = _mm256_subs_epu8(before<3>(input, c.previous),
                                          _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
        __m256i must23 = _mm256_and_si256(_mm256_or_si256(third, fourth),
                                          _mm256_set1_epi8(static_cast<char>(0x80)));
        c.error = _mm256_or_si256(c.error, _mm256_xor_si256(must23, special));
        c.incomplete = _mm256_subs_epu8(input, c.incompleteMax);
    }
    c.previous = input;
}

__attribute__((target("avx2"))) inline bool hasError256(__m256i error)
{
    // testz is true only when every bit of error is zero.
    return !_mm256_testz_si256(error, error);
}

__attribute__((target("avx2"))) bool avx2IsUtf8(const unsigned char* p, std::size_t n)
{
    const Utf8Check small = utf8Tables();
    Utf8Check256 c;
    // _mm256_shuffle_epi8 looks up within each half, so each 16-entry table is copied into both
    // halves.
    c.byte1High = _mm256_broadcastsi128_si256(small.byte1High);
    c.byte1Low = _mm256_broadcastsi128_si256(small.byte1Low);
    c.byte2High = _mm256_broadcastsi128_si256(small.byte2High);
    c.incompleteMax =
        _mm256_setr_m128i(_mm_set1_epi8(static_cast<char>(0xFF)), small.incompleteMax);
    c.previous = _mm256_setzero_si256();
    c.error = _mm256_setzero_si256();
    c.incomplete = _mm256_setzero_si256();

    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        checkBlock256(c, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
        if ((i & 0xFFFF) == 0 && hasError256(c.error))
            return false;
    }
    if (i < n) {
        alignas(32) unsigned char last[32];
        std::memset(last, ' ', sizeof last);
        std::memcpy(last, p + i, n - i);
        checkBlock256(c, _mm256_load_si256(reinterpret_cast<const __m256i*>(last)));
    }
    return !hasError256(_mm256_or_si256(c.error, c.incomplete));
}

} // namespace
#endif

bool isUtf8(std::string_view text)
{
#ifdef QORVANE_X86
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    // Tries AVX2, then SSSE3, then the byte loop. Both feature answers are kept in statics and
    // computed once.
    if (hasAvx2())
        return avx2IsUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    if (ssse3)
        return ssse3IsUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size());
#endif
    return scalarIsUtf8(text);
}

} // namespace qorvane
