// Tool images on disk: the sizes they are kept at, publication by digest,
// the resolver's checks, and the resize against Pillow's Lanczos filter.

#include "app/agent/image_blobs.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <asio/io_context.hpp>
#include <png.h>

#include "app/agent/internal/png_codec.hpp"
#include "application/agent/ports/awaited_secret.hpp"
#include "application/agent/testing/run_awaitable.hpp"
#include "base/text/base64.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"

namespace florn::app::agent {
namespace FLORN_UNIT {
namespace {

namespace fs = std::filesystem;
using application::agent::ToolPart;

// A PNG of any colour type from 8-bit samples, written by libpng.
bool write_rows(png_structp png, png_infop info, const std::vector<std::uint8_t>& samples, std::uint32_t width,
                std::uint32_t height, int colour, int channels) {
  // libpng's default error handler jumps back to this point. The writing sits in a function of its
  // own that holds no objects with destructors, so the jump skips no cleanup, and `png_of` can
  // still free the structs.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, colour, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(samples.data() + std::size_t{y} * width * channels));
  }
  png_write_end(png, nullptr);
  return true;
}

// libpng's write callback; the io pointer is the vector that `png_of` registered with
// `png_set_write_fn`.
void append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

std::vector<std::uint8_t> png_of(std::uint32_t width, std::uint32_t height, int colour,
                                 const std::vector<std::uint8_t>& samples) {
  // Samples per pixel, which `write_rows` uses as the row stride; `samples` must hold width ×
  // height × channels bytes.
  const int channels = colour == PNG_COLOR_TYPE_GRAY ? 1 : colour == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                       : colour == PNG_COLOR_TYPE_RGB ? 3 : 4;
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, append, nullptr);
  const bool ok = write_rows(png, info, samples, width, height, colour, channels);
  png_destroy_write_struct(&png, &info);
  EXPECT_TRUE(ok);
  return out;
}

// An opaque RGBA image with gradients and hard edges.
std::vector<std::uint8_t> pattern(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* px = rgba.data() + (std::size_t{y} * width + x) * 4;
      // A ramp from 0 in the first column to 255 in the last; the max keeps a one-pixel-wide image
      // from dividing by zero.
      px[0] = static_cast<std::uint8_t>(x * 255 / std::max<std::uint32_t>(width - 1, 1));
      // Blocks of 7 × 5 pixels that alternate between 20 and 220, the hard edges a resize filter
      // has to cope with.
      px[1] = static_cast<std::uint8_t>(((x / 7 + y / 5) % 2) * 200 + 20);
      px[2] = static_cast<std::uint8_t>((x * 13 + y * 29) % 256);
      px[3] = 255;
    }
  }
  return rgba;
}

std::vector<std::uint8_t> rgba_png(std::uint32_t width, std::uint32_t height) {
  return png_of(width, height, PNG_COLOR_TYPE_RGBA, pattern(width, height));
}

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A missing folder gives an empty list, not an exception. Names are sorted because directory order
// is unspecified.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(dir, ignored)) out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A scratch area for one test. `dir` is only a path at first, so the first successful store also
// has to create both folder levels. `folder` must stay declared before `dir`, which is built from
// it.
struct Blobs {
  infrastructure::storage::testing::ScratchFolder folder;
  fs::path dir = folder.path() / "document" / "6b6579.blobs";

  ToolPart::Image store(const std::vector<std::uint8_t>& png, std::uint64_t budget = kImagePixelLimit) {
    auto stored = ImageBlobs::store_now(dir, png, budget);
    EXPECT_TRUE(stored.has_value()) << stored.error();
    // A failed store has already been reported above; the empty image lets the test go on without
    // throwing.
    return stored.value_or(ToolPart::Image{});
  }
};

