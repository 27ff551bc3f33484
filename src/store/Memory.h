#pragma once

#include <cstddef>

namespace brakkel {

// The size of a huge page, which large buffers and level fields are aligned to and ask for.
inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

// AddressSanitizer watches only memory from its own allocator: a read past the end of a
// mapping of our own goes unnoticed until it leaves the mapping. Sanitizer builds take the
// plain allocation path for every size, so that an overrun of a large buffer is caught too.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

} // namespace brakkel
