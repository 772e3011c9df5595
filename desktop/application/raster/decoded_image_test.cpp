/*
 * Pins down the size rules of decoded images, the texts of decode errors and the wire names of
 * resources. Inputs sit on both sides of each limit, and some break two rules at once, so that the
 * order of the checks shows in the message. Messages are compared whole, so any change of wording
 * fails here.
 */
#include "application/raster/decoded_image.hpp"

#include <gtest/gtest.h>

namespace florn::application::images {
namespace FLORN_UNIT {

struct SizeCase {
  std::uint32_t width;
  std::uint32_t height;
  std::string message;  // empty: accepted
};

TEST(DecodedImage, SizeChecksRunInOrderZeroWidthHeightPixels) {
  // 8192 × 4096 is exactly the limit of 33554432 pixels and passes; one more row is refused. 0 ×
  // 9000 breaks two rules and must be reported as a zero side, and 9000 × 9000 breaks three and
  // must name the width.
  const std::vector<SizeCase> cases = {
      {1, 1, ""},
      {8192, 4096, ""},
      {4096, 8192, ""},
      {8192, 4097, "image pixel count is 33562624, exceeding the limit of 33554432"},
      {0, 9000, "invalid image: image width and height must both be nonzero"},
      {9000, 0, "invalid image: image width and height must both be nonzero"},
      {9000, 9000, "image width is 9000, exceeding the limit of 8192"},
      {8193, 1, "image width is 8193, exceeding the limit of 8192"},
      {1, 8193, "image height is 8193, exceeding the limit of 8192"},
      {6000, 6000, "image pixel count is 36000000, exceeding the limit of 33554432"},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(fmt::format("{}x{}", c.width, c.height));
    const auto count = decoded_byte_count(c.width, c.height);
    if (c.message.empty()) {
      ASSERT_TRUE(count.has_value());
      EXPECT_EQ(*count, std::size_t{c.width} * c.height * 4);
    } else {
      ASSERT_FALSE(count.has_value());
      EXPECT_EQ(count.error().message(), c.message);
    }
  }
}

TEST(DecodedImage, BufferMustHoldExactlyFourBytesAPixel) {
  // A 2 × 2 image needs 2 × 2 × 4 = 16 bytes; 15 and 17 show that the length must match exactly,
  // not merely suffice.
  const std::vector<std::pair<std::size_t, std::string>> cases = {
      {16, ""},
      {15, "invalid image: RGBA8 buffer length is 15 bytes, expected 16 for 2x2"},
      {17, "invalid image: RGBA8 buffer length is 17 bytes, expected 16 for 2x2"},
      {0, "invalid image: RGBA8 buffer length is 0 bytes, expected 16 for 2x2"},
  };
  for (const auto& [length, message] : cases) {
    SCOPED_TRACE(length);
    PixelBuffer buffer = PixelBuffer::copy_of(std::vector<std::uint8_t>(length, 7));
    // The address is taken before the move, as `buffer` no longer owns the pixels afterwards.
    const std::uint8_t* data = buffer.data();
    auto image = DecodedImage::new_rgba8_srgb(2, 2, std::move(buffer));
    if (message.empty()) {
      ASSERT_TRUE(image.has_value());
      EXPECT_EQ(image->width(), 2u);
      EXPECT_EQ(image->height(), 2u);
      EXPECT_EQ(image->rgba().data(), data) << "the buffer is taken over, not copied";
    } else {
      ASSERT_FALSE(image.has_value());
      EXPECT_EQ(image.error().message(), message);
    }
  }
}

TEST(DecodedImage, SizeRefusalComesBeforeTheLengthCheck) {
  // 12 bytes would be the wrong length as well, since 8193 × 1 needs 32772, so the error tells
  // which check ran first. The bytes are left uninitialized because a refusal has no need to read
  // them.
  const auto image = DecodedImage::new_rgba8_srgb(8193, 1, PixelBuffer::uninitialized(12));
  ASSERT_FALSE(image.has_value());
  EXPECT_EQ(image.error(), ImageDecodeError::limit(DecodeResource::Width, 8192, 8193));
}

TEST(ImageDecodeError, MessagesNameEveryResourceByItsWord) {
  // limit takes the limit first and the actual value second, while the message states them the
  // other way round. The last case is the largest unsigned 64-bit number, which must be carried
  // and printed without narrowing or a sign.
  const std::vector<std::pair<ImageDecodeError, std::string>> cases = {
      {ImageDecodeError::unsupported("animation"), "unsupported image: animation"},
      {ImageDecodeError::invalid("bad \"bytes\""), "invalid image: bad \"bytes\""},
      {ImageDecodeError::limit(DecodeResource::DecodeTime, 2000, 2001),
       "image decode time (milliseconds) is 2001, exceeding the limit of 2000"},
      {ImageDecodeError::limit(DecodeResource::WorkerMemory, 1, 2),
       "image decoder memory is 2, exceeding the limit of 1"},
      {ImageDecodeError::limit(DecodeResource::EncodedBytes, 33554432, 33554433),
       "image encoded bytes is 33554433, exceeding the limit of 33554432"},
      {ImageDecodeError::limit(DecodeResource::Width, 8192, 9000),
       "image width is 9000, exceeding the limit of 8192"},
      {ImageDecodeError::limit(DecodeResource::Height, 8192, 9000),
       "image height is 9000, exceeding the limit of 8192"},
      {ImageDecodeError::limit(DecodeResource::Pixels, 33554432, 36000000),
       "image pixel count is 36000000, exceeding the limit of 33554432"},
      {ImageDecodeError::limit(DecodeResource::DecodedBytes, 134217728, 18446744073709551615u),
       "image decoded bytes is 18446744073709551615, exceeding the limit of 134217728"},
  };
  for (const auto& [error, message] : cases) {
    SCOPED_TRACE(message);
    EXPECT_EQ(error.message(), message);
    // Formatting an error directly has to give the same text as message().
    EXPECT_EQ(fmt::format("{}", error), message);
  }
}

TEST(DecodeResource, WireNamesReadBackCaseSensitively) {
  // Reading back every wire name also proves that no two resources share one, as the search would
  // return the earlier of them.
  for (const DecodeResource resource : kDecodeResources) {
    EXPECT_EQ(resource_from_wire_name(wire_name(resource)), resource);
  }
  // This is the message word of the resource, which must not be accepted as its wire name "Width".
  EXPECT_EQ(resource_from_wire_name("width"), std::nullopt);
  EXPECT_EQ(resource_from_wire_name(""), std::nullopt);
}

}  // namespace
}  // namespace florn::application::images
