/*
 * Checks decoding from the outside: small encoded pictures, made by the testing writers or spelled
 * out byte by byte, go through decode, and the pixels or the exact refusal text are compared.
 * Refusal tables run through expect_refusals, so a reworded message fails here. Two PixelProgress
 * recorders watch JPEG decodes, one leaving the rows in the image's buffer and one placing them
 * elsewhere, and compare what they kept with the finished pixels. The last tests hold
 * announced_byte_count to the size that decoding gives and check which refusals come before any
 * pre-scan.
 */
#include "application/raster/decode.hpp"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "application/raster/testing/image_writers.hpp"

namespace florn::application::raster {
namespace FLORN_UNIT {

using testing::assemble_webp;
using testing::Bytes;
using testing::noise;

// One input that decode must refuse, with the full message expected; the name appears in the trace
// of a failure.
struct RefusalCase {
  const char* name;
  Bytes bytes;
  std::string message;
};

// ASSERT_FALSE leaves this function at the first input that is accepted, so the cases after it in
// the table are not run, while the calling test goes on.
void expect_refusals(const std::vector<RefusalCase>& cases) {
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = decode(c.bytes);
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error().message(), c.message);
  }
}

// Takes the first operand by value, so the shared constants such as kSoi can be extended without
// being changed.
Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A frame header segment (marker 0xC0 + `code_offset`) for a 3-component image.
Bytes frame_header(std::uint8_t code, std::uint32_t width, std::uint32_t height) {
  // `code` is the whole second marker byte, such as 0xC2 for a progressive frame. The length
  // 0x0011 is 17: 2 for itself, 1 for the precision, 2 for each side, 1 for the component count
  // and 3 for each of the 3 components. Height comes before width, high byte first: 9000 is 0x2328
  // and is written 0x23, 0x28.
  return {0xFF, code, 0x00, 0x11, 8, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
          static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width), 3, 1, 0x11, 0, 2, 0x11,
          1, 3, 0x11, 1};
}

const Bytes kSoi = {0xFF, 0xD8};
const Bytes kEoi = {0xFF, 0xD9};

// --- JPEG ---------------------------------------------------------------------

TEST(RasterDecode, JpegPreScanRefusesMalformedFraming) {
  const Bytes valid = testing::write_jpeg(2, 2, Bytes(12, 128));
  const std::string framing = "invalid image: truncated or malformed JPEG marker framing";
  const std::string segment = "invalid image: truncated JPEG segment";
  const std::string no_frame = "invalid image: JPEG has no frame dimensions";
  // Some cases turn on how the scan reads lengths. "segment cut" claims 16 bytes, and the restart
  // marker's following bytes FF D9 are taken as a length of 65497, so both run past the end. The
  // short frame header's length of 7 leaves 5 bytes, too few to reach the component count. The
  // Huffman table's marker 0xC4 lies among the frame codes but must be stepped over, so that the
  // 8193 of the real frame is what gets refused. The oversized frames carry no scan data at all,
  // which shows that their sizes are judged from the header.
  expect_refusals({
      {"start marker alone", kSoi, framing},
      {"no marker after start", {0xFF, 0xD8, 0x00, 0xFF, 0xD9}, framing},
      {"ends in fill bytes", {0xFF, 0xD8, 0xFF}, "invalid image: truncated JPEG marker"},
      {"ends in several fill bytes", {0xFF, 0xD8, 0xFF, 0xFF, 0xFF}, "invalid image: truncated JPEG marker"},
      {"scan before frame", {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9}, no_frame},
      {"end before frame", {0xFF, 0xD8, 0xFF, 0xD9}, no_frame},
      {"length cut", {0xFF, 0xD8, 0xFF, 0xE0, 0x00}, segment},
      {"length 0", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x00, 0xFF, 0xD9}, "invalid image: malformed JPEG segment length"},
      {"length 1", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xD9}, "invalid image: malformed JPEG segment length"},
      {"segment cut", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x00}, segment},
      {"restart marker read as a segment", {0xFF, 0xD8, 0xFF, 0xD0, 0xFF, 0xD9}, segment},
      {"short frame header", {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x07, 8, 0, 1, 0, 1, 0xFF, 0xD9},
       "invalid image: truncated JPEG frame header"},
      {"frame 9000 wide", cat(cat(kSoi, frame_header(0xC0, 9000, 10)), kEoi),
       "image width is 9000, exceeding the limit of 8192"},
      {"frame of 0 rows", cat(cat(kSoi, frame_header(0xC0, 10, 0)), kEoi),
       "invalid image: image width and height must both be nonzero"},
      {"huffman table is no frame",
       cat(cat(cat(kSoi, {0xFF, 0xC4, 0x00, 0x02}), frame_header(0xC0, 8193, 1)), kEoi),
       "image width is 8193, exceeding the limit of 8192"},
      {"progressive frame is a frame", cat(cat(kSoi, frame_header(0xC2, 1, 9000)), kEoi),
       "image height is 9000, exceeding the limit of 8192"},
      {"one byte after the end", cat(valid, {0x00}), "invalid image: truncated JPEG: missing end marker"},
  });
}

