#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <type_traits>
#include <unistd.h>
#include <utility>

namespace qorvane {

/// A vector of trivially copyable values whose growth never copies a large array.
///
/// A small array lives on the heap; from a megabyte on it is a mapping of its own, which grows
/// and shrinks with mremap: the pages move to the larger range instead of being copied into a
/// new block beside the old one. So an array of N values grown by M takes N + M values of memory
/// at its peak, where std::vector takes 2N + M while it copies, and reserved room that has not
/// been written costs address space only. The interface is the part of std::vector's that the
/// number list uses.
template <typename T> class GrowingArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    GrowingArray() = default;
    GrowingArray(const GrowingArray& other) { assign(other.begin(), other.end()); }
    GrowingArray(GrowingArray&& other) noexcept { swap(other); }
    GrowingArray& operator=(const GrowingArray& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    GrowingArray& operator=(GrowingArray&& other) noexcept
    {
        GrowingArray(std::move(other)).swap(*this);
        return *this;
    }
    ~GrowingArray() { release(); }

    void swap(GrowingArray& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_mapped, other.m_mapped);
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t capacity() const { return m_capacity; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    T& front() { return m_data[0]; }
    const T& front() const { return m_data[0]; }

    void reserve(std::size_t count)
    {
        if (count > m_capacity)
            reallocate(count);
    }
    void push_back(const T& value)
    {
        if (m_size == m_capacity)
            reallocate(std::max<std::size_t>(16, m_capacity * 2));
        m_data[m_size++] = value;
    }
    void pop_back() { --m_size; }
    /// Grows with zero values, or drops the tail (the room stays).
    void resize(std::size_t count)
    {
        reserve(count);
        if (count > m_size)
            std::memset(static_cast<void*>(m_data + m_size), 0, (count - m_size) * sizeof(T));
        m_size = count;
    }
    void clear() { m_size = 0; }
    /// Gives back the room past the values (a mapping only: a heap array is small anyway).
    void shrink_to_fit()
    {
        if (!m_mapped)
            return;
        const std::size_t bytes = pageRounded(std::max<std::size_t>(m_size, 1) * sizeof(T));
        if (bytes >= m_capacity * sizeof(T))
            return;
        void* p = ::mremap(m_data, m_capacity * sizeof(T), bytes, 0);
        if (p != MAP_FAILED)
            m_capacity = bytes / sizeof(T);
    }
    /// Empties the array and gives its memory back.
    void release()
    {
        if (m_mapped)
            ::munmap(m_data, m_capacity * sizeof(T));
        else
            std::free(m_data);
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
        m_mapped = false;
    }

    template <typename It> void assign(It first, It last)
    {
        m_size = 0;
        insert(end(), first, last);
    }
    T* insert(T* at, const T& value)
    {
        const std::size_t offset = static_cast<std::size_t>(at - m_data);
        const T copy = value; // `value` may live in this array
        if (m_size == m_capacity)
            reallocate(std::max<std::size_t>(16, m_capacity * 2));
        moveBytes(m_data + offset + 1, m_data + offset, (m_size - offset) * sizeof(T));
        m_data[offset] = copy;
        ++m_size;
        return m_data + offset;
    }
    /// Inserts [first, last), which must not lie in this array.
    template <typename It> T* insert(T* at, It first, It last)
    {
        const std::size_t offset = static_cast<std::size_t>(at - m_data);
        const auto count = static_cast<std::size_t>(std::distance(first, last));
        reserve(m_size + count);
        moveBytes(m_data + offset + count, m_data + offset, (m_size - offset) * sizeof(T));
        std::copy(first, last, m_data + offset);
        m_size += count;
        return m_data + offset;
    }
    T* erase(T* at) { return erase(at, at + 1); }
    T* erase(T* first, T* last)
    {
        moveBytes(first, last, static_cast<std::size_t>(end() - last) * sizeof(T));
        m_size -= static_cast<std::size_t>(last - first);
        return first;
    }

private:
    static constexpr std::size_t kMapBytes = std::size_t(1) << 20;

    /// memmove, which may not be handed the null pointer of an empty array even for no bytes.
    static void moveBytes(void* to, const void* from, std::size_t bytes)
    {
        if (bytes > 0)
            std::memmove(to, from, bytes);
    }

    static std::size_t pageRounded(std::size_t bytes)
    {
        static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        return (bytes + page - 1) / page * page;
    }

    void reallocate(std::size_t count)
    {
        if (count > static_cast<std::size_t>(-1) / sizeof(T) / 2)
            throw std::bad_alloc();
        std::size_t bytes = count * sizeof(T);
        void* p = nullptr;
        if (bytes < kMapBytes && !m_mapped) {
            p = std::realloc(m_data, bytes);
            if (!p)
                throw std::bad_alloc();
        } else {
            bytes = pageRounded(bytes);
            if (m_mapped) {
                p = ::mremap(m_data, m_capacity * sizeof(T), bytes, MREMAP_MAYMOVE);
            } else {
                p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1,
                           0);
                if (p != MAP_FAILED) {
                    moveBytes(p, m_data, m_size * sizeof(T)); // under a megabyte
                    std::free(m_data);
                }
            }
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            m_mapped = true;
        }
        m_data = static_cast<T*>(p);
        m_capacity = bytes / sizeof(T);
    }

    T* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    bool m_mapped = false;
};

} // namespace qorvane