TEST(ImageBlobs, TargetSizesKeepTheSideAndPixelLimits) {
  struct Case {
    std::uint32_t w, h;
    std::uint64_t budget;
    std::uint32_t want_w, want_h;
  };
  // Worked cases: 3000 × 3000 is bound by pixels (scale 0.48, so 1440), 100 × 100 at 1000 by its
  // budget (scale about 0.316, so 31). 1 × 5000 scales its width to 0.384, which is raised to 1.
  // The budget 9999999999 does not fit in 32 bits and has to be cut to the pixel limit first.
  const Case cases[] = {
      {3840, 2160, 2073600, 1920, 1080}, {1920, 1080, 2073600, 1920, 1080}, {4000, 100, 2073600, 1920, 48},
      {3000, 3000, 2073600, 1440, 1440}, {100, 100, 1000, 31, 31},          {100, 100, 1, 1, 1},
      {1, 5000, 2073600, 1, 1920},       {3000, 10, 9999999999, 1920, 6},   {50, 40, 2073600, 50, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " at " << c.budget);
    const auto [w, h] = ImageBlobs::target_size(c.w, c.h, c.budget);
    EXPECT_EQ(w, c.want_w);
    EXPECT_EQ(h, c.want_h);
    EXPECT_LE(std::uint64_t{w} * h, std::min<std::uint64_t>(c.budget, kImagePixelLimit));
  }
}

TEST(ImageBlobs, StoresDownsizedAndFittingImagesByDigest) {
  Blobs blobs;
  const auto large = blobs.store(rgba_png(3840, 2160));
  EXPECT_EQ(large.width, 1920U);
  EXPECT_EQ(large.height, 1080U);
  EXPECT_EQ(large.downscale_to_pixels, std::nullopt);
  // Reads the file itself, so the reported size is checked against what is on disk and not only
  // against `target_size`.
  const auto header = internal::read_png_header(read_file(blobs.dir / (large.source + ".png")));
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->width, 1920U);
  EXPECT_EQ(header->channels, 4U);

  // 1920 × 1080 is exactly 2073600 pixels, so it sits on both the side and the pixel limit and
  // must not be re-encoded.
  const auto fitting_png = rgba_png(1920, 1080);
  const auto fitting = blobs.store(fitting_png);
  EXPECT_EQ(read_file(blobs.dir / (fitting.source + ".png")), fitting_png) << "stored byte for byte";
  EXPECT_TRUE(ImageBlobs::is_digest(fitting.source));

  const auto wide = blobs.store(rgba_png(4000, 100));
  EXPECT_EQ(std::pair(wide.width, wide.height), std::pair(1920U, 48U));
  const auto square = blobs.store(rgba_png(100, 100), 1000);
  EXPECT_EQ(std::pair(square.width, square.height), std::pair(31U, 31U));
  const auto dot = blobs.store(rgba_png(100, 100), 1);
  EXPECT_EQ(std::pair(dot.width, dot.height), std::pair(1U, 1U));

  // Private to this user: the folder 0700, the files 0600.
  struct stat info{};
  ASSERT_EQ(::stat(blobs.dir.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700U);
  ASSERT_EQ(::stat((blobs.dir / (fitting.source + ".png")).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600U);
}

TEST(ImageBlobs, FailuresHaveOneText) {
  Blobs blobs;
  const std::vector<std::uint8_t> not_png = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Half a PNG still has an intact header, so it gets past `read_png_header` and must be refused
  // by the decoder; `not_png` already fails at the header.
  auto truncated = rgba_png(64, 64);
  truncated.resize(truncated.size() / 2);
  for (const auto& [bytes, budget] : {std::pair(rgba_png(10, 10), std::uint64_t{0}), std::pair(not_png, std::uint64_t{100}),
                                      std::pair(truncated, std::uint64_t{100})}) {
    EXPECT_EQ(ImageBlobs::store_now(blobs.dir, bytes, budget), StoredImage(std::unexpected(std::string(kImageNotSaved))));
  }
  EXPECT_FALSE(fs::exists(blobs.dir)) << "budget 0 and undecodable images touch nothing";
}

TEST(ImageBlobs, TheSameImageTwiceIsOneFileAndNoTemporary) {
  Blobs blobs;
  const auto png = rgba_png(40, 30);
  const auto first = blobs.store(png);
  // The second store finds the name taken, compares the bytes and succeeds without replacing the
  // file.
  const auto second = blobs.store(png);
  EXPECT_EQ(first, second);
  EXPECT_EQ(names_in(blobs.dir), std::vector<std::string>{first.source + ".png"});
  // A different file under that name is refused, and cleaned up after.
  const fs::path stored = blobs.dir / (first.source + ".png");
  ::chmod(stored.c_str(), 0600);
  // Rewrites the contents under the same name, so the next store meets EEXIST with different
  // bytes. It must fail, remove its temporary file and leave the existing one where it is.
  std::ofstream(stored, std::ios::binary | std::ios::trunc) << "not the image";
  EXPECT_FALSE(ImageBlobs::store_now(blobs.dir, png, kImagePixelLimit).has_value());
  EXPECT_EQ(names_in(blobs.dir), std::vector<std::string>{first.source + ".png"});
}

TEST(ImageBlobs, GreyWithAlphaShrinksToRgbaWithEqualChannels) {
  Blobs blobs;
  std::vector<std::uint8_t> samples;
  // Grey runs from 0 to 199 along each row, and alpha moves between 255 and 159, so the two
  // channels never follow the same pattern.
  for (std::uint32_t i = 0; i < 200 * 100; ++i) {
    samples.push_back(static_cast<std::uint8_t>(i % 200));
    samples.push_back(static_cast<std::uint8_t>(255 - i % 97));
  }
  // 200 × 100 is 20000 pixels; a budget of 5000 halves each side to 100 × 50 and so forces the
  // conversion to RGBA.
  const auto stored = blobs.store(png_of(200, 100, PNG_COLOR_TYPE_GRAY_ALPHA, samples), 5000);
  ASSERT_LT(stored.width, 200U);
  const auto image = internal::decode_png(read_file(blobs.dir / (stored.source + ".png")));
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->channels, 4U);
  // Grey copied to three channels must stay equal through the resize; a difference would mean the
  // channels were filtered or rounded unequally. Alpha is left out of the comparison.
  for (std::size_t i = 0; i < image->pixels.size(); i += 4) {
    ASSERT_EQ(image->pixels[i], image->pixels[i + 1]) << "pixel " << i / 4;
    ASSERT_EQ(image->pixels[i], image->pixels[i + 2]) << "pixel " << i / 4;
  }
}