TEST(RasterDecode, JpegDecoderRefusalsBecomeFixedReasons) {
  // A frame header without components passes our scan but not the decoder.
  const Bytes no_components = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x08, 8, 0, 1, 0, 1, 0, 0xFF, 0xD9};
  // The length of 8 is one more than in the short frame header above: after a precision of 8 and
  // two sides of 1 comes a component count of 0. The pre-scan is therefore satisfied, and the
  // refusal has to come from libjpeg-turbo, whose own text does not reach the caller.
  expect_refusals({{"frame without components", no_components,
                    "invalid image: malformed or unsupported JPEG frame header"}});
}

TEST(RasterDecode, JpegDecodesToRgbaWithOpaqueAlpha) {
  Bytes rgb;
  // One flat colour leaves no edges for the compression to blur, so a small tolerance is enough.
  for (int i = 0; i < 16 * 16; ++i) rgb.insert(rgb.end(), {200, 30, 60});
  const auto image = decode(testing::write_jpeg(16, 16, rgb, 100));
  ASSERT_TRUE(image.has_value()) << image.error().message();
  ASSERT_EQ(image->width(), 16u);
  ASSERT_EQ(image->height(), 16u);
  const auto rgba = image->rgba();
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    SCOPED_TRACE(i);
    // Converting to YCbCr and back rounds, even at quality 100, so colour may be off by 2. Alpha
    // is compared exactly, because JPEG stores none and the decoder has to fill it in.
    EXPECT_NEAR(rgba[i], 200, 2);
    EXPECT_NEAR(rgba[i + 1], 30, 2);
    EXPECT_NEAR(rgba[i + 2], 60, 2);
    EXPECT_EQ(rgba[i + 3], 255);
  }
}

TEST(RasterDecode, ProgressiveJpegMayHaveAtMostSixtyFourScans) {
  // Both pictures come from the same grey samples and differ in the scan count alone, so the
  // refusal of the second can only be due to its 65th scan.
  const Bytes grey = noise(32 * 32);
  const auto at_limit = decode(testing::write_grey_progressive_jpeg(32, 32, grey, 64));
  ASSERT_TRUE(at_limit.has_value()) << at_limit.error().message();
  EXPECT_EQ(at_limit->rgba().size(), 32u * 32 * 4);
  EXPECT_EQ(at_limit->rgba()[0], at_limit->rgba()[1]) << "grey becomes three equal channels";

  const auto over = decode(testing::write_grey_progressive_jpeg(32, 32, grey, 65));
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().message(),
            "invalid image: malformed JPEG data or progressive scan limit (64) exceeded");
}

// Keeps, at each report, the bytes the report names as newly final, so that
// the end can show they never changed afterwards.
class RecordedProgress final : public PixelProgress {
 public:
  // The parameters hide the fields of the same names, hence `this->`. A second call would
  // overwrite the fields, but `starts` would show it.
  void started(std::uint32_t width, std::uint32_t height, const std::uint8_t* pixels) override {
    ++starts;
    this->width = width;
    this->height = height;
    this->pixels = pixels;
  }
  void rows_final(std::size_t length) override {
    ++reports;
    EXPECT_GT(length, kept.size()) << "each report names more";
    // Copies just the newly named bytes, from the end of what is kept up to `length`. A byte that
    // changes after it was reported keeps its old value here and so differs from the finished
    // image. `pixels` must be set first, which relies on started coming before any report.
    kept.insert(kept.end(), pixels + kept.size(), pixels + length);
  }

