/*
 * Stores a list of texts as 64-bit handles: a text of at most kMaxDigits ASCII digits packs its
 * length and value into the handle, and any other text is appended to m_arena as a 32-bit length
 * and its bytes, the handle holding kArenaBit and the offset. Removals leave dead arena bytes
 * counted in m_arenaGarbage until noteRemoved has them compacted. In sorted mode items stay in
 * byte order of their texts: digit handles by radix sort, arena texts by std::sort, merged through
 * less. Dedupe, multiset removal and ranks split the same way, with flat hash tables for digit
 * handles.
 */
#include "numbers/NumberList.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "base/Encoding.h"
#include "numbers/FlatHashCounter.h"
#include "numbers/FlatHashSet.h"
#include "numbers/LargeArray.h"

namespace qorvane {
namespace {

// kPow10[k] is 10^k for k from 0 to 17; less and sortItems scale a value of len digits by
// kPow10[kMaxDigits - len] to pad it.
constexpr std::array<std::uint64_t, 18> kPow10 = [] {
    std::array<std::uint64_t, 18> powers{};
    std::uint64_t p = 1;
    for (auto& value : powers) {
        value = p;
        p *= 10;
    }
    return powers;
}();

bool allDigits(std::uint64_t word)
{
    // Every byte 0x30..0x39: high nibble 3, and adding 6 does not carry out of the low nibble.
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ULL;
    constexpr std::uint64_t kThrees = 0x3030303030303030ULL;
    // As every high nibble is already 3, a byte tops out at 0x3F + 6 = 0x45 and no carry reaches
    // the next byte; ':' (0x3A) becomes 0x40 and fails.
    return (word & kHigh) == kThrees && ((word + 0x0606060606060606ULL) & kHigh) == kThrees;
}

/// The value of eight ASCII digits loaded little-endian (the first digit in the lowest byte).
std::uint64_t parseEightDigits(std::uint64_t word)
{
    word -= 0x3030303030303030ULL;
    // Each byte now holds one digit; adding the next byte to ten times this one leaves bytes 0, 2,
    // 4 and 6 holding the two-digit pairs P0 to P3.
    word = (word * 10) + (word >> 8);
    // P0 and P2 (bytes 0 and 4) times 100 + 10^6·2^32, plus P1 and P3 times 1 + 10^4·2^32, put
    // P0·10^6 + P1·10^4 + P2·100 + P3 in the upper 32 bits; "12345678" gives 12·10^6 + 34·10^4 +
    // 56·100 + 78 = 12,345,678.
    word = (((word & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
            (((word >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
           32;
    return word;
}

/// Sorts 64-bit words in place, least significant digit first, over the bits that differ only.
void radixSort(GrowingArray<std::uint64_t>& words)
{
    const std::size_t n = words.size();
    // Small inputs go to std::sort; the radix path allocates pass tables and a full scratch copy.
    if (n < 64) {
        std::sort(words.begin(), words.end());
        return;
    }
    std::uint64_t differ = 0;
    const std::uint64_t first = words.front();
    for (std::uint64_t w : words)
        differ |= w ^ first;
    // Bits every word shares cannot change the order, so only bits low to high are sorted; no
    // differing bit means all words are equal.
    if (differ == 0)
        return;
    constexpr int kBits = 12;
    constexpr std::size_t kBuckets = std::size_t(1) << kBits;
    const int low = __builtin_ctzll(differ);
    const int high = 63 - __builtin_clzll(differ);
    // Example: 11-digit numbers of one length may differ in bits 0 to 36 (10^11 < 2^37), giving
    // (36 - 0) / 12 + 1 = 4 passes; a last window reaching above high sees only bits equal in
    // every word.
    const int passes = (high - low) / kBits + 1;

    std::vector<std::array<std::size_t, kBuckets>> counts(static_cast<std::size_t>(passes));
    for (auto& c : counts)
        c.fill(0);
    // One scan fills the histograms of every pass at once.
    for (std::uint64_t w : words) {
        for (int p = 0; p < passes; ++p)
            ++counts[static_cast<std::size_t>(p)][(w >> (low + p * kBits)) & (kBuckets - 1)];
    }

    LargeArray<std::uint64_t> scratch(n);
    std::uint64_t* from = words.data();
    std::uint64_t* to = scratch.data();
    for (int p = 0; p < passes; ++p) {
        auto& count = counts[static_cast<std::size_t>(p)];
        const int shift = low + p * kBits;
        std::size_t sum = 0;
        // Turns counts into each bucket's start offset, so the scatter below keeps equal keys in
        // order, which least-significant-first sorting needs.
        for (auto& c : count) {
            std::size_t here = c;
            c = sum;
            sum += here;
        }
        for (std::size_t i = 0; i < n; ++i) {
            std::uint64_t w = from[i];
            to[count[(w >> shift) & (kBuckets - 1)]++] = w;
        }
        std::swap(from, to);
    }
    // After an odd number of passes the sorted words sit in scratch.
    if (from != words.data())
        std::copy(from, from + n, words.data());
}

/// A fast generator for shuffling; seeded through splitmix64.
class Xoshiro256 {
public:
    // Each state word is a splitmix64 output of the seed advanced by a fixed step.
    explicit Xoshiro256(std::uint64_t seed)
    {
        for (auto& word : m_state) {
            seed += 0x9E3779B97F4A7C15ULL;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            word = z ^ (z >> 31);
        }
    }
    std::uint64_t next()
    {
        const std::uint64_t result = rotl(m_state[1] * 5, 7) * 9;
        const std::uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }
    /// Uniform in [0, bound), without modulo bias (Lemire's method).
    std::uint64_t below(std::uint64_t bound)
    {
        // The high 64 bits of next() times bound fall in [0, bound); a low half below threshold,
        // which is 2^64 mod bound, marks a draw from values that map once too often, and it is
        // drawn again. The modulo runs only when low < bound, which any such draw satisfies.
        unsigned __int128 m = static_cast<unsigned __int128>(next()) * bound;
        auto low = static_cast<std::uint64_t>(m);
        if (low < bound) {
            const std::uint64_t threshold = -bound % bound;
            while (low < threshold) {
                m = static_cast<unsigned __int128>(next()) * bound;
                low = static_cast<std::uint64_t>(m);
            }
        }
        return static_cast<std::uint64_t>(m >> 64);
    }

private:
    // Called with k of 7 and 45 only, so the 64 - k shift stays below 64.
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t m_state[4];
};

} // namespace

NumberList::NumberList(std::initializer_list<std::string_view> texts)
{
    m_items.reserve(texts.size());
    for (std::string_view t : texts)
        m_items.push_back(handleFor(t));
}

NumberList::NumberList(const std::vector<std::string>& texts)
{
    m_items.reserve(texts.size());
    for (const auto& t : texts)
        m_items.push_back(handleFor(t));
}

// Empty text gives length 0 and value 0; the length keeps leading zeros apart, so "007" (3, 7)
// differs from "7" (1, 7). Texts over kMaxDigits or with a non-digit byte return false.
bool NumberList::digitHandle(std::string_view text, Handle& handle)
{
    const std::size_t n = text.size();
    if (n > kMaxDigits)
        return false;
    std::uint64_t value = 0;
    for (char c : text) {
        auto d = static_cast<unsigned>(static_cast<unsigned char>(c) - '0');
        if (d > 9)
            return false;
        value = value * 10 + d;
    }
    handle = (Handle(n) << kLengthShift) | value;
    return true;
}

NumberList::Handle NumberList::intern(std::string_view text)
{
    // A record is a native-order uint32 length followed by the bytes, no terminator; the resize
    // may move m_arena and invalidate views returned by arenaText.
    const std::size_t offset = m_arena.size();
    const auto length = static_cast<std::uint32_t>(text.size());
    m_arena.resize(offset + sizeof length + text.size());
    std::memcpy(m_arena.data() + offset, &length, sizeof length);
    if (!text.empty())
        std::memcpy(m_arena.data() + offset + sizeof length, text.data(), text.size());
    return kArenaBit | offset;
}

NumberList::Handle NumberList::handleFor(std::string_view text)
{
    Handle h;
    if (digitHandle(text, h))
        return h;
    return intern(text);
}

NumberList::Handle NumberList::adopt(const NumberList& other, Handle h)
{
    // Digit handles carry their text and are copied as they are; arena texts are copied into this
    // list's arena, whose offsets differ.
    return isArena(h) ? intern(other.arenaText(h)) : h;
}

std::string NumberList::text(std::size_t index) const
{
    char buffer[kMaxDigits];
    return std::string(view(m_items[index], buffer));
}

void NumberList::appendText(std::size_t index, std::string& out) const
{
    char buffer[kMaxDigits];
    out.append(view(m_items[index], buffer));
}

std::size_t NumberList::textSize(std::size_t index) const
{
    Handle h = m_items[index];
    return isArena(h) ? arenaText(h).size() : digitLength(h);
}

std::vector<std::string> NumberList::texts() const
{
    std::vector<std::string> all;
    all.reserve(m_items.size());
    forEachText([&](std::string_view t) { all.emplace_back(t); });
    return all;
}

bool NumberList::less(Handle a, Handle b) const
{
    // Matches byte-wise comparison of the texts. With one length, the length bits are equal and
    // handle order is value order. Otherwise padding compares the shared prefix: "12" and "123"
    // give 12·10^15 < 123·10^14, while "1" and "10" pad equal, so the shorter sorts first.
    if (!isArena(a) && !isArena(b)) {
        const std::size_t la = digitLength(a);
        const std::size_t lb = digitLength(b);
        if (la == lb)
            return a < b;
        // Pad both to the same width: equal padded values mean one is a prefix of the other.
        const std::uint64_t pa = (a & kValueMask) * kPow10[kMaxDigits - la];
        const std::uint64_t pb = (b & kValueMask) * kPow10[kMaxDigits - lb];
        return pa != pb ? pa < pb : la < lb;
    }
    char ba[kMaxDigits];
    char bb[kMaxDigits];
    return view(a, ba) < view(b, bb);
}

void NumberList::sortItems()
{
    // Digit texts sort as integers: by value when they share a length, else by a key that pads
    // every value to 17 digits and breaks ties by length. Other texts sort by bytes; the two
    // sorted runs are then merged.
    std::vector<Handle> others;
    std::size_t digits = 0;
    bool oneLength = true;
    const Handle firstLength = m_items.empty() ? 0 : (m_items.front() >> kLengthShift);
    // Digit handles are packed to the front in their old order while arena handles are gathered
    // apart.
    for (Handle h : m_items) {
        if (isArena(h)) {
            others.push_back(h);
        } else {
            oneLength = oneLength && (h >> kLengthShift) == firstLength;
            m_items[digits++] = h;
        }
    }
    m_items.resize(digits);
    // With one shared length the handles themselves serve as radix keys.
    if (oneLength) {
        radixSort(m_items);
    } else {
        for (Handle& h : m_items) {
            const std::size_t len = digitLength(h);
            // The key is the value padded to kMaxDigits digits, shifted left 5, with the length
            // (under 32) in the low bits; "12" becomes (12·10^15 << 5) | 2, so ties in padded
            // value order by length as in less.
            h = (((h & kValueMask) * kPow10[kMaxDigits - len]) << 5) | len;
        }
        radixSort(m_items);
        for (Handle& key : m_items) {
            const std::size_t len = key & 31;
            // The low 5 bits give the length back, and dividing the padded value by the same power
            // restores the value.
            key = (Handle(len) << kLengthShift) | ((key >> 5) / kPow10[kMaxDigits - len]);
        }
    }
    if (others.empty())
        return;
    std::sort(others.begin(), others.end(),
              [this](Handle a, Handle b) { return arenaText(a) < arenaText(b); });
    const std::size_t oldSize = m_items.size();
    m_items.insert(m_items.end(), others.begin(), others.end());
    // Both runs are sorted by then; less interleaves them into one byte order.
    std::inplace_merge(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(oldSize),
                       m_items.end(), [this](Handle a, Handle b) { return less(a, b); });
}

void NumberList::mergeSorted(std::size_t oldSize)
{
    // The tail was appended; sort it on its own and merge from the back, so that each item
    // moves once and new items land after equal old ones.
    NumberList tail;
    tail.m_items.assign(m_items.begin() + static_cast<std::ptrdiff_t>(oldSize), m_items.end());
    // sortItems on tail reads arena texts by offset, so tail borrows this arena for the sort and
    // hands it back; no text is added meanwhile.
    tail.m_arena.swap(m_arena); // borrow the arena for the comparisons
    tail.sortItems();
    m_arena.swap(tail.m_arena);
    std::size_t i = oldSize;
    std::size_t j = tail.m_items.size();
    std::size_t k = m_items.size();
    // Fills the slots the tail occupied from the back; the strict less is what puts equal new
    // items later, and once j reaches 0 the old items left are already in place.
    while (j > 0) {
        if (i > 0 && less(tail.m_items[j - 1], m_items[i - 1]))
            m_items[--k] = m_items[--i];
        else
            m_items[--k] = tail.m_items[--j];
    }
}

void NumberList::setSortedMode(bool on)
{
    // Turning the mode on sorts once; turning it off keeps the current order.
    if (on && !m_sorted)
        sortItems();
    m_sorted = on;
}

void NumberList::add(std::string_view text)
{
    Handle h = handleFor(text);
    if (!m_sorted) {
        m_items.push_back(h);
        return;
    }
    // upper_bound places a new item after any equal ones, as mergeSorted does.
    auto at = std::upper_bound(m_items.begin(), m_items.end(), h,
                               [this](Handle a, Handle b) { return less(a, b); });
    m_items.insert(at, h);
}

std::size_t NumberList::insertionPoint(std::string_view text) const
{
    if (!m_sorted)
        return m_items.size();
    Handle probe;
    const bool digits = digitHandle(text, probe);
    char buffer[kMaxDigits];
    auto at =
        std::upper_bound(m_items.begin(), m_items.end(), text, [&](std::string_view t, Handle h) {
            if (digits && !isArena(h))
                return less(probe, h);
            return t < view(h, buffer);
        });
    return static_cast<std::size_t>(at - m_items.begin());
}

void NumberList::addAll(const NumberList& items)
{
    // Adding a list to itself would intern from the arena being grown, whose views a resize may
    // invalidate; a copy is added instead.
    if (&items == this) {
        NumberList copy(items);
        addAll(std::move(copy));
        return;
    }
    const std::size_t oldSize = m_items.size();
    m_items.reserve(oldSize + items.size());
    // Without arena texts every handle is self-contained and is copied as it is.
    if (items.m_arena.empty()) {
        m_items.insert(m_items.end(), items.m_items.begin(), items.m_items.end());
    } else {
        for (Handle h : items.m_items)
            m_items.push_back(adopt(items, h));
    }
    // Only the appended part is sorted and merged.
    if (m_sorted)
        mergeSorted(oldSize);
}

void NumberList::addAll(NumberList&& items)
{
    // An empty list takes the items' storage over, unless it has made room for them already.
    if (m_items.empty() && m_arena.empty() && m_items.capacity() < items.size()) {
        m_items = std::move(items.m_items);
        m_arena = std::move(items.m_arena);
        // Dead arena bytes come along with the arena, so their count moves too.
        m_arenaGarbage = items.m_arenaGarbage;
        items.clear();
        // The taken items keep the source's order, so a sorted list sorts them all.
        if (m_sorted)
            sortItems();
        return;
    }
    addAll(static_cast<const NumberList&>(items));
    items.clear();
}

std::string_view NumberList::lastBytes(std::string_view text, std::size_t bytes)
{
    return gb18030Tail(text, bytes);
}

std::size_t NumberList::appendLines(std::string_view text, bool final, const LineOptions& options)
{
    // keepBytes of npos keeps lines whole. consumed marks the end of the last line stored or
    // skipped, and the bytes up to it are what the caller gets back.
    const std::size_t keepBytes = options.keepBytes;
    const std::size_t oldSize = m_items.size();
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    const char* consumed = begin;
    while (p < end) {
        // The common line, eleven digits and a line end, is parsed eight bytes at a time.
        if (keepBytes >= 11 && end - p >= 12 && (p[11] == '\n' || p[11] == '\r')) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            // Bytes 0 to 7 are checked and parsed as one word, 8 to 10 one at a time; a line end
            // at byte 11 means the line is exactly 11 bytes, and keepBytes of 11 or more keeps it
            // whole, as the slow path would.
            const unsigned d8 = static_cast<unsigned char>(p[8]) - '0';
            const unsigned d9 = static_cast<unsigned char>(p[9]) - '0';
            const unsigned d10 = static_cast<unsigned char>(p[10]) - '0';
            if (allDigits(word) && d8 <= 9 && d9 <= 9 && d10 <= 9) {
                const std::uint64_t value =
                    parseEightDigits(word) * 1000 + d8 * 100 + d9 * 10 + d10;
                m_items.push_back((Handle(11) << kLengthShift) | value);
                // CR LF is taken as one line end when the LF is in this stretch.
                p += (p[11] == '\r' && end - p >= 13 && p[12] == '\n') ? 13 : 12;
                if (p[-1] == '\r' && p == end && !final) {
                    m_items.pop_back(); // the CR may begin a CR LF: leave the line for later
                    // Back to the line start; consumed still marks the previous line, so the
                    // caller keeps this line's bytes.
                    p -= 12;
                    break;
                }
                consumed = p;
                continue;
            }
        }
        // Digits go straight into the handle's value while the line is scanned.
        const char* lineStart = p;
        std::uint64_t value = 0;
        bool digits = true;
        // The scan stops at LF or CR; value may wrap on long lines but is used only for digit
        // lines of at most kMaxDigits.
        while (p < end) {
            const auto d = static_cast<unsigned>(static_cast<unsigned char>(*p) - '0');
            if (d <= 9) {
                value = value * 10 + d;
            } else if (*p == '\n' || *p == '\r') {
                break;
            } else {
                digits = false;
            }
            ++p;
        }
        // A line over maxLineBytes stops the parse before it, unconsumed, for the caller to
        // report.
        if (static_cast<std::size_t>(p - lineStart) > options.maxLineBytes)
            break;
        // A line without its end may continue in the next stretch, and a CR last in the stretch
        // may be half of a CR LF; both wait unless the text is final.
        if (p == end && !final)
            break;
        if (p < end && *p == '\r' && p + 1 == end && !final)
            break;
        std::string_view line(lineStart, static_cast<std::size_t>(p - lineStart));
        if (p < end) {
            // CR LF counts as one end, a lone CR or LF as one each: "a\n\rb" gives "a", "", "b".
            p += (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
        } else if (line.empty()) {
            consumed = p;
            break;
        }
        consumed = p;
        // Outside Add mode blankCount must point at a counter. Count mode stores no blank; any
        // other mode stores only the blank that finds the counter at 0, so calls sharing one
        // counter store at most one.
        if (line.empty() && options.blanks != BlankLines::Add) {
            const bool first = (*options.blankCount)++ == 0;
            if (!first || options.blanks == BlankLines::Count)
                continue;
        } else if (line.empty() && options.blankCount) {
            // In Add mode the counter, when given, still counts blanks.
            ++*options.blankCount;
        }
        // A line of other characters may take more bytes in GB18030 than in UTF-8.
        const std::string_view kept = keepBytes != npos && (line.size() > keepBytes || !digits)
                                          ? lastBytes(line, keepBytes)
                                          : line;
        // A shortened text is classified again by handleFor, as its tail may be all digits.
        if (kept.size() != line.size()) {
            m_items.push_back(handleFor(kept));
        } else if (digits && line.size() <= kMaxDigits) {
            // An unchanged digit line reuses the value summed during the scan.
            m_items.push_back((Handle(line.size()) << kLengthShift) | value);
        } else {
            // Longer digit lines and any other text go to the arena.
            m_items.push_back(intern(line));
        }
    }
    // Only the lines added in this call are sorted and merged in.
    if (m_sorted && m_items.size() != oldSize)
        mergeSorted(oldSize);
    return static_cast<std::size_t>(consumed - begin);
}

void NumberList::reserve(std::size_t count)
{
    m_items.reserve(count);
}

void NumberList::shrinkToFit()
{
    // Only the handle array shrinks; the arena keeps its capacity.
    m_items.shrink_to_fit();
}

std::size_t NumberList::find(std::string_view text) const
{
    Handle probe;
    const bool digits = digitHandle(text, probe);
    if (m_sorted) {
        char buffer[kMaxDigits];
        // lower_bound with the same mixed comparison as insertionPoint finds the first item not
        // before text.
        auto at = std::lower_bound(m_items.begin(), m_items.end(), text,
                                   [&](Handle h, std::string_view t) {
                                       if (digits && !isArena(h))
                                           return less(h, probe);
                                       return view(h, buffer) < t;
                                   });
        if (at == m_items.end())
            return npos;
        // A digit text matches only the identical handle (same length and value); other text only
        // an arena item with equal bytes.
        if (digits ? *at != probe : (!isArena(*at) || arenaText(*at) != text))
            return npos;
        return static_cast<std::size_t>(at - m_items.begin());
    }
    // Unsorted: digit texts compare whole handles, other texts scan arena items only; the first
    // match wins.
    if (digits) {
        auto at = std::find(m_items.begin(), m_items.end(), probe);
        return at == m_items.end() ? npos : static_cast<std::size_t>(at - m_items.begin());
    }
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (isArena(m_items[i]) && arenaText(m_items[i]) == text)
            return i;
    }
    return npos;
}

void NumberList::removeAt(std::size_t index)
{
    Handle h = m_items[index];
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    // The freed record is the 4-byte length plus the text.
    noteRemoved(isArena(h) ? sizeof(std::uint32_t) + arenaText(h).size() : 0);
}

void NumberList::removeAt(std::span<const std::size_t> indices)
{
    // indices must be ascending, without repeats and below size(); items before the first index
    // stay put, the rest close up in order.
    if (indices.empty())
        return;
    std::size_t kept = indices.front();
    std::size_t next = 0;
    std::size_t freed = 0;
    for (std::size_t i = indices.front(); i < m_items.size(); ++i) {
        if (next < indices.size() && indices[next] == i) {
            ++next;
            if (isArena(m_items[i]))
                freed += sizeof(std::uint32_t) + arenaText(m_items[i]).size();
        } else {
            m_items[kept++] = m_items[i];
        }
    }
    m_items.resize(kept);
    noteRemoved(freed);
}

void NumberList::removeRange(std::size_t first, std::size_t count)
{
    // Out-of-range arguments are clamped: first = 5, count = 10 on 8 items removes items 5 to 7.
    first = std::min(first, m_items.size());
    count = std::min(count, m_items.size() - first);
    std::size_t freed = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        if (isArena(m_items[i]))
            freed += sizeof(std::uint32_t) + arenaText(m_items[i]).size();
    }
    auto begin = m_items.begin() + static_cast<std::ptrdiff_t>(first);
    m_items.erase(begin, begin + static_cast<std::ptrdiff_t>(count));
    noteRemoved(freed);
}

NumberList NumberList::copyAt(std::span<const std::size_t> indices) const
{
    NumberList copy;
    copy.m_items.reserve(indices.size());
    // Each item is adopted into the copy's own arena, so the copy's handles do not refer to this
    // list's arena.
    for (std::size_t i : indices)
        copy.m_items.push_back(copy.adopt(*this, m_items[i]));
    return copy;
}

NumberList NumberList::copyRange(std::size_t first, std::size_t count) const
{
    first = std::min(first, m_items.size());
    count = std::min(count, m_items.size() - first);
    NumberList copy;
    copy.m_items.reserve(count);
    for (std::size_t i = first; i < first + count; ++i)
        copy.m_items.push_back(copy.adopt(*this, m_items[i]));
    return copy;
}

void NumberList::clear()
{
    m_items.release();
    // Swapping with an empty vector gives the arena's memory back, not just its contents.
    std::vector<char>().swap(m_arena);
    m_arenaGarbage = 0;
}

void NumberList::noteRemoved(std::size_t arenaBytes)
{
    m_arenaGarbage += arenaBytes;
    // An empty list drops its whole arena, dead bytes included.
    if (m_items.empty()) {
        std::vector<char>().swap(m_arena);
        m_arenaGarbage = 0;
    } else if (m_arenaGarbage > (std::size_t(1) << 16) && m_arenaGarbage * 2 > m_arena.size()) {
        compactArena();
    }
}

void NumberList::compactArena()
{
    std::vector<char> old;
    old.swap(m_arena);
    // The live bytes are the old size less the counted garbage, so one allocation holds them.
    m_arena.reserve(old.size() - m_arenaGarbage);
    // Live texts are re-interned in item order, and each handle takes its new offset.
    for (Handle& h : m_items) {
        if (!isArena(h))
            continue;
        const std::size_t offset = static_cast<std::size_t>(h & ~kArenaBit);
        std::uint32_t length = 0;
        std::memcpy(&length, old.data() + offset, sizeof length);
        h = intern(std::string_view(old.data() + offset + sizeof length, length));
    }
    m_arenaGarbage = 0;
}

std::size_t NumberList::removeDuplicates()
{
    // Digit handles, whose equality matches text equality, go through the flat set, prefetched 16
    // items ahead; arena texts go through views into the arena, which stays untouched until the
    // loop ends. The first copy of each text is kept in its place, so a sorted list stays sorted.
    FlatHashSet seen(m_items.size());
    std::unordered_set<std::string_view> seenTexts;
    std::size_t kept = 0;
    std::size_t freed = 0;
    const std::size_t n = m_items.size();
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n && !isArena(m_items[i + kAhead]))
            seen.prefetch(m_items[i + kAhead]);
        Handle h = m_items[i];
        bool first;
        if (isArena(h)) {
            std::string_view t = arenaText(h);
            first = seenTexts.insert(t).second;
            if (!first)
                freed += sizeof(std::uint32_t) + t.size();
        } else {
            first = seen.insert(h);
        }
        if (first)
            m_items[kept++] = h;
    }
    const std::size_t removed = n - kept;
    m_items.resize(kept);
    noteRemoved(freed);
    return removed;
}

std::size_t NumberList::removeOneCopyEach(const NumberList& keys)
{
    // Subtracts keys as a multiset: each copy of a key removes one matching item, the earliest
    // first; a, a, b, a with keys a, a leaves b, a.
    FlatHashCounter counts(keys.size());
    std::unordered_map<std::string_view, std::size_t> textCounts;
    for (Handle h : keys.m_items) {
        if (isArena(h))
            ++textCounts[keys.arenaText(h)];
        else
            counts.add(h);
    }
    std::size_t kept = 0;
    std::size_t freed = 0;
    const std::size_t n = m_items.size();
    for (std::size_t i = 0; i < n; ++i) {
        Handle h = m_items[i];
        bool remove = false;
        if (isArena(h)) {
            auto it = textCounts.find(arenaText(h));
            if (it != textCounts.end() && it->second > 0) {
                --it->second;
                remove = true;
                freed += sizeof(std::uint32_t) + arenaText(h).size();
            }
        } else {
            remove = counts.takeOne(h);
        }
        if (!remove)
            m_items[kept++] = h;
    }
    const std::size_t removed = n - kept;
    m_items.resize(kept);
    noteRemoved(freed);
    return removed;
}

std::vector<std::uint32_t> NumberList::occurrenceRanks() const
{
    // ranks[i] counts the equal items before i: a, b, a, a gives 0, 0, 1, 2; for digit handles
    // counts.add(h) less one gives that rank.
    std::vector<std::uint32_t> ranks(m_items.size());
    FlatHashCounter counts(m_items.size());
    std::unordered_map<std::string_view, std::uint32_t> textCounts;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        Handle h = m_items[i];
        if (isArena(h))
            ranks[i] = textCounts[arenaText(h)]++;
        else
            ranks[i] = static_cast<std::uint32_t>(counts.add(h) - 1);
    }
    return ranks;
}

void NumberList::shuffle(std::uint64_t seed)
{
    // Fisher-Yates. The draws do not depend on the items, so they are made a few steps ahead
    // and their slots prefetched: the swaps stop waiting for memory one at a time.
    Xoshiro256 random(seed);
    constexpr std::size_t kAhead = 32;
    std::size_t ring[kAhead];
    std::size_t bound = m_items.size(); // the bound of the next draw
    // ahead draws are made before the swaps start; a list of n items needs n - 1 draws, none when
    // n < 2.
    const std::size_t ahead = std::min(kAhead, bound > 1 ? bound - 1 : 0);
    for (std::size_t k = 0; k < ahead; ++k, --bound) {
        ring[k] = random.below(bound);
        __builtin_prefetch(&m_items[ring[k]], 1);
    }
    std::size_t head = 0;
    // Step i swaps slot i - 1 with a slot below i, drawn ahead steps earlier with bound i; the
    // refill uses bound i - ahead, the step that next reads this ring slot. For n = 40 the ring
    // starts with bounds 40 to 9, and 39 draws are made in all.
    for (std::size_t i = m_items.size(); i > 1; --i) {
        const std::size_t j = ring[head];
        if (bound > 1) {
            ring[head] = random.below(bound--);
            __builtin_prefetch(&m_items[ring[head]], 1);
        }
        head = head + 1 == ahead ? 0 : head + 1;
        std::swap(m_items[i - 1], m_items[j]);
    }
    // The new order is random, so sorted mode ends.
    m_sorted = false;
}

bool NumberList::operator==(const NumberList& other) const
{
    if (size() != other.size())
        return false;
    char a[kMaxDigits];
    char b[kMaxDigits];
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        Handle x = m_items[i];
        Handle y = other.m_items[i];
        // Digit handles hold length and value, so equal handles mean equal texts; any pair
        // involving an arena text is rendered and compared as bytes.
        if (!isArena(x) && !isArena(y)) {
            if (x != y)
                return false;
        } else if (view(x, a) != other.view(y, b)) {
            return false;
        }
    }
    return true;
}

std::size_t NumberList::memoryUsage() const
{
    // Counts the reserved capacity of both buffers, not just what is used.
    return m_items.capacity() * sizeof(Handle) + m_arena.capacity();
}

} // namespace qorvane
