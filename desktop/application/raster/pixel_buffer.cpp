#include "application/raster/pixel_buffer.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace florn::application::images {

namespace {

// A huge page on x86-64 and on arm64 with 4 KiB pages.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// From one huge page on: in small pages a 2 MiB buffer takes 512 faults on
// first touch, a microsecond or more each in a virtual machine, against
// one; the alignment's slack is address space that is never touched.
constexpr std::size_t kHugeThreshold = kHugePage;

bool uses_huge_pages(std::size_t block_size) { return block_size >= kHugeThreshold; }

}  // namespace

PixelBuffer PixelBuffer::uninitialized(std::size_t size) {
  if (!uses_huge_pages(size)) {
    // Default-initialised bytes: no fill.
    return PixelBuffer(size == 0 ? nullptr : new std::uint8_t[size], size, size);
  }
  auto* data = static_cast<std::uint8_t*>(::operator new(size, std::align_val_t{kHugePage}));
  // Only advice: where huge pages are off or scarce the kernel falls back
  // to ordinary pages, so a refusal is ignored.
  const std::size_t whole_pages = size / kHugePage * kHugePage;
  ::madvise(data, whole_pages, MADV_HUGEPAGE);
  return PixelBuffer(data, size, size);
}

PixelBuffer PixelBuffer::copy_of(std::span<const std::uint8_t> bytes) {
  PixelBuffer copy = uninitialized(bytes.size());
  if (!bytes.empty()) std::memcpy(copy.data_, bytes.data(), bytes.size());
  return copy;
}

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      block_size_(std::exchange(other.block_size_, 0)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    block_size_ = std::exchange(other.block_size_, 0);
  }
  return *this;
}

PixelBuffer::~PixelBuffer() { release(); }

void PixelBuffer::truncate(std::size_t size) { size_ = std::min(size_, size); }

void PixelBuffer::release() {
  if (data_ == nullptr) return;
  if (uses_huge_pages(block_size_)) {
    ::operator delete(data_, std::align_val_t{kHugePage});
  } else {
    delete[] data_;
  }
  data_ = nullptr;
  size_ = 0;
  block_size_ = 0;
}

}  // namespace florn::application::images
