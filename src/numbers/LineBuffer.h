#pragma once

#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

namespace qorvane {

/// Gathers list items as lines into large blocks and hands each block to a writer (a file, a
/// stream): the one way a list is written out, so that millions of short lines cost a few
/// large writes.
class LineBuffer {
public:
    /// `write` takes a block of bytes and returns false when it could not write it.
    using Write = std::function<bool(std::string_view bytes)>;

    explicit LineBuffer(Write write, std::string_view lineEnd = "\n",
                        std::size_t blockSize = std::size_t(1) << 20)
        : m_write(std::move(write))
        , m_lineEnd(lineEnd)
        , m_blockSize(blockSize)
        , m_buffer(blockSize + kShort + lineEnd.size())
    {
    }

    /// Appends `text` and the line end. Returns false once a write has failed.
    bool add(std::string_view text)
    {
        if (m_used + text.size() + m_lineEnd.size() > m_buffer.size())
            flush();
        if (text.size() <= kShort && m_used + kShort <= m_buffer.size()) {
            // Short texts are copied with a fixed length the compiler inlines.
            char word[kShort] = {}; // its tail is copied too, so it must be defined
            if (!text.empty())      // an empty line may have no bytes to point at
                std::memcpy(word, text.data(), text.size());
            std::memcpy(m_buffer.data() + m_used, word, kShort);
        } else if (text.size() > m_buffer.size() - m_used) {
            flush();
            m_ok = m_ok && m_write(text); // longer than a block: straight through
            text = {};
        } else {
            std::memcpy(m_buffer.data() + m_used, text.data(), text.size());
        }
        m_used += text.size();
        std::memcpy(m_buffer.data() + m_used, m_lineEnd.data(), m_lineEnd.size());
        m_used += m_lineEnd.size();
        if (m_used >= m_blockSize)
            flush();
        return m_ok;
    }

    /// Hands over what is gathered. Returns false once a write has failed.
    bool flush()
    {
        if (m_used > 0)
            m_ok = m_ok && m_write(std::string_view(m_buffer.data(), m_used));
        m_used = 0;
        return m_ok;
    }

    bool ok() const { return m_ok; }

private:
    static constexpr std::size_t kShort = 24;

    Write m_write;
    std::string_view m_lineEnd;
    std::size_t m_blockSize;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
    bool m_ok = true;
};

} // namespace qorvane