TEST(ImageBlobs, ResolveChecksNameDigestAndSize) {
  Blobs blobs;
  const auto png = rgba_png(1920, 1080);
  const auto stored = blobs.store(png);
  EXPECT_EQ(ImageBlobs::resolve_now(blobs.dir, stored.source, 2073600), base::base64_encode(png));
  // One pixel below the image's 2073600: the allowance is inclusive, so the call above passes and
  // this one fails.
  EXPECT_EQ(ImageBlobs::resolve_now(blobs.dir, stored.source, 2073599), std::nullopt);

  std::string upper = stored.source;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string slashed = stored.source;
  slashed[10] = '/';
  std::string dotted = stored.source;
  dotted[10] = '.';
  // Each name breaks one rule of `is_digest`: too short, upper case, a slash, a dot, or empty.
  for (const std::string& name : {stored.source.substr(0, 63), upper, slashed, dotted, std::string()}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ImageBlobs::resolve_now(blobs.dir, name, 2073600), std::nullopt);
  }

  const auto small = blobs.store(rgba_png(8, 8));
  const fs::path file = blobs.dir / (small.source + ".png");
  // 8 × 8 is exactly the allowance of 64, which shows that the refusals below do not come from the
  // size check.
  ASSERT_TRUE(ImageBlobs::resolve_now(blobs.dir, small.source, 64).has_value());
  auto altered = read_file(file);
  // One flipped bit in the last byte leaves the header readable, so only the comparison of the
  // digest with the name can refuse the file.
  altered.back() ^= 1;
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(altered.data()),
                                                               static_cast<std::streamsize>(altered.size()));
  EXPECT_EQ(ImageBlobs::resolve_now(blobs.dir, small.source, 64), std::nullopt);
  // A valid digest in a folder that does not exist gives no result, the same answer as for a
  // damaged file.
  EXPECT_EQ(ImageBlobs::resolve_now(blobs.dir / "elsewhere", small.source, 64), std::nullopt);
}