  int starts = 0;
  int reports = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const std::uint8_t* pixels = nullptr;
  Bytes kept;
};

// Sequential and progressive JPEG.
std::vector<Bytes> jpegs_reported_in_bands() {
  // Neither height is a multiple of 16: 97 is 6 × 16 + 1 and 70 is 4 × 16 + 6, so the last band of
  // each picture is a partial one. The 333 pixel width is no multiple of 8 either, which leaves
  // partial blocks at the right edge.
  return {
      testing::write_jpeg(333, 97, noise(333 * 97 * 3, 5)),
      testing::write_grey_progressive_jpeg(40, 70, noise(40 * 70), 6),
  };
}

TEST(RasterDecode, JpegRowsAreReportedOnlyOnceFinal) {
  // Both end with every byte reported in bands.
  for (const Bytes& input : jpegs_reported_in_bands()) {
    RecordedProgress progress;
    const auto image = decode(input, &progress);
    ASSERT_TRUE(image.has_value()) << image.error().message();
    EXPECT_EQ(progress.starts, 1);
    EXPECT_EQ(progress.width, image->width());
    EXPECT_EQ(progress.height, image->height());
    // The pointer given to started still has to match once the image has been returned, so moving
    // the DecodedImage out must not reallocate its pixels.
    EXPECT_EQ(progress.pixels, image->rgba().data()) << "the rows go to the image's own buffer";
    // A single report at the very end would satisfy the byte comparison too; asking for more than
    // one proves that rows came out while decoding went on.
    EXPECT_GT(progress.reports, 1);
    EXPECT_TRUE(std::ranges::equal(progress.kept, image->rgba()));
    // Watching must not change the result, so the same input is decoded again without a listener.
    const auto unwatched = decode(input);
    ASSERT_TRUE(unwatched.has_value());
    EXPECT_TRUE(std::ranges::equal(unwatched->rgba(), image->rgba()));
  }
}

// Places every row in a buffer of its own and keeps each once reported
// final; checks the order the rows are asked for in.
class PlacingProgress final : public PixelProgress {
 public:
  void started(std::uint32_t width, std::uint32_t, const std::uint8_t*) override { stride = std::size_t{width} * 4; }
  std::uint8_t* row_at(std::uint32_t row) override {
    // Each call adds one entry to `placed`, so its size is the index of the next row expected; a
    // row skipped or asked for twice fails here.
    EXPECT_EQ(row, placed.size()) << "rows are asked for once each, in order";
    // Before the first report final_rows is 0, so rows 0 to 16 may be asked for; once 16 rows are
    // final, the bound moves to row 32.
    EXPECT_LE(row, final_rows + 16) << "no row is asked for far ahead of those reported final";
    // The decoder still holds pointers to earlier rows when this vector grows. They stay valid
    // because growing moves the inner vectors, and a moved vector keeps its heap block. The 0xEE
    // filling makes a row that was never written stand out in the comparison.
    placed.emplace_back(stride, 0xEE);
    return placed.back().data();
  }
  void rows_final(std::size_t length) override {
    EXPECT_EQ(length % stride, 0u) << "whole rows";
    // Takes the rows from the last report up to the new one: with 16 rows final and a length of 32
    // strides, rows 16 to 31. They must have been asked for already, as `placed` is indexed
    // without a check.
    for (std::size_t row = final_rows; row < length / stride; ++row) {
      kept.insert(kept.end(), placed[row].begin(), placed[row].end());
      placed[row].assign(stride, 0xDD);  // as a slot used again would hold other bytes
    }
    final_rows = length / stride;
  }

  std::size_t stride = 0;
  std::size_t final_rows = 0;
  std::vector<Bytes> placed;
  Bytes kept;
};

