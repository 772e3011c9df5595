/*
 * Decodes a still PNG to 8-bit RGBA in two stages. prescan walks the chunk framing without libpng
 * and settles size limits, animation and trailing bytes; decode then runs libpng over the same
 * bytes, with a PngSession carrying the input position and failure text between the callbacks and
 * the caller. read_header must succeed before read_pixels, since its OutputShape decides the
 * checks and row addresses used there. Grey images leave libpng as two bytes a pixel and are
 * widened in place at the end.
 */
#include "application/raster/pure_png_decoder.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <png.h>

#include "base/text/format.hpp"

namespace florn::application::png_decode {

using images::DecodedImage;
using images::DecodeResource;
using images::ImageDecodeError;
using images::PixelBuffer;

namespace {

// --- Pre-scan -------------------------------------------------------------

constexpr std::uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::size_t kChunkOverhead = 12;  // length, type, checksum

struct Dimensions {
  std::uint32_t width;
  std::uint32_t height;
};

// PNG stores integers high byte first: 00 00 01 2C gives 300.
std::uint32_t read_be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

bool type_is(const std::uint8_t* type, const char (&name)[5]) {
  return std::memcmp(type, name, 4) == 0;
}

ImageDecodeError framing_error() {
  return ImageDecodeError::invalid("PNG chunk framing is truncated or overflows");
}

// Gives the IHDR size of a file whose chunks run unbroken from the signature to an empty IEND at
// the very last byte. Checksums are not compared, and of the chunk contents just IHDR's width and
// height are read, so libpng may still refuse a file that passes here.
std::expected<Dimensions, ImageDecodeError> prescan(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > images::kMaxEncodedBytes) {
    return std::unexpected(ImageDecodeError::limit(DecodeResource::EncodedBytes,
                                                   images::kMaxEncodedBytes, bytes.size()));
  }
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
    return std::unexpected(ImageDecodeError::unsupported("bytes do not begin with the PNG signature"));
  }
  // The signature and one chunk header, 8 + 8 bytes, which the loop's first round reads without
  // checking again.
  if (bytes.size() < 16) return std::unexpected(framing_error());

  const std::size_t size = bytes.size();
  std::size_t at = 8;
  std::optional<Dimensions> dimensions;
  for (;;) {
    // The chunk header (8 bytes) is known to lie within the input here.
    const std::uint64_t length = read_be32(bytes.data() + at);
    const std::uint8_t* type = bytes.data() + at + 4;
    // Summed in 64 bits, so a length near 4 GiB cannot wrap to a small end. For the IHDR at 8 the
    // sum is 8 + 12 + 13 = 33.
    const std::uint64_t end = at + kChunkOverhead + length;  // after the checksum
    if (end > size) return std::unexpected(framing_error());

    if (!dimensions) {
      if (length != 13 || !type_is(type, "IHDR")) {
        return std::unexpected(ImageDecodeError::invalid("the first PNG chunk must be a 13-byte IHDR"));
      }
      // Chunk data starts 8 bytes in, so with IHDR at 8 the width lies at 16 and the height at 20.
      const Dimensions found{read_be32(bytes.data() + at + 8), read_be32(bytes.data() + at + 12)};
      const auto checked = images::decoded_byte_count(found.width, found.height);
      if (!checked) return std::unexpected(checked.error());
      dimensions = found;
    } else if (type_is(type, "IEND")) {
      if (length != 0) return std::unexpected(ImageDecodeError::invalid("IEND chunk must be empty"));
      if (end != size) {
        return std::unexpected(ImageDecodeError::invalid("PNG has trailing bytes after IEND"));
      }
      return *dimensions;
    } else if (type_is(type, "acTL")) {
      return std::unexpected(ImageDecodeError::unsupported("animated PNG (APNG) is not supported"));
    } else if (type_is(type, "IHDR")) {
      return std::unexpected(ImageDecodeError::invalid("PNG contains more than one IHDR chunk"));
    }
    // Makes sure that the next header can be read whole; a file that stops without IEND is refused
    // here.
    if (end + 8 > size) return std::unexpected(framing_error());
    at = static_cast<std::size_t>(end);
  }
}

}  // namespace

