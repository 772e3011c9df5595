#include "raster-worker/process_allocator.hpp"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include <dlfcn.h>
#include <unistd.h>

// Every block carries a 16-byte header just before the pointer handed out:
// the size reserved from the budget (header and alignment slack included)
// and the distance from the platform block's start. free() reads it to give
// the right amount back. Only this file sees the header.

using florn::infrastructure::raster_worker::WorkerAllocator;

namespace {

constinit WorkerAllocator g_allocator;

constexpr std::size_t kHeader = 16;

struct Header {
  std::size_t total;
  std::size_t offset;
};

Header* header_of(void* user) { return reinterpret_cast<Header*>(static_cast<char*>(user) - kHeader); }

void* finish(void* raw, std::size_t total, std::size_t offset) {
  if (raw == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  char* user = static_cast<char*>(raw) + offset;
  *header_of(user) = Header{total, offset};
  return user;
}

// The alignment's slack holds the header, so the offset is the alignment
// itself (at least the header's 16 bytes).
void* allocate(std::size_t size, std::size_t alignment, bool zeroed) {
  const std::size_t offset = alignment > kHeader ? alignment : kHeader;
  if (alignment > WorkerAllocator::kMaxAlignment || size > SIZE_MAX - offset) {
    errno = ENOMEM;
    return nullptr;
  }
  const std::size_t total = size + offset;
  const std::size_t platform_alignment = offset;
  void* raw = zeroed ? g_allocator.alloc_zeroed(total, platform_alignment)
                     : g_allocator.alloc(total, platform_alignment);
  return finish(raw, total, offset);
}

// --- blocks of a sanitizer runtime ---------------------------------------------
// In a sanitized build the runtime's own replacements of strdup, strndup and
// realpath hand out blocks from the runtime's heap, past this file and
// outside the budget. Such a block goes back to the runtime: given to the C
// library's heap it would corrupt it. Without a runtime nothing is asked.

extern "C" int __sanitizer_get_ownership(const volatile void* block) __attribute__((weak));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* block) __attribute__((weak));

bool owned_by_sanitizer(void* user) {
  return __sanitizer_get_ownership != nullptr && __sanitizer_get_ownership(user) != 0;
}

// The free this file stands in front of: the runtime's.
void sanitizer_free(void* user) {
  using Free = void (*)(void*);
  static const Free next = reinterpret_cast<Free>(::dlsym(RTLD_NEXT, "free"));
  if (next != nullptr) next(user);
}

// The block moves into the budget: a new block of ours, the bytes copied.
void* move_from_sanitizer(void* user, std::size_t size) {
  void* moved = allocate(size, kHeader, false);
  if (moved == nullptr) return nullptr;
  const std::size_t old_size = __sanitizer_get_allocated_size(user);
  std::memcpy(moved, user, old_size < size ? old_size : size);
  sanitizer_free(user);
  return moved;
}

void release(void* user) {
  if (user == nullptr) return;
  if (owned_by_sanitizer(user)) {
    sanitizer_free(user);
    return;
  }
  const Header header = *header_of(user);
  g_allocator.dealloc(static_cast<char*>(user) - header.offset, header.total, header.offset);
}

void* resize(void* user, std::size_t size) {
  if (user == nullptr) return allocate(size, kHeader, false);
  if (owned_by_sanitizer(user)) return move_from_sanitizer(user, size);
  const Header header = *header_of(user);
  if (size > SIZE_MAX - header.offset) {
    errno = ENOMEM;
    return nullptr;
  }
  const std::size_t total = size + header.offset;
  void* raw = g_allocator.realloc(static_cast<char*>(user) - header.offset, header.total, header.offset, total);
  return finish(raw, total, header.offset);
}

bool is_power_of_two(std::size_t value) { return value != 0 && (value & (value - 1)) == 0; }

std::size_t page_size() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

void* new_or_throw(std::size_t size, std::size_t alignment) {
  for (;;) {
    if (void* block = allocate(size, alignment, false)) return block;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

namespace florn::raster_worker_entry {

WorkerAllocator& process_allocator() { return g_allocator; }

}  // namespace florn::raster_worker_entry

// --- the C library's allocation calls ------------------------------------------

extern "C" {

void* malloc(std::size_t size) { return allocate(size, kHeader, false); }

void free(void* block) { release(block); }

void* calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) {
    errno = ENOMEM;
    return nullptr;
  }
  return allocate(count * size, kHeader, true);
}

void* realloc(void* block, std::size_t size) {
  if (block != nullptr && size == 0) {
    release(block);
    return nullptr;
  }
  return resize(block, size);
}

void* reallocarray(void* block, std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(block, count * size);
}

void* memalign(std::size_t alignment, std::size_t size) {
  if (!is_power_of_two(alignment)) {
    errno = EINVAL;
    return nullptr;
  }
  return allocate(size, alignment, false);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  if (!is_power_of_two(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
  void* block = allocate(size, alignment, false);
  if (block == nullptr) return ENOMEM;
  *out = block;
  return 0;
}

void* valloc(std::size_t size) { return allocate(size, page_size(), false); }

void* pvalloc(std::size_t size) {
  const std::size_t page = page_size();
  if (size > SIZE_MAX - page) {
    errno = ENOMEM;
    return nullptr;
  }
  return allocate((size + page - 1) / page * page, page, false);
}

std::size_t malloc_usable_size(void* block) {
  if (block == nullptr) return 0;
  if (owned_by_sanitizer(block)) return __sanitizer_get_allocated_size(block);
  const Header header = *header_of(block);
  return header.total - header.offset;
}

}  // extern "C"

// --- the C++ allocation operators ------------------------------------------------

void* operator new(std::size_t size) { return new_or_throw(size, kHeader); }
void* operator new[](std::size_t size) { return new_or_throw(size, kHeader); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return new_or_throw(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return new_or_throw(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, kHeader, false); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, kHeader, false); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(alignment), false);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(alignment), false);
}

void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }
