#pragma once
// PixelBuffer: the owned byte buffer of decoded pixels. Its bytes start out
// unspecified, so a decoder that writes every byte pays for no zero fill,
// and large buffers are backed by huge pages where the kernel allows, which
// spares most of the page faults of first touch. Start at `uninitialized`.

#include <cstddef>
#include <cstdint>
#include <span>

namespace florn::application::images {

class PixelBuffer {
 public:
  // No bytes.
  PixelBuffer() = default;
  // `size` bytes whose values are unspecified: the owner writes every byte
  // before reading any. Throws std::bad_alloc when memory is refused.
  [[nodiscard]] static PixelBuffer uninitialized(std::size_t size);
  // A buffer holding a copy of `bytes`. Throws std::bad_alloc as above.
  [[nodiscard]] static PixelBuffer copy_of(std::span<const std::uint8_t> bytes);

  PixelBuffer(PixelBuffer&& other) noexcept;
  PixelBuffer& operator=(PixelBuffer&& other) noexcept;
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;
  ~PixelBuffer();

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const std::uint8_t* data() const { return data_; }
  std::uint8_t* data() { return data_; }
  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
  std::span<std::uint8_t> bytes() { return {data_, size_}; }

  // Keeps the first `size` bytes; a size at or above the current one
  // changes nothing. The memory block stays as it is.
  void truncate(std::size_t size);

 private:
  PixelBuffer(std::uint8_t* data, std::size_t size, std::size_t block_size)
      : data_(data), size_(size), block_size_(block_size) {}
  void release();

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t block_size_ = 0;  // as allocated; decides how the block is freed
};

}  // namespace florn::application::images
