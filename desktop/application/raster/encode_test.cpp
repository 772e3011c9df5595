/*
 * Encodes small images built in memory and checks the resulting bytes against the JPEG and WebP
 * layouts, then decodes some of them again to compare pixels. image_of and uniform build the
 * inputs. For JPEG, header_segments cuts the file into marker segments, quantisation_table picks a
 * table out of them and at_quality_90 computes the values it must hold. The WebP tests read the
 * RIFF fields at fixed offsets instead. The tests share constants but no mutable state, so their
 * order does not matter.
 */
#include "application/raster/encode.hpp"

#include <gtest/gtest.h>

#include "application/raster/decode.hpp"
#include "application/raster/testing/image_writers.hpp"

namespace florn::application::raster {
namespace FLORN_UNIT {

using domain::ExportFormat;
using images::DecodedImage;
using Bytes = std::vector<std::uint8_t>;

// The result is dereferenced without a check, so callers pass exactly width * height * 4 bytes.
DecodedImage image_of(std::uint32_t width, std::uint32_t height, Bytes rgba) {
  return std::move(*DecodedImage::new_rgba8_srgb(width, height, images::PixelBuffer::copy_of(rgba)));
}

DecodedImage uniform(std::uint32_t side, std::array<std::uint8_t, 4> pixel) {
  Bytes rgba;
  for (std::uint32_t i = 0; i < side * side; ++i) rgba.insert(rgba.end(), pixel.begin(), pixel.end());
  return image_of(side, side, std::move(rgba));
}

struct Segment {
  std::uint8_t marker;
  Bytes data;  // without the length bytes
};

// The marker segments before the first scan.
std::vector<Segment> header_segments(const Bytes& jpeg) {
  std::vector<Segment> segments;
  // Starts at 2 to step over the start-of-image marker, which has no length field.
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const std::uint8_t marker = jpeg[at + 1];
    const std::size_t length = (std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3];
    // A segment's length counts its own two bytes but not the marker. With length 16 the data is
    // the 14 bytes from at + 4, and the next marker lies 18 bytes after this one.
    segments.push_back({marker, Bytes(jpeg.begin() + at + 4, jpeg.begin() + at + 2 + length)});
    // The scan header is still recorded, but the walk ends there because entropy-coded data
    // without a length follows it.
    if (marker == 0xDA) break;
    at += 2 + length;
  }
  return segments;
}

// Maps a position in zigzag order to its row-major index: position 2 is index 8, the first column
// of the second row.
constexpr std::array<int, 64> kZigzag = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                         12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                         35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                         58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
// The example luminance table of the JPEG standard, row by row. libjpeg scales its tables from
// these values, so they serve as the base for at_quality_90.
constexpr std::array<int, 64> kLuminance = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,  14, 13, 16, 24, 40, 57,
    69, 56, 14, 17, 22,  29,  51,  87,  80, 62, 18, 22, 37,  56,  68,  109, 103, 77, 24, 35, 55, 64,
    81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<int, 64> kChrominance = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// The quantisation table with this id, in natural order.
std::optional<std::array<int, 64>> quantisation_table(const std::vector<Segment>& segments, int id) {
  for (const Segment& segment : segments) {
    if (segment.marker != 0xDB) continue;
    // One segment may carry several tables, each an identifying byte followed by 64 one-byte
    // entries, hence the step of 65.
    for (std::size_t at = 0; at + 65 <= segment.data.size(); at += 65) {
      // The low four bits are the table id. The high four give the precision, where 0 means
      // one-byte entries.
      if ((segment.data[at] & 0x0F) != id || (segment.data[at] >> 4) != 0) continue;
      std::array<int, 64> table{};
      // Entries are stored in zigzag order, so the target index goes through kZigzag to match the
      // base tables.
      for (int i = 0; i < 64; ++i) table[kZigzag[i]] = segment.data[at + 1 + i];
      return table;
    }
  }
  // An empty optional never equals a table, so a missing table fails the comparison in the test.
  return std::nullopt;
}

std::array<int, 64> at_quality_90(const std::array<int, 64>& base) {
  std::array<int, 64> out{};
  // libjpeg scales by 200 - 2 * quality percent, which is 20 at quality 90, and rounds to nearest.
  // A base of 16 gives (320 + 50) / 100 = 3 and 99 gives 20. The floor of 1 prevents a zero
  // divisor; the smallest base here, 10, already gives 2.
  for (int i = 0; i < 64; ++i) out[i] = std::max(1, (base[i] * 20 + 50) / 100);
  return out;
}

TEST(RasterEncode, JpegIsBaselineJfifAtQualityNinetyWithoutSubsampling) {
  const auto encoded = encode(uniform(16, {10, 200, 30, 255}), ExportFormat::Jpeg);
  ASSERT_TRUE(encoded.has_value()) << encoded.error().message();
  const std::vector<Segment> segments = header_segments(*encoded);
  ASSERT_FALSE(segments.empty());
  EXPECT_EQ(segments.front().marker, 0xE0);
  EXPECT_EQ(Bytes(segments.front().data.begin(), segments.front().data.begin() + 5),
            (Bytes{'J', 'F', 'I', 'F', 0}));

  // Start-of-frame markers span 0xC0 to 0xCF, except that 0xC4, 0xC8 and 0xCC have other uses.
  // Searching the whole range lets a progressive file fail on the baseline check rather than look
  // as if it had no frame.
  const auto frame = std::find_if(segments.begin(), segments.end(), [](const Segment& s) {
    return s.marker >= 0xC0 && s.marker <= 0xCF && s.marker != 0xC4 && s.marker != 0xC8 && s.marker != 0xCC;
  });
  ASSERT_NE(frame, segments.end());
  EXPECT_EQ(frame->marker, 0xC0) << "baseline";
  // Six bytes hold precision, height, width and component count, then each component takes three:
  // id, sampling factors and table id.
  ASSERT_EQ(frame->data.size(), 6u + 3 * 3);
  EXPECT_EQ(frame->data[5], 3) << "Y, Cb, Cr";
  // The sampling bytes sit at 7, 10 and 13. 0x11 means one by one, so no component is stored at
  // reduced resolution.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(frame->data[6 + c * 3 + 1], 0x11) << "component " << c;

  EXPECT_EQ(quantisation_table(segments, 0), at_quality_90(kLuminance));
  EXPECT_EQ(quantisation_table(segments, 1), at_quality_90(kChrominance));
  EXPECT_EQ(encoded->back(), 0xD9);
}

TEST(RasterEncode, JpegFlattensOntoWhite) {
  struct Case {
    std::array<std::uint8_t, 4> pixel;
    std::array<int, 3> rgb;
  };
  // Flattening gives colour * alpha + 255 * (1 - alpha). Black at alpha 128 leaves 255 - 128 = 127
  // in each channel.
  const std::vector<Case> cases = {
      {{255, 0, 0, 0}, {255, 255, 255}},     // fully transparent: white whatever its colour
      {{0, 0, 0, 128}, {127, 127, 127}},     // half-covered black
      {{12, 140, 250, 255}, {12, 140, 250}}, // opaque keeps its colour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {} {} {}", c.pixel[0], c.pixel[1], c.pixel[2], c.pixel[3]));
    // Eight by eight pixels fill exactly one block when nothing is subsampled, and a uniform block
    // has no detail for quantisation to lose.
    const auto encoded = encode(uniform(8, c.pixel), ExportFormat::Jpeg);
    ASSERT_TRUE(encoded.has_value());
    const auto decoded = decode(*encoded);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
    for (int channel = 0; channel < 3; ++channel) {
      // The tolerance of 2 absorbs rounding in the colour conversion and quantisation. Only the
      // first pixel is compared, since the image is uniform.
      EXPECT_NEAR(decoded->rgba()[channel], c.rgb[channel], 2) << "channel " << channel;
    }
  }
}

TEST(RasterEncode, WebpIsOneLosslessChunkThatDecodesBackExactly) {
  Bytes rgba = testing::noise(9 * 7 * 4, 5);
  // Starts at the first alpha byte and steps three pixels at a time, so a third of the pixels
  // become transparent while keeping their noisy colour. An encoder that cleared such colours
  // would fail the final comparison.
  for (std::size_t i = 3; i < rgba.size(); i += 12) rgba[i] = 0;  // colour under alpha 0 survives
  const auto encoded = encode(image_of(9, 7, rgba), ExportFormat::Webp);
  ASSERT_TRUE(encoded.has_value()) << encoded.error().message();
  const Bytes& file = *encoded;
  // Covers the highest fixed offset that these WebP tests read, byte 24.
  ASSERT_GE(file.size(), 25u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{'R', 'I', 'F', 'F'}));
  EXPECT_EQ(Bytes(file.begin() + 8, file.begin() + 16), (Bytes{'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'}));
  // Little-endian. The top byte is widened to unsigned first, because shifting a promoted int by
  // 24 could reach the sign bit.
  const std::uint32_t riff = file[4] | (file[5] << 8) | (file[6] << 16) | (std::uint32_t{file[7]} << 24);
  const std::uint32_t chunk = file[16] | (file[17] << 8) | (file[18] << 16) | (std::uint32_t{file[19]} << 24);
  // The RIFF size leaves out the four-byte tag and the size field itself, hence the 8.
  EXPECT_EQ(riff + 8, file.size());
  // 12 bytes of RIFF header and 8 of chunk header precede the bitstream. An odd chunk is followed
  // by one padding byte that its size does not count.
  EXPECT_EQ(20 + chunk + chunk % 2, file.size()) << "no other chunk follows";
  // The signature byte that opens a VP8L bitstream.
  EXPECT_EQ(file[20], 0x2F);

