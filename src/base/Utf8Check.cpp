/*
 * Decides whether a byte string is well-formed UTF-8: no overlong forms, no surrogates, nothing
 * past U+10FFFF and no character cut off at the end. isUtf8 takes, on every call, the widest path
 * that both the CPU supports and g_widest allows: AVX-512, AVX2 or SSSE3 vector checks, or a byte
 * loop. The three vector checks share the tables built by utf8Tables and the same per-block step.
 * Between blocks they carry the previous block, an accumulated error mask and the mask of
 * characters left open. limitUtf8Path lowers the ceiling through the shared atomic.
 */
#include "base/Utf8Check.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Set only on x86; without it just the scalar loop is compiled and used.
#define QORVANE_X86 1
#endif

namespace qorvane {
namespace {

// This is the ceiling on the path isUtf8 may take. It starts at the widest, and it is atomic so
// limitUtf8Path may change it while other threads check text.
std::atomic<Utf8Path> g_widest{Utf8Path::Avx512};

inline bool isContinuation(unsigned char c)
{
    // Continuation bytes have the bit pattern 10xxxxxx.
    return (c & 0xC0) == 0x80;
}

#ifdef QORVANE_X86
bool hasAvx2()
{
    // The CPU is probed once; later calls reuse the stored answer.
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}
#endif

} // namespace

namespace {

bool scalarIsUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
#ifdef __SSE2__
        // movemask gathers each byte's top bit, so a zero mask means 16 ASCII bytes are skipped at
        // once. With mask 0b1000, ctz gives 3, and p stops on the first byte that is not ASCII.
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
        while (p < end && *p < 0x80)
            ++p;
        // A run of multibyte characters (Chinese text) without going back to the ASCII path.
        while (p < end && *p >= 0x80) {
            const unsigned c = *p;
            const std::ptrdiff_t left = end - p;
            // Common three-byte leads, whose second byte may be any continuation byte, are tested
            // first.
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
                return false;
            }
        }
    }
    // Empty text, or text that ran out exactly at a character's end, is valid.
    return true;
}

} // namespace

#ifdef QORVANE_X86
// The lookup-table check of Keiser and Lemire ("Validating UTF-8 in less than one instruction
// per byte"): each byte is judged with the one to three bytes before it, 16 at a time.
namespace {

// Each bit names one kind of error that a pair of bytes (previous and current) can show. A bit
// survives only when all three lookups in checkBlock set it.
constexpr std::uint8_t kTooShort = 1 << 0;
constexpr std::uint8_t kTooLong = 1 << 1;
constexpr std::uint8_t kOverlong3 = 1 << 2;
constexpr std::uint8_t kTooLarge = 1 << 3;
constexpr std::uint8_t kSurrogate = 1 << 4;
constexpr std::uint8_t kOverlong2 = 1 << 5;
constexpr std::uint8_t kTooLarge1000 = 1 << 6;
constexpr std::uint8_t kOverlong4 = 1 << 6;
constexpr std::uint8_t kTwoConts = 1 << 7;
// These errors depend only on the high nibble of the first byte, so every byte1Low entry carries
// them and the low nibble never clears them.
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

inline __m128i table(std::uint8_t a0, std::uint8_t a1, std::uint8_t a2, std::uint8_t a3,
                     std::uint8_t a4, std::uint8_t a5, std::uint8_t a6, std::uint8_t a7,
                     std::uint8_t a8, std::uint8_t a9, std::uint8_t a10, std::uint8_t a11,
                     std::uint8_t a12, std::uint8_t a13, std::uint8_t a14, std::uint8_t a15)
{
    // _mm_setr_epi8 puts a0 in the lowest byte, so a pshufb index n, a nibble value, selects a<n>.
    return _mm_setr_epi8(static_cast<char>(a0), static_cast<char>(a1), static_cast<char>(a2),
                         static_cast<char>(a3), static_cast<char>(a4), static_cast<char>(a5),
                         static_cast<char>(a6), static_cast<char>(a7), static_cast<char>(a8),
                         static_cast<char>(a9), static_cast<char>(a10), static_cast<char>(a11),
                         static_cast<char>(a12), static_cast<char>(a13), static_cast<char>(a14),
                         static_cast<char>(a15));
}

__attribute__((target("ssse3"))) inline __m128i highNibbles(__m128i v)
{
    // The shift works on 16-bit lanes and pulls bits in from the neighbouring byte; the mask keeps
    // just the high nibble, so 0xE3 gives 0x0E.
    return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F));
}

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
        // prev1 holds, for each byte, the byte before it; the first comes from the last byte of
        // the previous block.
        __m128i prev1 = _mm_alignr_epi8(input, c.previous, 15);
        __m128i special = _mm_and_si128(
            _mm_and_si128(_mm_shuffle_epi8(c.byte1High, highNibbles(prev1)),
                          _mm_shuffle_epi8(c.byte1Low, _mm_and_si128(prev1, _mm_set1_epi8(0x0F)))),
            _mm_shuffle_epi8(c.byte2High, highNibbles(input)));
        __m128i prev2 = _mm_alignr_epi8(input, c.previous, 14);
        __m128i prev3 = _mm_alignr_epi8(input, c.previous, 13);
        // The saturating subtraction leaves the top bit set only for a lead of 0xE0 or more. 0xE3
        // − 0x60 = 0x83 has it, and 0x41 gives 0.
        __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
        __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
        __m128i must23 =
            _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
        // must23 uses the same bit as kTwoConts. A continuation byte that is required two or three
        // bytes after a lead cancels out, and one that is missing or unexpected is left standing.
        c.error = _mm_or_si128(c.error, _mm_xor_si128(must23, special));
        // This is nonzero only where one of the last three bytes is a lead with too few bytes left
        // in the block: 0xC3 − 0xBF = 4 in the last place. It is ORed into `error` only if the
        // next block is ASCII or the text ends, since a non-ASCII next block catches this through
        // kTooShort.
        c.incomplete = _mm_subs_epu8(input, c.incompleteMax);
    }
    c.previous = input;
}