std::expected<std::size_t, ImageDecodeError> prescanned_byte_count(std::span<const std::uint8_t> bytes) {
  const auto dimensions = prescan(bytes);
  if (!dimensions) return std::unexpected(dimensions.error());
  return images::decoded_byte_count(dimensions->width, dimensions->height);
}

namespace {

// --- libpng session -------------------------------------------------------
// libpng reports failures by longjmp. The functions below that set a jump
// point hold only trivially destructible locals, so jumping out of libpng
// skips no destructor.

struct PngSession {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::span<const std::uint8_t> input;
  // Stays at or below input.size(), which keeps the subtraction in on_read from wrapping.
  std::size_t position = 0;
  char failure[256] = {};
};

// libpng requires that an error handler not return. The message is copied into the session first,
// as it may lie in a stack frame that the jump discards; text over 255 characters is cut.
void on_error(png_structp png, png_const_charp message) {
  auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
  std::snprintf(session->failure, sizeof session->failure, "%s",
                message != nullptr ? message : "PNG decoding failed");
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, png_size_t length) {
  auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
  // png_error does not return, so the copy below runs only when enough input is left.
  if (length > session->input.size() - session->position) png_error(png, "Read Error: truncated data");
  std::memcpy(out, session->input.data() + session->position, length);
  session->position += length;
}

struct OutputShape {
  std::uint32_t width;
  std::uint32_t height;
  int bit_depth;
  int color_type;
  std::size_t row_bytes;
};

// Sets up the reader and its transformations and reads the header.
// Returns false with session.failure set when libpng refuses.
bool read_header(PngSession& session, OutputShape& shape) {
  if (setjmp(png_jmpbuf(session.png))) return false;
  png_set_read_fn(session.png, &session, on_read);
  // Caps what libpng may allocate for one chunk at 128 MiB.
  png_set_chunk_malloc_max(session.png, 134217728);
  // The names sit five bytes apart, each with its closing zero, and the 4 passed below counts
  // names, not bytes. This has to precede png_read_info, which reads the chunks ahead of the pixel
  // data. With iCCP skipped, an embedded colour profile has no effect on the pixels.
  static constexpr png_byte kSkipped[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0,
                                          'i', 'T', 'X', 't', 0, 'i', 'C', 'C', 'P', 0};
  png_set_keep_unknown_chunks(session.png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 4);
  png_read_info(session.png, session.info);
  // Together these bring each colour type to 8-bit grey-alpha or RGBA: palettes become RGB, low
  // bit depths and transparency chunks are expanded, 16-bit samples are cut to 8, and images
  // without alpha get 255.
  png_set_expand(session.png);
  png_set_strip_16(session.png);
  png_set_add_alpha(session.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(session.png);
  // Applies the transformations to the info struct, so the shape read below describes the rows as
  // delivered, not as stored.
  png_read_update_info(session.png, session.info);
  shape.width = png_get_image_width(session.png, session.info);
  shape.height = png_get_image_height(session.png, session.info);
  shape.bit_depth = png_get_bit_depth(session.png, session.info);
  shape.color_type = png_get_color_type(session.png, session.info);
  shape.row_bytes = png_get_rowbytes(session.png, session.info);
  return true;
}

// Decodes every row (all interlace passes) through `rows`.
bool read_pixels(PngSession& session, png_bytepp rows) {
  // A jump point dies with the function that set it, so the one from read_header cannot serve
  // here.
  if (setjmp(png_jmpbuf(session.png))) return false;
  png_read_image(session.png, rows);
  return true;
}

// Frees libpng's structs on every return from decode after its construction, also when info is
// null. It must be declared after the session it refers to, so that it is destroyed first.
class SessionOwner {
 public:
  explicit SessionOwner(PngSession& session) : session_(session) {}
  ~SessionOwner() { png_destroy_read_struct(&session_.png, &session_.info, nullptr); }
  SessionOwner(const SessionOwner&) = delete;
  SessionOwner& operator=(const SessionOwner&) = delete;

 private:
  PngSession& session_;
};

const char* color_type_name(int color_type) {
  switch (color_type) {
    case PNG_COLOR_TYPE_GRAY: return "Grayscale";
    case PNG_COLOR_TYPE_RGB: return "Rgb";
    case PNG_COLOR_TYPE_PALETTE: return "Indexed";
    case PNG_COLOR_TYPE_GRAY_ALPHA: return "GrayscaleAlpha";
    case PNG_COLOR_TYPE_RGB_ALPHA: return "Rgba";
    default: return "Unknown";
  }
}

// Widens (G, A) pairs held in the first half of `buffer` to (G, G, G, A),
// from the last pixel to the first so no unread pair is overwritten.
void widen_grey_alpha(std::uint8_t* buffer, std::size_t pixels) {
  // With 6 pixels, pixel 5 is read from bytes 10 and 11 and written to 20 to 23. At pixel 0 source
  // and target overlap, so both values are read before the first write.
  for (std::size_t i = pixels; i-- > 0;) {
    const std::uint8_t grey = buffer[i * 2];
    const std::uint8_t alpha = buffer[i * 2 + 1];
    buffer[i * 4] = grey;
    buffer[i * 4 + 1] = grey;
    buffer[i * 4 + 2] = grey;
    buffer[i * 4 + 3] = alpha;
  }
}

}  // namespace

ImageDecodeError png_decoding_invalid(std::string description) {
  return ImageDecodeError::invalid(std::move(description));
}

std::expected<DecodedImage, ImageDecodeError> PurePngDecoder::decode(
    std::span<const std::uint8_t> bytes) const {
  const auto dimensions = prescan(bytes);
  if (!dimensions) return std::unexpected(dimensions.error());

  PngSession session;
  session.input = bytes;
  // libpng keeps the session's address for its callbacks, so the session must not move or end
  // before the structs are freed.
  session.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, on_error, on_warning);
  if (session.png == nullptr) return std::unexpected(png_decoding_invalid("PNG decoder unavailable"));
  session.info = png_create_info_struct(session.png);
  SessionOwner owner(session);
  if (session.info == nullptr) return std::unexpected(png_decoding_invalid("PNG decoder unavailable"));

