/*
 * Counts heap allocation calls made from any thread between AllocationCounterStart and
 * AllocationCounterStop. The build picks one of three ways: under AddressSanitizer a malloc hook
 * counts each allocation; with glibc and no sanitizer, the C allocation functions are replaced,
 * count, and forward to glibc's internal ones; otherwise AllocationCounterAvailable reports false
 * and nothing counts. Frees are never counted.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__ below;
// either sets the same flag.
#define ALLOCATION_COUNTER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ALLOCATION_COUNTER_SANITIZER 1
#endif
#if !defined(ALLOCATION_COUNTER_SANITIZER) && defined(__GLIBC__)
// Replacement happens only when no sanitizer owns malloc and the C library is glibc, whose __libc_
// entry points exist.
#define ALLOCATION_COUNTER_INTERPOSED 1
#endif

namespace {

std::atomic<bool> Counting{false};
std::atomic<long> Allocations{0};

[[maybe_unused]] void CountOne()
{
    if (Counting.load(std::memory_order_relaxed))
        Allocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

void AllocationCounterStart()
{
    // Zeroed before counting is switched on, so the count starts from zero.
    Allocations = 0;
    Counting = true;
}

long AllocationCounterStop()
{
    Counting = false;
    return Allocations.load();
}

#if defined(ALLOCATION_COUNTER_SANITIZER)

#include <sanitizer/allocator_interface.h>

namespace {

void OnMalloc(const volatile void *, size_t)
{
    CountOne();
}

void OnFree(const volatile void *) {}

// Runs during static initialization, installing the hooks before any test can start counting; the
// returned value is kept only to force that call.
[[maybe_unused]] const int HooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);

} // namespace

bool AllocationCounterAvailable()
{
    return true;
}

#elif defined(ALLOCATION_COUNTER_INTERPOSED)

#include <cerrno>

// glibc's own allocator under its internal names. operator new and the C
// library's internal allocations all come through these replacements.
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void *__libc_valloc(size_t size);
void *__libc_pvalloc(size_t size);
void __libc_free(void *pointer);

void *malloc(size_t size)
{
    CountOne();
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size)
{
    CountOne();
    return __libc_calloc(count, size);
}

void *realloc(void *pointer, size_t size)
{
    // Counted on every call, including realloc of a null pointer or a shrink.
    CountOne();
    return __libc_realloc(pointer, size);
}

void *memalign(size_t alignment, size_t size)
{
    CountOne();
    return __libc_memalign(alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size)
{
    CountOne();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void **result, size_t alignment, size_t size)
{
    CountOne();
    // The alignment must be a power of two and a multiple of the pointer size: on 64-bit, 24 fails
    // the first (24 & 23 = 16) and 4 fails the second; the call is counted either way.
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void *pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr)
        return ENOMEM;
    *result = pointer;
    return 0;
}

void *valloc(size_t size)
{
    CountOne();
    return __libc_valloc(size);
}

void *pvalloc(size_t size)
{
    CountOne();
    return __libc_pvalloc(size);
}

void free(void *pointer)
{
    __libc_free(pointer);
}
} // extern "C"

bool AllocationCounterAvailable()
{
    return true;
}

#else

bool AllocationCounterAvailable()
{
    return false;
}

#endif