__attribute__((target("ssse3"))) inline bool hasError(__m128i error)
{
    // Any nonzero byte makes the compare mask fall short of 0xFFFF.
    return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) != 0xFFFF;
}

// utf8Tables builds 16-entry lookups indexed by a nibble. The other members start at zero, and
// each check function sets them again.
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

// The target attribute allows SSSE3 instructions beyond the build's baseline; isUtf8 calls this
// only after checking the CPU.
__attribute__((target("ssse3"))) bool ssse3IsUtf8(const unsigned char* p, std::size_t n)
{
    Utf8Check c = utf8Tables();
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
    // The tail holds at most 15 bytes.
    if (i < n) {
        // The tail, padded with spaces (ASCII: it ends nothing and begins nothing).
        alignas(16) unsigned char last[16];
        std::memset(last, ' ', sizeof last);
        std::memcpy(last, p + i, n - i);
        checkBlock(c, _mm_load_si128(reinterpret_cast<const __m128i*>(last)));
    }
    // `incomplete` still has to be added here for text that ends exactly on a block boundary.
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
    // Mask 0x21 builds the high lane of `previous` followed by the low lane of `input`. alignr
    // works within each 128-bit lane, so each lane of `input` is joined to the 16 bytes before it.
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
    // testz returns 1 only when every bit is zero.
    return !_mm256_testz_si256(error, error);
}

__attribute__((target("avx2"))) bool avx2IsUtf8(const unsigned char* p, std::size_t n)
{
    // The 16-byte tables are built once and widened.
    const Utf8Check small = utf8Tables();
    Utf8Check256 c;
    // vpshufb looks up within each 128-bit lane, so each lane needs its own copy of the table.
    c.byte1High = _mm256_broadcastsi128_si256(small.byte1High);
    c.byte1Low = _mm256_broadcastsi128_si256(small.byte1Low);
    c.byte2High = _mm256_broadcastsi128_si256(small.byte2High);
    // The low lane is all 0xFF, so only the last three bytes of the 32-byte block can count as
    // open.
    c.incompleteMax =
        _mm256_setr_m128i(_mm_set1_epi8(static_cast<char>(0xFF)), small.incompleteMax);
    c.previous = _mm256_setzero_si256();
    c.error = _mm256_setzero_si256();
    c.incomplete = _mm256_setzero_si256();

    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        checkBlock256(c, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
        // Checkpoints fall at multiples of 65536 here too, since 32 divides it.
        if ((i & 0xFFFF) == 0 && hasError256(c.error))
            return false;
    }
    if (i < n) {
        // The tail holds at most 31 bytes.
        alignas(32) unsigned char last[32];
        std::memset(last, ' ', sizeof last);
        std::memcpy(last, p + i, n - i);
        checkBlock256(c, _mm256_load_si256(reinterpret_cast<const __m256i*>(last)));
    }
    // `incomplete` covers a character left open in the last full block.
    return !hasError256(_mm256_or_si256(c.error, c.incomplete));
}

/// The AVX2 check again, 64 bytes at a time.
struct Utf8Check512 {
    __m512i byte1High;
    __m512i byte1Low;
    __m512i byte2High;
    __m512i incompleteMax;
    __m512i previous;
    __m512i error;
    __m512i incomplete;
};

/// A 16-byte table in each of the four lanes.
__attribute__((target("avx512bw"))) __m512i inEveryLane(__m128i table)
{
    // The table goes through memory so no broadcast instruction beyond AVX-512BW is needed.
    alignas(64) unsigned char bytes[64];
    for (int lane = 0; lane < 4; ++lane)
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes + 16 * lane), table);
    return _mm512_load_si512(bytes);
}

