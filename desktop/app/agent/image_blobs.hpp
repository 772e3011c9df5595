#pragma once
// `ImageBlobs`: the images tools return, kept as PNG files named by the
// SHA-256 of their bytes in one conversation's image folder. `store`
// downsizes an image to a pixel budget and publishes it atomically (a
// private temporary file hard-linked to its final name); `resolve`, the
// model client's image resolver, hands a stored file back as base64 after
// checking its digest and size. All file work runs on the blocking pool.

#include <asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "application/agent/ports/ports.hpp"
#include "application/agent/ports/secret_store.hpp"
#include "application/agent/tool_result.hpp"

namespace florn::app::agent {

// The one text of every failed store.
inline constexpr std::string_view kImageNotSaved = "The tool image could not be saved or read";
// No stored image is larger.
inline constexpr std::uint64_t kImagePixelLimit = 2073600;
inline constexpr std::uint32_t kImageSideLimit = 1920;

using StoredImage = std::expected<application::agent::ToolPart::Image, std::string>;

class ImageBlobs final : public application::agent::ports::ImageResolver {
 public:
  ImageBlobs(std::filesystem::path dir, std::shared_ptr<application::agent::ports::BlockingPool> pool)
      : dir_(std::move(dir)), pool_(std::move(pool)) {}

  const std::filesystem::path& dir() const { return dir_; }

  // The size an image of width × height is stored at within `budget`
  // pixels (at most 2073600, at most 1920 a side, never enlarged).
  [[nodiscard]] static std::pair<std::uint32_t, std::uint32_t> target_size(std::uint32_t width, std::uint32_t height,
                                                                           std::uint64_t budget);

  // Stores the PNG on the pool; budget 0 fails at once.
  [[nodiscard]] asio::awaitable<StoredImage> store(std::vector<std::uint8_t> png, std::uint64_t budget) const;
  [[nodiscard]] std::string debug_description() const override;
  [[nodiscard]] asio::awaitable<std::optional<std::string>> resolve(std::string source,
                                                                    std::uint64_t allowance_pixels) const override;

  // The blocking work itself, for tests and benchmarks.
  [[nodiscard]] static StoredImage store_now(const std::filesystem::path& dir, std::span<const std::uint8_t> png,
                                             std::uint64_t budget);
  [[nodiscard]] static std::optional<std::string> resolve_now(const std::filesystem::path& dir,
                                                              std::string_view source, std::uint64_t allowance_pixels);
  // Whether `source` is 64 lower-case hexadecimal digits.
  [[nodiscard]] static bool is_digest(std::string_view source);

 private:
  std::filesystem::path dir_;
  std::shared_ptr<application::agent::ports::BlockingPool> pool_;
};

}  // namespace florn::app::agent
