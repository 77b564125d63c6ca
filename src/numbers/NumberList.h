#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "numbers/GrowingArray.h"

namespace qorvane {

/// An ordered list of number texts, built for tens of millions of items.
///
/// Each item is one 64-bit handle: a text of at most 17 decimal digits is held as its value and
/// its length (an 11-digit number takes 8 bytes); any other text lives in a side arena that the
/// handle points into. Texts are UTF-8 as the list holds them and compare byte for byte, so a
/// text sorts before any longer text that begins with it ("13" < "130" < "2").
///
/// Sorted mode: while on, every addition goes to its place in ascending text order, and bulk
/// additions merge in one pass. Removals keep the order of the rest and run in one pass.
///
/// Not synchronised: several threads may read one list, but a change needs the list to itself.
class NumberList {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    NumberList() = default;
    NumberList(std::initializer_list<std::string_view> texts);
    explicit NumberList(const std::vector<std::string>& texts);

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }

    /// The item's text. An 11-digit number fits a string's inline buffer: no allocation.
    std::string text(std::size_t index) const;
    /// Appends the item's text to `out`.
    void appendText(std::size_t index, std::string& out) const;
    /// The length of the item's text in bytes.
    std::size_t textSize(std::size_t index) const;
    /// Every text in order; for small lists and tests.
    std::vector<std::string> texts() const;
    /// Calls `f(std::string_view)` for every item in order. The view lasts until the next call.
    template <typename F> void forEachText(F&& f) const;

    bool isSortedMode() const { return m_sorted; }
    /// On: the items are put in ascending text order now and stay so. Off: they stay where they
    /// are and later additions are appended.
    void setSortedMode(bool on);

    /// Appends `text`, or inserts it after any equal items at its sorted place in sorted mode.
    void add(std::string_view text);
    /// The index `add(text)` would give the text: the end, or in sorted mode after every item
    /// that is not greater.
    std::size_t insertionPoint(std::string_view text) const;
    /// Adds every item of `items` in their order; in sorted mode they are merged in.
    void addAll(const NumberList& items);
    void addAll(NumberList&& items);
    /// What appendLines does with empty lines: add them as items, only count them, or add the
    /// first one (while the count is 0) and count every one.
    enum class BlankLines { Add, Count, AddFirst };
    struct LineOptions {
        /// Each item is the line's last `keepBytes` bytes (npos: the whole line), cut at a UTF-8
        /// character boundary.
        std::size_t keepBytes = npos;
        /// A longer line ends the call before it, unconsumed.
        std::size_t maxLineBytes = npos;
        BlankLines blanks = BlankLines::Add;
        /// Counts the empty lines; needed for Count and AddFirst.
        std::size_t* blankCount = nullptr;
    };
    /// Adds the lines of `text` as items. A line ends at LF, CR LF or CR. With `final`, the text
    /// after the last line break is a line too (unless empty); without, it is left for the next
    /// call, as is a CR at the very end. Returns the bytes consumed. One merge per call in sorted
    /// mode: to stream many pieces into a sorted list, fill a plain list first.
    std::size_t appendLines(std::string_view text, bool final, const LineOptions& options);
    std::size_t appendLines(std::string_view text, bool final, std::size_t keepBytes = npos)
    {
        LineOptions options;
        options.keepBytes = keepBytes;
        return appendLines(text, final, options);
    }
    /// The last `bytes` bytes of `text` (all of it when shorter) counted as GB18030, the encoding
    /// the byte rules were written for, and never cutting a character in half.
    static std::string_view lastBytes(std::string_view text, std::size_t bytes);
    /// Makes room for `count` items in all, so that a bulk fill does not reallocate. A large
    /// list grows in place (see GrowingArray): room not yet filled takes no memory.
    void reserve(std::size_t count);
    /// Gives back the room past the items.
    void shrinkToFit();

    /// The index of the first item equal to `text`, or npos. Binary search in sorted mode.
    std::size_t find(std::string_view text) const;
    bool contains(std::string_view text) const { return find(text) != npos; }

    /// Removes one item; later items move up.
    void removeAt(std::size_t index);
    /// Removes the items at `indices` (ascending, no repeats) in one pass.
    void removeAt(std::span<const std::size_t> indices);
    /// Removes `count` items from `first` on.
    void removeRange(std::size_t first, std::size_t count);
    /// Removes every item whose text satisfies `pred(std::string_view)`, in one pass, keeping the
    /// order of the rest. Returns how many were removed.
    template <typename Pred> std::size_t removeIf(Pred&& pred);
    /// Removes the items whose text satisfies `pred` and returns them in their order (the result
    /// is not in sorted mode). Use with addAll to move items between lists.
    template <typename Pred> NumberList takeIf(Pred&& pred);
    /// The items at `indices`, in the order given.
    NumberList copyAt(std::span<const std::size_t> indices) const;
    /// `count` items from `first` on.
    NumberList copyRange(std::size_t first, std::size_t count) const;
    /// Removes every item; sorted mode stays as it was.
    void clear();