TEST(ImageBlobs, StoreAndResolveRunOnThePool) {
  Blobs blobs;
  asio::io_context io;
  auto pool = std::make_shared<application::agent::ports::AsioBlockingPool>(2);
  const ImageBlobs images(blobs.dir, pool);
  const auto png = rgba_png(16, 16);
  const auto stored = application::agent::testing::run_awaitable(io, images.store(png, kImagePixelLimit));
  ASSERT_TRUE(stored.has_value());
  // The allowance of 256 is exactly 16 × 16.
  EXPECT_EQ(application::agent::testing::run_awaitable(io, images.resolve(stored->source, 256)),
            base::base64_encode(png));
  // Budget 0 is answered inside the coroutine, before any work is handed to the pool.
  EXPECT_EQ(application::agent::testing::run_awaitable(io, images.store(png, 0)),
            StoredImage(std::unexpected(std::string(kImageNotSaved))));
}

// Pillow's LANCZOS on the same opaque image: within 2 a channel away from
// the image's edges.
TEST(ImageBlobs, ResizeAgreesWithPillowsLanczos) {
  // The command fails when either the interpreter or the module is absent, and both cases skip the
  // test.
  if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) GTEST_SKIP() << "python3-pil is not installed";
  Blobs blobs;
  const fs::path source = blobs.folder.path() / "source.png";
  const fs::path expected = blobs.folder.path() / "pillow.rgba";
  const auto png = rgba_png(300, 200);
  std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
  // 300 × 200 is 60000 pixels; a budget of 9600 gives a scale of sqrt(0.16) = 0.4, hence 120 × 80,
  // the size written into the script below.
  const auto stored = blobs.store(png, 9600);
  ASSERT_EQ(std::pair(stored.width, stored.height), std::pair(120U, 80U));
  const std::string script = "from PIL import Image; import sys; "
                             "im = Image.open(sys.argv[1]).convert('RGBA').resize((120, 80), Image.LANCZOS); "
                             "open(sys.argv[2], 'wb').write(im.tobytes())";
  // The script stands in double quotes for the shell, so it may use only single quotes inside; the
  // two paths are single-quoted arguments and arrive as sys.argv[1] and sys.argv[2].
  const std::string command = "/usr/bin/python3 -c \"" + script + "\" '" + source.string() + "' '" + expected.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto pillow = read_file(expected);
  const auto ours = internal::decode_png(read_file(blobs.dir / (stored.source + ".png")));
  ASSERT_TRUE(ours.has_value());
  // Both must hold 120 × 80 × 4 = 38400 bytes. This also proves four channels a pixel, and the
  // indexing below relies on it.
  ASSERT_EQ(pillow.size(), ours->pixels.size());
  int worst = 0;
  // Leaves out a border of two pixels, so y runs from 2 to 77 and x from 2 to 117; near the edges
  // the filter window is cut off and the results may differ more.
  for (std::uint32_t y = 2; y + 2 < 80; ++y) {
    for (std::uint32_t x = 2; x + 2 < 120; ++x) {
      for (int c = 0; c < 4; ++c) {
        const std::size_t at = (std::size_t{y} * 120 + x) * 4 + static_cast<std::size_t>(c);
        // Widened to int before subtracting, so the difference can be negative and abs gives the
        // true distance.
        worst = std::max(worst, std::abs(int{pillow[at]} - int{ours->pixels[at]}));
      }
    }
  }
  EXPECT_LE(worst, 2) << "largest difference from Pillow";
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::app::agent