TEST(RasterDecode, JpegRowsPlacedElsewhereAreTheRowsOfTheImage) {
  // libjpeg-turbo takes fewer rows than offered at times (the first band
  // of a sequential picture): each is still asked for only once.
  for (const Bytes& input : jpegs_reported_in_bands()) {
    PlacingProgress progress;
    const auto placed = decode(input, &progress);
    ASSERT_TRUE(placed.has_value()) << placed.error().message();
    // Together with the order check in row_at, this shows that every row of the image was asked
    // for exactly once.
    EXPECT_EQ(progress.placed.size(), placed->height());
    const auto unwatched = decode(input);
    ASSERT_TRUE(unwatched.has_value());
    // The comparison is with a second, unwatched decode, because the first image's own buffer
    // holds unspecified bytes where rows were placed elsewhere.
    EXPECT_TRUE(std::ranges::equal(progress.kept, unwatched->rgba()));
  }
}

TEST(RasterDecode, ProgressHearsNothingOfRefusalsOrOtherFormats) {
  testing::PngSpec png;
  png.width = 4;
  png.height = 3;
  png.color_type = 6;
  png.samples = noise(4 * 3 * 4);
  // The PNG and WebP are formats that report nothing. The JPEG with 65 scans is one past the scan
  // limit, so it shows that started is held back until that refusal is ruled out. The last input
  // has no frame and fails in the pre-scan.
  const std::vector<Bytes> inputs = {
      testing::write_png(png),
      testing::write_webp_lossless(3, 2, noise(24)),
      testing::write_grey_progressive_jpeg(32, 32, noise(32 * 32), 65),
      Bytes{0xFF, 0xD8, 0xFF, 0xD9},
  };
  // The result is dropped on purpose: what counts is the silence, whether the picture was decoded
  // or refused.
  for (const Bytes& input : inputs) {
    RecordedProgress progress;
    (void)decode(input, &progress);
    EXPECT_EQ(progress.starts, 0);
    EXPECT_EQ(progress.reports, 0);
  }
}

// --- WebP ---------------------------------------------------------------------