    /// Keeps the first occurrence of every text, in order. Returns how many were removed.
    std::size_t removeDuplicates();
    /// For every text of `keys` (each copy counts), removes the first item still equal to it: a
    /// text listed twice in `keys` removes two copies. Returns how many were removed.
    std::size_t removeOneCopyEach(const NumberList& keys);
    /// For every item, how many equal items stand before it: 0 for a first occurrence, 1 for a
    /// second copy, and so on.
    std::vector<std::uint32_t> occurrenceRanks() const;
    /// Puts the items in a uniformly random order drawn from `seed` and turns sorted mode off.
    void shuffle(std::uint64_t seed);

    /// Same texts in the same order (the sorted mode is not compared).
    bool operator==(const NumberList& other) const;

    /// Memory the list holds, in bytes (handles and arena).
    std::size_t memoryUsage() const;

private:
    // Handle layout. Bit 63 clear: a digit text, bits 58..62 its length (0..17) and bits 0..57
    // its value. Bit 63 set: bits 0..62 are the offset of the text in the arena, where a 32-bit
    // length precedes the bytes.
    using Handle = std::uint64_t;
    static constexpr Handle kArenaBit = Handle(1) << 63;
    static constexpr int kLengthShift = 58;
    static constexpr Handle kValueMask = (Handle(1) << kLengthShift) - 1;
    static constexpr std::size_t kMaxDigits = 17;

    static bool isArena(Handle h) { return (h & kArenaBit) != 0; }
    static std::size_t digitLength(Handle h) { return static_cast<std::size_t>(h >> kLengthShift); }
    /// Writes the digits of a digit handle to `out` (at least kMaxDigits bytes); returns the
    /// length.
    static std::size_t spellDigits(Handle h, char* out);
    static constexpr char kDigitPairs[] = "00010203040506070809"
                                          "10111213141516171819"
                                          "20212223242526272829"
                                          "30313233343536373839"
                                          "40414243444546474849"
                                          "50515253545556575859"
                                          "60616263646566676869"
                                          "70717273747576777879"
                                          "80818283848586878889"
                                          "90919293949596979899";
    /// The digit handle of `text`, or false when it is not a short run of digits.
    static bool digitHandle(std::string_view text, Handle& handle);
    std::string_view arenaText(Handle h) const;
    /// The text of `h`, spelled into `buffer` when it is a digit text.
    std::string_view view(Handle h, char* buffer) const;
    Handle intern(std::string_view text);
    Handle handleFor(std::string_view text);
    /// A handle of `other` made valid in this list.
    Handle adopt(const NumberList& other, Handle h);
    bool less(Handle a, Handle b) const;
    void sortItems();
    void mergeSorted(std::size_t oldSize);
    void noteRemoved(std::size_t arenaBytes);
    void compactArena();

    GrowingArray<Handle> m_items;
    std::vector<char> m_arena;
    std::size_t m_arenaGarbage = 0;
    bool m_sorted = false;
};

// Inline: every bulk read of the list spells its numbers through these.
inline std::size_t NumberList::spellDigits(Handle h, char* out)
{
    const std::size_t n = digitLength(h);
    std::uint64_t value = h & kValueMask;
    std::size_t pos = n;
    while (pos >= 2) {
        const auto pair = static_cast<std::size_t>(value % 100) * 2;
        value /= 100;
        pos -= 2;
        std::memcpy(out + pos, kDigitPairs + pair, 2);
    }
    if (pos == 1)
        out[0] = static_cast<char>('0' + value % 10);
    return n;
}

inline std::string_view NumberList::arenaText(Handle h) const
{
    const std::size_t offset = static_cast<std::size_t>(h & ~kArenaBit);
    std::uint32_t length = 0;
    std::memcpy(&length, m_arena.data() + offset, sizeof length);
    return std::string_view(m_arena.data() + offset + sizeof length, length);
}

inline std::string_view NumberList::view(Handle h, char* buffer) const
{
    if (isArena(h))
        return arenaText(h);
    return std::string_view(buffer, spellDigits(h, buffer));
}

template <typename F> void NumberList::forEachText(F&& f) const
{
    char buffer[kMaxDigits];
    for (Handle h : m_items)
        f(view(h, buffer));
}

template <typename Pred> std::size_t NumberList::removeIf(Pred&& pred)
{
    char buffer[kMaxDigits];
    std::size_t kept = 0;
    std::size_t freed = 0;
    for (Handle h : m_items) {
        std::string_view text = view(h, buffer);
        if (pred(text)) {
            if (isArena(h))
                freed += sizeof(std::uint32_t) + text.size();
        } else {
            m_items[kept++] = h;
        }
    }
    std::size_t removed = m_items.size() - kept;
    m_items.resize(kept);
    noteRemoved(freed);
    return removed;
}

template <typename Pred> NumberList NumberList::takeIf(Pred&& pred)
{
    NumberList taken;
    char buffer[kMaxDigits];
    std::size_t kept = 0;
    std::size_t freed = 0;
    for (Handle h : m_items) {
        std::string_view text = view(h, buffer);
        if (pred(text)) {
            if (isArena(h)) {
                freed += sizeof(std::uint32_t) + text.size();
                taken.m_items.push_back(taken.intern(text));
            } else {
                taken.m_items.push_back(h);
            }
        } else {
            m_items[kept++] = h;
        }
    }
    m_items.resize(kept);
    noteRemoved(freed);
    return taken;
}

} // namespace qorvane
