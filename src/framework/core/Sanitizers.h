// Whether this build runs under AddressSanitizer or ThreadSanitizer, whichever compiler made it:
// GCC says so with __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__, Clang 14 only through
// __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define MARAVEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MARAVEL_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define MARAVEL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MARAVEL_THREAD_SANITIZER 1
#endif
#endif