Bytes vp8l_header(std::uint32_t width, std::uint32_t height) {
  // Each side is stored less one in 14 bits, width lowest. A width of 16384 becomes 16383, which
  // fills its field, so it is the largest this header can state. The top 4 bits stay 0, and the
  // word follows the 0x2F signature low byte first.
  const std::uint32_t bits = (width - 1) | ((height - 1) << 14);
  return {0x2F, static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
          static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

// The canvas sides are also stored less one, in 24 bits each, low byte first: 6000 becomes 5999,
// or 0x176F, written 0x6F, 0x17, 0x00. A side of 0 would wrap around, so callers pass at least 1.
Bytes vp8x(std::uint8_t flags, std::uint32_t width, std::uint32_t height) {
  const std::uint32_t w = width - 1;
  const std::uint32_t h = height - 1;
  return {flags, 0, 0, 0, static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
          static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8),
          static_cast<std::uint8_t>(h >> 16)};
}

TEST(RasterDecode, WebpPreScanRefusesFramingAnimationAndSizes) {
  const Bytes lossless = testing::write_webp_lossless(2, 2, Bytes(16, 90));
  const Bytes frame(lossless.begin() + 20, lossless.end());  // the VP8L chunk's data (+ padding)
  const std::string no_frame = "invalid image: WebP has no valid image frame header";
  const std::string animated = "unsupported image: animated WebP is not supported";
  // A chunk name with no size after it. The RIFF size is raised by the same 4 bytes, since
  // otherwise the check of that size would refuse the input before the walk reached the cut
  // header.
  Bytes truncated_header = assemble_webp({{"VP8L", vp8l_header(1, 1)}});
  truncated_header.insert(truncated_header.end(), {'A', 'L', 'P', 'H'});
  truncated_header[4] += 4;
  // Byte 16 is the low byte of the first chunk's size: 12 bytes of RIFF header, then the 4 byte
  // name. The RIFF size still fits the input, so the chunk walk itself has to notice.
  Bytes truncated_chunk = assemble_webp({{"VP8L", vp8l_header(1, 1)}});
  truncated_chunk[16] = 200;  // the chunk claims more data than there is
  // The animation chunk stands after a valid frame, so the walk may not stop at the first frame it
  // finds. The canvas of 6000 × 6000 holds a 2 × 2 frame and is refused for its own 36000000
  // pixels, though each side is within its limit. VP8 sides are stored as they are, low byte
  // first, so 0x28, 0x23 is 9000. The last two inputs pass the pre-scan and are refused by the
  // decoder, first for the header and then for the pixel data.
  expect_refusals({
      {"one byte after the RIFF data", cat(lossless, {0}), "invalid image: truncated or inconsistent WebP RIFF size"},
      {"no chunks", assemble_webp({}), no_frame},
      {"header only", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P'}, no_frame},
      {"extended header only", assemble_webp({{"VP8X", vp8x(0, 2, 2)}}), no_frame},
      {"key frame start code wrong", assemble_webp({{"VP8 ", {0x10, 0, 0, 0x9D, 0x01, 0x2B, 1, 0, 1, 0}}}), no_frame},
      {"animation flag", assemble_webp({{"VP8X", vp8x(0x02, 2, 2)}, {"VP8L", frame}}), animated},
      {"animation chunk after a frame", assemble_webp({{"VP8L", frame}, {"ANIM", {0, 0, 0, 0, 0, 0}}}), animated},
      {"frame chunk", assemble_webp({{"ANMF", Bytes(16, 0)}}), animated},
      {"lossless 16384 wide", assemble_webp({{"VP8L", vp8l_header(16384, 1)}}),
       "image width is 16384, exceeding the limit of 8192"},
      {"lossy 9000 high", assemble_webp({{"VP8 ", {0x10, 0, 0, 0x9D, 0x01, 0x2A, 1, 0, 0x28, 0x23}}}),
       "image height is 9000, exceeding the limit of 8192"},
      {"canvas too large", assemble_webp({{"VP8X", vp8x(0, 6000, 6000)}, {"VP8L", frame}}),
       "image pixel count is 36000000, exceeding the limit of 33554432"},
      {"truncated chunk header", truncated_header, "invalid image: truncated WebP chunk header"},
      {"truncated chunk", truncated_chunk, "invalid image: truncated WebP chunk"},
      {"decoder refuses the header",
       assemble_webp({{"VP8 ", {0x1E, 0, 0, 0x9D, 0x01, 0x2A, 1, 0, 1, 0}}}),
       "invalid image: malformed image header or decoder allocation limit"},
      {"decoder refuses the data", assemble_webp({{"VP8L", cat(vp8l_header(4, 4), Bytes(3, 0xFF))}}),
       "invalid image: malformed image data or decoder allocation limit"},
  });
}

TEST(RasterDecode, LosslessWebpWithAlphaDecodesExactly) {
  Bytes rgba = noise(7 * 5 * 4, 3);
  // Byte 3 is the alpha of the first pixel and byte 7 that of the second. With alphas of 0 and 1,
  // a detour through premultiplied colour would destroy nearly all of the colour, and the exact
  // comparison would fail.
  rgba[3] = 0;  // a fully transparent pixel keeps its colour
  rgba[7] = 1;
  const auto image = decode(testing::write_webp_lossless(7, 5, rgba));
  ASSERT_TRUE(image.has_value()) << image.error().message();
  EXPECT_EQ(image->width(), 7u);
  EXPECT_EQ(image->height(), 5u);
  EXPECT_EQ(Bytes(image->rgba().begin(), image->rgba().end()), rgba);
}

TEST(RasterDecode, LossyWebpWithoutAlphaIsOpaque) {
  Bytes rgb;
  for (int i = 0; i < 16 * 16; ++i) rgb.insert(rgb.end(), {40, 160, 220});
  const auto image = decode(testing::write_webp_lossy(16, 16, rgb));
  ASSERT_TRUE(image.has_value()) << image.error().message();
  const auto pixels = image->rgba();
  ASSERT_EQ(pixels.size(), 16u * 16 * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    SCOPED_TRACE(i);
    // Lossy coding may shift a colour a little, but alpha must be exactly 255, as this file
    // carries none.
    EXPECT_NEAR(pixels[i], 40, 4);
    EXPECT_NEAR(pixels[i + 1], 160, 4);
    EXPECT_NEAR(pixels[i + 2], 220, 4);
    EXPECT_EQ(pixels[i + 3], 255);
  }
}

TEST(RasterDecode, OddChunkWithoutPaddingAtTheEndPassesTheWalk) {
  // An unknown odd-sized chunk last, its padding byte left off.
  const Bytes lossless = testing::write_webp_lossless(2, 2, Bytes(16, 90));
  // The appended chunk is a name, a size of 1 in 4 bytes and the single data byte 7; an odd size
  // would normally be followed by a padding byte.
  Bytes bytes = cat(lossless, {'X', 'Y', 'Z', 'W', 1, 0, 0, 0, 7});
  // The RIFF size counts everything after its own field, hence the 8 bytes less. It is rewritten
  // low byte first, because the old value would leave the new chunk outside the RIFF data and get
  // the input refused for that instead.
  const std::uint32_t riff = static_cast<std::uint32_t>(bytes.size() - 8);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
  const auto image = decode(bytes);
  ASSERT_TRUE(image.has_value()) << image.error().message();
  EXPECT_EQ(Bytes(image->rgba().begin(), image->rgba().end()), Bytes(16, 90));
}

TEST(RasterDecode, AnnouncedByteCountIsWhatDecodingGives) {
  Bytes rgb;
  for (int i = 0; i < 19 * 7; ++i) rgb.insert(rgb.end(), {40, 160, 220});
  testing::PngSpec png;
  png.width = 5;
  png.height = 3;
  png.samples = noise(5 * 3 * 4);
  const Bytes lossless = testing::write_webp_lossless(2, 2, Bytes(16, 90));
  const Bytes frame(lossless.begin() + 20, lossless.end());
  // The WebP entries cover the three places a size can be read from: a lossy frame, a lossless
  // frame and the canvas of an extended header.
  const std::vector<std::pair<const char*, Bytes>> images = {
      {"png", testing::write_png(png)},
      {"jpeg", testing::write_jpeg(19, 7, rgb)},
      {"lossy webp", testing::write_webp_lossy(19, 7, rgb)},
      {"lossless webp", lossless},
      {"extended webp", assemble_webp({{"VP8X", vp8x(0, 2, 2)}, {"VP8L", frame}})},
  };
  for (const auto& [name, bytes] : images) {
    SCOPED_TRACE(name);
    const auto image = decode(bytes);
    ASSERT_TRUE(image.has_value()) << image.error().message();
    // An absent value compares unequal to any size, so this also fails if nothing is announced.
    EXPECT_EQ(announced_byte_count(bytes), image->rgba().size());
  }
  // Whatever the pre-scans refuse announces nothing.
  const std::vector<std::pair<const char*, Bytes>> refused = {
      {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0}},
      {"png past the pixel limit",
       testing::assemble_png({{"IHDR", testing::ihdr_data(5793, 5793, 8, 6)}, {"IEND", {}}})},
      {"jpeg without a frame", {0xFF, 0xD8, 0xFF, 0xD9}},
      {"jpeg of zero height", cat(cat(kSoi, frame_header(0xC0, 4, 0)), kEoi)},
      {"animated webp", assemble_webp({{"VP8X", vp8x(0x02, 2, 2)}, {"VP8L", frame}})},
  };
  // The PNG has 5793 × 5793 = 33558849 pixels, just over the limit of 33554432, with both sides
  // well under 8192; one less on each side would give 33547264 and pass. It is the pixel count,
  // then, that must be checked, not the sides alone.
  for (const auto& [name, bytes] : refused) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(announced_byte_count(bytes).has_value());
  }
}

TEST(RasterDecode, IdentifyRefusalsComeFirst) {
  // The long input is 2 + 33554431 bytes, one over the limit. It begins as a JPEG and goes on with
  // zeros, which the pre-scan would call malformed framing, so the message proves that the length
  // is checked first.
  expect_refusals({
      {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0},
       "unsupported image: unrecognized image signature; expected PNG, JPEG or WebP"},
      {"empty", {}, "unsupported image: unrecognized image signature; expected PNG, JPEG or WebP"},
      {"too long", cat(kSoi, Bytes(33554431, 0)), "image encoded bytes is 33554433, exceeding the limit of 33554432"},
  });
}

}  // namespace
}  // namespace florn::application::raster