  const auto decoded = decode(file);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
  EXPECT_EQ(Bytes(decoded->rgba().begin(), decoded->rgba().end()), rgba);
}

TEST(RasterEncode, WebpMarksAlphaUsedAndPadsOddBitstreams) {
  bool saw_odd = false;
  bool saw_even = false;
  // The compressed length cannot be chosen directly, so the shade varies until both an odd and an
  // even chunk have turned up, for at most 64 tries.
  for (std::uint8_t shade = 0; shade < 64 && !(saw_odd && saw_even); ++shade) {
    const auto encoded = encode(uniform(3, {shade, 1, 2, 255}), ExportFormat::Webp);
    ASSERT_TRUE(encoded.has_value());
    const Bytes& file = *encoded;
    SCOPED_TRACE(file.size());
    // After the signature come 14 bits of width, 14 of height and then the alpha flag. That is bit
    // 28 counted from byte 21, so bit 4 of byte 24.
    EXPECT_NE(file[24] & 0x10, 0) << "opaque images still mark alpha as used";
    // Two bytes of each size field are enough for a file this small.
    const std::uint32_t chunk = file[16] | (file[17] << 8);
    const std::uint32_t riff = file[4] | (file[5] << 8);
    // The 4 is the WEBP tag and the 8 the chunk header; the padding byte counts here although the
    // chunk's own size omits it.
    EXPECT_EQ(riff, 4 + 8 + chunk + chunk % 2);
    if (chunk % 2 == 1) {
      saw_odd = true;
      EXPECT_EQ(file.back(), 0) << "padding byte";
      EXPECT_EQ(file.size(), 20 + chunk + 1);
    } else {
      saw_even = true;
    }
    const auto decoded = decode(file);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
    EXPECT_EQ(decoded->rgba()[0], shade);
  }
  // Without these two checks the test could pass without ever meeting a padded file.
  EXPECT_TRUE(saw_odd);
  EXPECT_TRUE(saw_even);
}

TEST(RasterEncode, PngAndPdfAreRefused) {
  // A valid opaque pixel, so the refusals can only come from the format.
  const DecodedImage image = uniform(1, {0, 0, 0, 255});
  const auto png = encode(image, ExportFormat::Png);
  ASSERT_FALSE(png.has_value());
  EXPECT_EQ(png.error().message(), "export encoding failed: use the PNG encoder for PNG");
  const auto pdf = encode(image, ExportFormat::Pdf);
  ASSERT_FALSE(pdf.has_value());
  EXPECT_EQ(pdf.error().message(), "export encoding failed: PDF requires the vector exporter");
}

}  // namespace
}  // namespace florn::application::raster
