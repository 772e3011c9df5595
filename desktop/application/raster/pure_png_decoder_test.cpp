/*
 * Builds PNG bytes in memory, decodes them with PurePngDecoder and compares the RGBA output or the
 * refusal. Inputs come by two routes: write_png has libpng write a well-formed image from a
 * PngSpec, while assemble_png joins hand-picked chunks, so that framing and header values can be
 * wrong on purpose. Tests that expect pixels go through pixels_of, which turns a refusal into a
 * test failure; tests that expect a refusal call decode themselves and read the error.
 */
#include "application/raster/pure_png_decoder.hpp"

#include <gtest/gtest.h>

#include "application/raster/testing/image_writers.hpp"

namespace florn::application::png_decode {
namespace FLORN_UNIT {

using raster::testing::assemble_png;
using raster::testing::Bytes;
using raster::testing::Chunk;
using raster::testing::deflate;
using raster::testing::ihdr_data;
using raster::testing::PngSpec;
using raster::testing::write_png;

// ADD_FAILURE records the failure without leaving the function, so a refused image also comes back
// as an empty buffer and the caller's comparison runs against that.
Bytes pixels_of(const Bytes& png) {
  auto image = PurePngDecoder{}.decode(png);
  if (!image) {
    ADD_FAILURE() << image.error().message();
    return {};
  }
  return Bytes(image->rgba().begin(), image->rgba().end());
}

// A valid 1x1 RGBA image with extra chunks between the header and the data.
Bytes one_pixel_with(std::vector<Chunk> extra, Bytes rgba = {10, 20, 30, 40}) {
  std::vector<Chunk> chunks = {{"IHDR", ihdr_data(1, 1, 8, 6)}};
  for (Chunk& chunk : extra) chunks.push_back(std::move(chunk));
  // A PNG row starts with a filter byte, and 0 means the samples follow unfiltered. With the
  // default pixel the data before compression is 0, 10, 20, 30, 40.
  Bytes raw = {0};
  raw.insert(raw.end(), rgba.begin(), rgba.end());
  chunks.push_back({"IDAT", deflate(raw)});
  chunks.push_back({"IEND", {}});
  return assemble_png(chunks);
}

// Below depth 8, `samples` holds one sample per byte. `trns` is raw chunk data, so its meaning
// depends on the colour type: alpha values for a palette, a 16-bit key for grey.
PngSpec png_spec(std::uint32_t width, std::uint32_t height, int color_type, int depth, Bytes samples,
             Bytes palette = {}, Bytes trns = {}) {
  PngSpec out;
  out.width = width;
  out.height = height;
  out.color_type = color_type;
  out.bit_depth = depth;
  out.samples = std::move(samples);
  out.palette = std::move(palette);
  out.trns = std::move(trns);
  return out;
}

TEST(PurePngDecoder, DecodesEveryColourTypeToRgba8) {
  struct Case {
    const char* name;
    PngSpec spec;
    Bytes rgba;
  };
  // Small grey depths are stretched to the full range: at 2 bits the step is 255 / 3 = 85, so 2
  // becomes 170, and at 4 bits it is 17. A 16-bit sample keeps its first byte, so 0x12, 0xFF gives
  // 0x12. The palette case has three colours but two alpha bytes, which leaves the third colour
  // opaque. The grey key {0, 7} makes sample 7 transparent and leaves 8 alone.
  const std::vector<Case> cases = {
      {"rgba", png_spec(1, 1, 6, 8, {255, 0, 0, 255}), {255, 0, 0, 255}},
      {"grey", png_spec(1, 1, 0, 8, {200}), {200, 200, 200, 255}},
      {"grey alpha", png_spec(1, 1, 4, 8, {200, 100}), {200, 200, 200, 100}},
      {"rgb", png_spec(2, 1, 2, 8, {1, 2, 3, 4, 5, 6}), {1, 2, 3, 255, 4, 5, 6, 255}},
      {"rgb 16-bit keeps the high byte",
       png_spec(1, 1, 2, 16, {0x12, 0xFF, 0x34, 0x00, 0xAB, 0x80}),
       {0x12, 0x34, 0xAB, 255}},
      {"grey alpha 16-bit", png_spec(1, 1, 4, 16, {0x80, 0x01, 0x40, 0xFF}), {0x80, 0x80, 0x80, 0x40}},
      {"grey 1-bit", png_spec(3, 1, 0, 1, {1, 0, 1}), {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
      {"grey 2-bit", png_spec(4, 1, 0, 2, {0, 1, 2, 3}),
       {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}},
      {"grey 4-bit", png_spec(2, 1, 0, 4, {1, 15}), {17, 17, 17, 255, 255, 255, 255, 255}},
      {"palette with transparency",
       png_spec(3, 1, 3, 8, {0, 1, 2}, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {0, 128}),
       {255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255}},
      {"palette 4-bit", png_spec(2, 1, 3, 4, {1, 0}, {9, 8, 7, 6, 5, 4}), {6, 5, 4, 255, 9, 8, 7, 255}},
      {"grey with a transparency key", png_spec(2, 1, 0, 8, {7, 8}, {}, {0, 7}),
       {7, 7, 7, 0, 8, 8, 8, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pixels_of(write_png(c.spec)), c.rgba);
  }
}

TEST(PurePngDecoder, InterlacedImageMatchesItsTwin) {
  const std::vector<std::pair<int, int>> shapes = {{6, 8}, {2, 8}, {0, 8}, {4, 8}, {0, 1}, {2, 16}};
  for (const auto& [color_type, depth] : shapes) {
    SCOPED_TRACE(fmt::format("colour type {} depth {}", color_type, depth));
    // Samples per pixel; the final 1 stands for grey, as no palette shape is in the list.
    const int channels = color_type == 6 ? 4 : color_type == 2 ? 3 : color_type == 4 ? 2 : 1;
    // Neither 37 nor 23 is a multiple of 8, so the 8x8 Adam7 pattern is cut off at the right and
    // bottom edges, where pass sizes are easiest to get wrong.
    PngSpec spec = png_spec(37, 23, color_type, depth, {});
    spec.samples = raster::testing::noise(37 * 23 * channels * (depth == 16 ? 2 : 1));
    // A 1-bit sample can only be 0 or 1, so the noise bytes are cut down to their lowest bit.
    if (depth == 1) {
      for (auto& sample : spec.samples) sample &= 1;
    }
    const Bytes plain = pixels_of(write_png(spec));
    spec.interlaced = true;
    EXPECT_EQ(pixels_of(write_png(spec)), plain);
    // Equality alone would also hold for two buffers of the same wrong length; the right one is 37
    // * 23 * 4 = 3404 bytes.
    EXPECT_EQ(plain.size(), 37u * 23 * 4);
  }
}

// gAMA stores the gamma times 100000: 0x3D09 is 15625, or 0.15625, far from the usual 0.45455, so
// applying it would show in the samples.
TEST(PurePngDecoder, TextProfileAndGammaChunksLeaveSamplesAlone) {
  // The profile chunk holds data that is not even a zlib stream: it must be
  // passed over unread, and gamma must not touch the samples.
  const Bytes png = one_pixel_with({
      {"gAMA", {0, 0, 0x3D, 0x09}},
      {"iCCP", {'x', 0, 0, 1, 2, 3, 4, 5}},
      {"zTXt", {'k', 0, 0, 9, 9, 9}},
      {"tEXt", {'k', 0, 'v'}},
      {"iTXt", {'k', 0, 1, 0, 0, 0, 9, 9}},
  });
  EXPECT_EQ(pixels_of(png), (Bytes{10, 20, 30, 40}));
}

TEST(PurePngDecoder, PreScanRefusesMalformedFramingWithItsReason) {
  const Bytes valid = one_pixel_with({});
  const Bytes signature(valid.begin(), valid.begin() + 8);
  const std::string framing = "invalid image: PNG chunk framing is truncated or overflows";
  const std::string not_ihdr = "invalid image: the first PNG chunk must be a 13-byte IHDR";
  // assemble_png writes the true length 12 and a matching checksum, so the header's size is the
  // only thing wrong with it.
  Bytes ihdr12 = ihdr_data(1, 1, 8, 6);
  ihdr12.pop_back();
  Bytes trailing = valid;
  trailing.push_back(0);
  Bytes lower_iend = valid;
  // An empty chunk takes 12 bytes: length, type and checksum of 4 each. This drops IEND, and the
  // lower-case chunk goes in its place without the 8-byte signature that assemble_png puts first.
  lower_iend.resize(lower_iend.size() - 12);
  const Bytes lower_chunk = assemble_png({{"iend", {}}});
  lower_iend.insert(lower_iend.end(), lower_chunk.begin() + 8, lower_chunk.end());

  struct Case {
    const char* name;
    Bytes bytes;
    std::string message;
  };
  // The size cases carry no IDAT, so their refusals must come from the header. 5793 is the
  // smallest square side over the pixel limit: 5792 squared is 33547264, which still fits, and
  // both sides are below 8192, so only the pixel count can refuse it.
  const std::vector<Case> cases = {
      {"no signature", Bytes(20, 'x'), "unsupported image: bytes do not begin with the PNG signature"},
      {"seven bytes", Bytes(valid.begin(), valid.begin() + 7),
       "unsupported image: bytes do not begin with the PNG signature"},
      {"signature only", signature, framing},
      {"fifteen bytes", Bytes(valid.begin(), valid.begin() + 15), framing},
      {"cut before IEND", Bytes(valid.begin(), valid.end() - 12), framing},
      {"cut inside IEND", Bytes(valid.begin(), valid.end() - 1), framing},
      {"header of 12 bytes", assemble_png({{"IHDR", ihdr12}, {"IEND", {}}}), not_ihdr},
      {"gamma first", assemble_png({{"gAMA", {0, 0, 0, 1}}, {"IEND", {}}}), not_ihdr},
      {"lower-case header", assemble_png({{"ihdr", ihdr_data(1, 1, 8, 6)}, {"IEND", {}}}), not_ihdr},
      {"animation control",
       one_pixel_with({{"acTL", {0, 0, 0, 1, 0, 0, 0, 0}}}),
       "unsupported image: animated PNG (APNG) is not supported"},
      {"second header", one_pixel_with({{"IHDR", ihdr_data(1, 1, 8, 6)}}),
       "invalid image: PNG contains more than one IHDR chunk"},
      {"IEND with data", assemble_png({{"IHDR", ihdr_data(1, 1, 8, 6)}, {"IEND", {1, 2, 3, 4}}}),
       "invalid image: IEND chunk must be empty"},
      {"byte after IEND", trailing, "invalid image: PNG has trailing bytes after IEND"},
      {"lower-case iend is no end", lower_iend, framing},
      {"zero width", assemble_png({{"IHDR", ihdr_data(0, 5, 8, 6)}, {"IEND", {}}}),
       "invalid image: image width and height must both be nonzero"},
      {"width 8193", assemble_png({{"IHDR", ihdr_data(8193, 1, 8, 6)}, {"IEND", {}}}),
       "image width is 8193, exceeding the limit of 8192"},
      {"height 8193", assemble_png({{"IHDR", ihdr_data(1, 8193, 8, 6)}, {"IEND", {}}}),
       "image height is 8193, exceeding the limit of 8192"},
      {"6000 square", assemble_png({{"IHDR", ihdr_data(6000, 6000, 8, 6)}, {"IEND", {}}}),
       "image pixel count is 36000000, exceeding the limit of 33554432"},
      {"5793 square without data", assemble_png({{"IHDR", ihdr_data(5793, 5793, 8, 6)}, {"IEND", {}}}),
       "image pixel count is 33558849, exceeding the limit of 33554432"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = PurePngDecoder{}.decode(c.bytes);
    // An ASSERT leaves the whole test, so no error is read from a successful result, but the cases
    // after a failing one do not run.
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error().message(), c.message);
  }
}

TEST(PurePngDecoder, RefusesOversizedInputBeforeLookingAtIt) {
  Bytes bytes = one_pixel_with({});
  // One byte over the limit. The padding would also count as trailing bytes after IEND, so the
  // expected message shows that the size check comes first.
  bytes.resize(33554433, 0);
  const auto image = PurePngDecoder{}.decode(bytes);
  ASSERT_FALSE(image.has_value());
  EXPECT_EQ(image.error().message(), "image encoded bytes is 33554433, exceeding the limit of 33554432");
}

// Chunk lengths are consistent in all three files. The first has a good zlib header followed by
// 0xFF, which selects the reserved deflate block type.
TEST(PurePngDecoder, LibraryFailuresBecomeInvalidWithTheLibrarysOwnText) {
  // The library's descriptions are not ours to pin: only their form is.
  Bytes corrupt_data = assemble_png({{"IHDR", ihdr_data(4, 4, 8, 6)},
                                     {"IDAT", {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF}},
                                     {"IEND", {}}});
  Bytes bad_checksum = one_pixel_with({});
  // Index 29: 8 signature bytes, 8 for length and type, then 13 of header data.
  bad_checksum[8 + 8 + 13] ^= 0xFF;  // first byte of the header's checksum
  // A 64x64 RGBA image needs 64 * (1 + 256) = 16448 bytes after inflation; this stream gives 10.
  Bytes short_data = assemble_png({{"IHDR", ihdr_data(64, 64, 8, 6)}, {"IDAT", deflate(Bytes(10, 0))},
                                   {"IEND", {}}});
  for (const Bytes& bytes : {corrupt_data, bad_checksum, short_data}) {
    const auto image = PurePngDecoder{}.decode(bytes);
    ASSERT_FALSE(image.has_value());
    const auto* invalid = std::get_if<images::ImageDecodeError::Invalid>(&image.error().kind());
    ASSERT_NE(invalid, nullptr) << image.error().message();
    EXPECT_FALSE(invalid->reason.empty());
  }
}

}  // namespace
}  // namespace florn::application::png_decode