__attribute__((target("avx512bw"))) inline __m512i highNibbles512(__m512i v)
{
    return _mm512_and_si512(_mm512_srli_epi16(v, 4), _mm512_set1_epi8(0x0F));
}

/// The bytes of `input` moved up by N, with the last N of `previous` in front: each lane is
/// joined to the lane before it (the last of `previous` for the first).
template <int N>
__attribute__((target("avx512bw"))) inline __m512i before512(__m512i input, __m512i previous)
{
    // Indices 14 and 15 take the last lane of `previous`, and 0 to 5 take the first three lanes of
    // `input`, giving the lane before each lane of `input`.
    const __m512i lanesBefore =
        _mm512_permutex2var_epi64(input, _mm512_setr_epi64(14, 15, 0, 1, 2, 3, 4, 5), previous);
    return _mm512_alignr_epi8(input, lanesBefore, 16 - N);
}

__attribute__((target("avx512bw"))) inline void checkBlock512(Utf8Check512& c, __m512i input)
{
    if (_mm512_movepi8_mask(input) == 0) {
        c.error = _mm512_or_si512(c.error, c.incomplete);
    } else {
        const __m512i prev1 = before512<1>(input, c.previous);
        const __m512i special = _mm512_and_si512(
            _mm512_and_si512(
                _mm512_shuffle_epi8(c.byte1High, highNibbles512(prev1)),
                _mm512_shuffle_epi8(c.byte1Low, _mm512_and_si512(prev1, _mm512_set1_epi8(0x0F)))),
            _mm512_shuffle_epi8(c.byte2High, highNibbles512(input)));
        const __m512i third = _mm512_subs_epu8(before512<2>(input, c.previous),
                                               _mm512_set1_epi8(static_cast<char>(0xE0 - 0x80)));
        const __m512i fourth = _mm512_subs_epu8(before512<3>(input, c.previous),
                                                _mm512_set1_epi8(static_cast<char>(0xF0 - 0x80)));
        const __m512i must23 = _mm512_and_si512(_mm512_or_si512(third, fourth),
                                                _mm512_set1_epi8(static_cast<char>(0x80)));
        c.error = _mm512_or_si512(c.error, _mm512_xor_si512(must23, special));
        c.incomplete = _mm512_subs_epu8(input, c.incompleteMax);
    }
    c.previous = input;
}

__attribute__((target("avx512bw"))) inline bool hasError512(__m512i error)
{
    // The mask has one bit for each nonzero byte.
    return _mm512_test_epi8_mask(error, error) != 0;
}

__attribute__((target("avx512bw"))) bool avx512IsUtf8(const unsigned char* p, std::size_t n)
{
    const Utf8Check small = utf8Tables();
    Utf8Check512 c;
    c.byte1High = inEveryLane(small.byte1High);
    c.byte1Low = inEveryLane(small.byte1Low);
    c.byte2High = inEveryLane(small.byte2High);
    // Only the last lane's last three bytes may leave a character open.
    alignas(64) unsigned char open[64];
    // The first three lanes never count as open.
    std::memset(open, 0xFF, 48);
    _mm_store_si128(reinterpret_cast<__m128i*>(open + 48), small.incompleteMax);
    c.incompleteMax = _mm512_load_si512(open);
    c.previous = _mm512_setzero_si512();
    c.error = _mm512_setzero_si512();
    c.incomplete = _mm512_setzero_si512();

    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        checkBlock512(c, _mm512_loadu_si512(p + i));
        // Checkpoints fall at multiples of 65536 here too, since 64 divides it.
        if ((i & 0xFFFF) == 0 && hasError512(c.error))
            return false;
    }
    if (i < n) {
        // The tail holds at most 63 bytes.
        alignas(64) unsigned char last[64];
        std::memset(last, ' ', sizeof last);
        std::memcpy(last, p + i, n - i);
        checkBlock512(c, _mm512_load_si512(last));
    }
    return !hasError512(_mm512_or_si512(c.error, c.incomplete));
}

} // namespace
#endif

void limitUtf8Path(Utf8Path widest)
{
    // A relaxed ceiling: checks already running keep the path they chose.
    g_widest = widest;
}

bool isUtf8(std::string_view text)
{
#ifdef QORVANE_X86
    // These CPU probes run once, on the first call.
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    static const bool avx512 = __builtin_cpu_supports("avx512bw");
    // The comparisons follow the order of Utf8Path, so a lowered ceiling skips every wider path.
    if (avx512 && g_widest >= Utf8Path::Avx512)
        return avx512IsUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    if (hasAvx2() && g_widest >= Utf8Path::Avx2)
        return avx2IsUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    if (ssse3 && g_widest >= Utf8Path::Ssse3)
        return ssse3IsUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size());
#endif
    return scalarIsUtf8(text);
}

} // namespace qorvane