  OutputShape shape{};
  if (!read_header(session, shape)) return std::unexpected(png_decoding_invalid(session.failure));
  // The limits were judged on the pre-scan's numbers; this ties them to the size that libpng will
  // really write.
  if (shape.width != dimensions->width || shape.height != dimensions->height) {
    return std::unexpected(
        ImageDecodeError::invalid("decoded IHDR dimensions differ from preflight dimensions"));
  }
  if (shape.bit_depth != 8) {
    return std::unexpected(
        ImageDecodeError::invalid("decoder returned an unexpected frame shape or bit depth"));
  }
  // The output shape is judged before any row is written, so a row length
  // that would not fit the buffer never reaches libpng.
  const std::size_t pixels = std::size_t{shape.width} * shape.height;
  switch (shape.color_type) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      if (shape.row_bytes * shape.height != pixels * 2) {
        return std::unexpected(
            ImageDecodeError::invalid("decoder returned an unexpected grayscale-alpha buffer length"));
      }
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      if (shape.row_bytes * shape.height != pixels * 4) {
        return std::unexpected(
            ImageDecodeError::invalid("decoder returned an unexpected RGBA buffer length"));
      }
      break;
    default:
      return std::unexpected(ImageDecodeError::invalid(fmt::format(
          "decoder returned unsupported output color type {}", color_type_name(shape.color_type))));
  }

  // libpng writes every row (every pass of an interlaced image covers its
  // own pixels), so the buffer needs no fill.
  PixelBuffer buffer = PixelBuffer::uninitialized(pixels * 4);
  std::vector<png_bytep> rows(shape.height);
  // Rows are packed at libpng's own row length. A 3 × 2 grey image has 6-byte rows at 0 and 6,
  // filling the first 12 of its 24 bytes, which is the layout widen_grey_alpha expects.
  for (std::uint32_t y = 0; y < shape.height; ++y) rows[y] = buffer.data() + y * shape.row_bytes;
  if (!read_pixels(session, rows.data())) return std::unexpected(png_decoding_invalid(session.failure));
  rows = {};
  if (shape.color_type == PNG_COLOR_TYPE_GRAY_ALPHA) widen_grey_alpha(buffer.data(), pixels);
  return DecodedImage::new_rgba8_srgb(dimensions->width, dimensions->height, std::move(buffer));
}

}  // namespace florn::application::png_decode
