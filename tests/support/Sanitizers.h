#pragma once

namespace qorvane::test {

/// Whether this is a sanitizer build, whose shadow memory and quarantine make the process's
/// memory several times what the code takes (and its address space terabytes).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

/// Whether the process's resident memory says what the code takes, so memory bounds can be
/// checked.
inline constexpr bool kMemoryBoundsHold = !kSanitized;

/// Whether a limit on a child's address space means what it says.
inline constexpr bool kAddressSpaceLimits = !kSanitized;

} // namespace qorvane::test
