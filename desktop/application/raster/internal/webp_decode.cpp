#include "application/raster/internal/webp_decode.hpp"

#include <array>
#include <cstring>
#include <optional>

#include <webp/decode.h>

// libwebp's question to the processor, which a program may replace
// (src/dsp/dsp.h, not among the installed headers): whether the processor
// has a feature, named by libwebp's CPUFeature enumeration.
extern "C" int (*VP8GetCPUInfo)(int feature);

namespace florn::application::raster::internal {

using images::DecodedImage;
using images::DecodeResource;
using images::ImageDecodeError;

namespace {

std::uint32_t read_le16(const std::uint8_t* p) { return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8); }
std::uint32_t read_le24(const std::uint8_t* p) { return read_le16(p) | (std::uint32_t{p[2]} << 16); }
std::uint32_t read_le32(const std::uint8_t* p) { return read_le24(p) | (std::uint32_t{p[3]} << 24); }

bool code_is(const std::uint8_t* code, const char (&name)[5]) { return std::memcmp(code, name, 4) == 0; }

ImageDecodeError animated() { return ImageDecodeError::unsupported("animated WebP is not supported"); }

// Walks the RIFF chunks: framing, animation and the size limits of every
// frame header, all before anything is decoded. Gives the decoded byte
// count of the extended header's canvas, or else of the last frame header.
std::expected<std::size_t, ImageDecodeError> prescan_webp(std::span<const std::uint8_t> bytes) {
  const std::uint64_t size = bytes.size();
  if (std::uint64_t{read_le32(bytes.data() + 4)} + 8 != size) {
    return std::unexpected(ImageDecodeError::invalid("truncated or inconsistent WebP RIFF size"));
  }
  const auto no_frame = [] { return ImageDecodeError::invalid("WebP has no valid image frame header"); };
  if (size == 12) return std::unexpected(no_frame());

  std::optional<std::size_t> canvas;
  std::optional<std::size_t> frame;
  std::uint64_t at = 12;
  while (at < size) {
    if (size - at < 8) return std::unexpected(ImageDecodeError::invalid("truncated WebP chunk header"));
    const std::uint8_t* code = bytes.data() + at;
    const std::uint64_t length = read_le32(code + 4);
    if (length > size - at - 8) return std::unexpected(ImageDecodeError::invalid("truncated WebP chunk"));
    const std::uint8_t* data = code + 8;

    if (code_is(code, "ANIM") || code_is(code, "ANMF")) return std::unexpected(animated());
    if (code_is(code, "VP8X") && length >= 10) {
      if ((data[0] & 0x02) != 0) return std::unexpected(animated());
      const auto checked = images::decoded_byte_count(read_le24(data + 4) + 1, read_le24(data + 7) + 1);
      if (!checked) return std::unexpected(checked.error());
      canvas = *checked;
    } else if (code_is(code, "VP8L") && length >= 5 && data[0] == 0x2F) {
      const std::uint32_t bits = read_le32(data + 1);
      const auto checked = images::decoded_byte_count((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
      if (!checked) return std::unexpected(checked.error());
      frame = *checked;
    } else if (code_is(code, "VP8 ") && length >= 10 && data[3] == 0x9D && data[4] == 0x01 &&
               data[5] == 0x2A) {
      const auto checked =
          images::decoded_byte_count(read_le16(data + 6) & 0x3FFF, read_le16(data + 8) & 0x3FFF);
      if (!checked) return std::unexpected(checked.error());
      frame = *checked;
    }
    at += 8 + length + (length % 2);
  }
  if (!frame) return std::unexpected(no_frame());
  return canvas.value_or(*frame);
}

// libwebp's own answers, each asked for once. Its question costs two cpuid
// instructions, and it asks once for every kernel table it sets up (nine
// for a lossy picture); in a virtual machine each cpuid traps to the host
// (about 3 us), which a process that decodes one picture pays in full.
using FeatureQuestion = int (*)(int feature);
FeatureQuestion g_ask_processor = nullptr;
std::array<signed char, 16> g_answers = [] {
  std::array<signed char, 16> unknown{};
  unknown.fill(-1);
  return unknown;
}();

int remembered_answer(int feature) {
  if (feature < 0 || static_cast<std::size_t>(feature) >= g_answers.size()) return g_ask_processor(feature);
  signed char& answer = g_answers[static_cast<std::size_t>(feature)];
  if (answer < 0) answer = g_ask_processor(feature) != 0 ? 1 : 0;
  return answer;
}

}  // namespace

void remember_webp_processor_features() {
  if (VP8GetCPUInfo == nullptr || VP8GetCPUInfo == remembered_answer) return;
  g_ask_processor = VP8GetCPUInfo;
  VP8GetCPUInfo = remembered_answer;
}

std::expected<std::size_t, ImageDecodeError> webp_prescanned_byte_count(std::span<const std::uint8_t> bytes) {
  return prescan_webp(bytes);
}

std::expected<DecodedImage, ImageDecodeError> decode_webp(std::span<const std::uint8_t> bytes) {
  const auto scanned = prescan_webp(bytes);
  if (!scanned) return std::unexpected(scanned.error());

  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK ||
      features.width < 0 || features.height < 0 || features.width > static_cast<int>(images::kMaxSide) ||
      features.height > static_cast<int>(images::kMaxSide)) {
    return std::unexpected(ImageDecodeError::invalid("malformed image header or decoder allocation limit"));
  }
  const auto width = static_cast<std::uint32_t>(features.width);
  const auto height = static_cast<std::uint32_t>(features.height);
  if (width == 0 || height == 0) {
    return std::unexpected(ImageDecodeError::invalid("image width and height must both be nonzero"));
  }
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (pixels > images::kMaxPixels) {
    return std::unexpected(ImageDecodeError::limit(DecodeResource::Pixels, images::kMaxPixels, pixels));
  }
  // Images without alpha come out with alpha 255, exactly as decoding RGB
  // and widening would give.
  images::PixelBuffer buffer = images::PixelBuffer::uninitialized(pixels * 4);
  if (WebPDecodeRGBAInto(bytes.data(), bytes.size(), buffer.data(), buffer.size(),
                         static_cast<int>(width * 4)) == nullptr) {
    return std::unexpected(ImageDecodeError::invalid("malformed image data or decoder allocation limit"));
  }
  return DecodedImage::new_rgba8_srgb(width, height, std::move(buffer));
}

}  // namespace florn::application::raster::internal
