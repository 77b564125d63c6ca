#pragma once

namespace qorvane::test {

/// Whether the process's resident memory says what the code takes: a sanitizer's shadow memory
/// and quarantine make it several times larger, so memory bounds are only checked without one.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kMemoryBoundsHold = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kMemoryBoundsHold = false;
#else
inline constexpr bool kMemoryBoundsHold = true;
#endif
#else
inline constexpr bool kMemoryBoundsHold = true;
#endif

} // namespace qorvane::test
