#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <type_traits>

namespace qorvane {

/// A zero-filled array for tables of tens of millions of entries. Large ones are mapped straight
/// from the system on huge pages where it allows: no clearing pass (the pages come zeroed when
/// first touched) and far fewer TLB misses for the random accesses of hash tables and radix sorts.
template <typename T> class LargeArray {
    static_assert(std::is_trivial_v<T>);

public:
    explicit LargeArray(std::size_t count)
        : m_count(count)
        , m_bytes(count * sizeof(T))
    {
        if (m_bytes >= kMapThreshold) {
            void* p = ::mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                             -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            ::madvise(p, m_bytes, MADV_HUGEPAGE);
            m_data = static_cast<T*>(p);
            m_mapped = true;
        } else {
            m_data = static_cast<T*>(std::calloc(count ? count : 1, sizeof(T)));
            if (!m_data)
                throw std::bad_alloc();
        }
    }
    ~LargeArray()
    {
        if (m_mapped)
            ::munmap(m_data, m_bytes);
        else
            std::free(m_data);
    }
    LargeArray(const LargeArray&) = delete;
    LargeArray& operator=(const LargeArray&) = delete;

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    std::size_t size() const { return m_count; }

private:
    static constexpr std::size_t kMapThreshold = std::size_t(1) << 21;
    T* m_data = nullptr;
    std::size_t m_count = 0;
    std::size_t m_bytes = 0;
    bool m_mapped = false;
};

} // namespace qorvane
