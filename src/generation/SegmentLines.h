#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace qorvane {

/// The numbers of several 7-digit segments as one text, ten thousand lines per segment
/// ("13900000000\n" … "13900009999\n"), for writing out or for filling a NumberList in bulk.
/// The suffixes and line ends are laid down once; adding a segment then only stores its digits
/// at the head of each line, eight bytes at a time.
class SegmentLines {
public:
    /// Room for `capacity` segments (120,000 bytes each).
    explicit SegmentLines(std::size_t capacity);

    /// Appends the lines of `segment`, which must be seven ASCII digits. The buffer must not be
    /// full.
    void add(std::string_view segment);
    bool full() const { return m_used == m_capacity; }
    bool empty() const { return m_used == 0; }
    /// The lines of the segments added since the last clear().
    std::string_view text() const;
    void clear() { m_used = 0; }

    static constexpr std::size_t kLineLength = 12; // 11 digits and LF

private:
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity;
    std::size_t m_used = 0;
};

} // namespace qorvane
