/*
 * Turns a decoded image into JPEG or WebP bytes, and refuses the two formats that other exporters
 * handle. The JPEG path flattens the image on white and lets libjpeg write into a growing vector;
 * the library's errors come back by longjmp and end as an ExportError. The WebP path lets libwebp
 * encode losslessly into its own memory, then copies the one bitstream chunk into a container
 * written here. Both libraries' objects are released on success and on failure.
 */
#include "application/raster/encode.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include <jpeglib.h>
#include <webp/encode.h>

namespace florn::application::raster {

using exports::ExportError;
using images::DecodedImage;

namespace {

ExportError encoding_failed() { return ExportError::Encode{"raster encoding failed"}; }

// --- JPEG -------------------------------------------------------------------

// Composites each pixel over opaque white, rounding to nearest; alpha goes.
std::vector<std::uint8_t> flatten_on_white(const DecodedImage& image) {
  const auto rgba = image.rgba();
  const std::size_t pixels = rgba.size() / 4;
  std::vector<std::uint8_t> rgb(pixels * 3);
  for (std::size_t i = 0; i < pixels; ++i) {
    const unsigned alpha = rgba[i * 4 + 3];
    for (std::size_t c = 0; c < 3; ++c) {
      // Adding 127 before the division rounds to nearest. A value of 100 at alpha 128 gives (12800
      // + 32385 + 127) / 255 = 177; alpha 255 returns the colour unchanged and alpha 0 gives 255.
      rgb[i * 3 + c] =
          static_cast<std::uint8_t>((rgba[i * 4 + c] * alpha + 255 * (255 - alpha) + 127) / 255);
    }
  }
  return rgb;
}

// Writes the compressed stream straight into the vector that is returned.
struct JpegSink {
  // `out` is sized to the space offered to libjpeg, not to the bytes written, until
  // term_destination trims it.
  jpeg_destination_mgr dest{};
  jpeg_error_mgr err{};
  std::jmp_buf jump;
  std::vector<std::uint8_t> out;
};

constexpr std::size_t kFirstChunk = 1 << 16;

// libjpeg requires that error_exit does not return. The jump lands at the setjmp in compress, so
// it may be taken only while compress is still running.
void on_error_exit(j_common_ptr cinfo) {
  auto* sink = static_cast<JpegSink*>(cinfo->client_data);
  std::longjmp(sink->jump, 1);
}

// The library's default would print the message to stderr.
void on_output_message(j_common_ptr) {}

void init_destination(j_compress_ptr cinfo) {
  auto* sink = static_cast<JpegSink*>(cinfo->client_data);
  try {
    sink->out.resize(kFirstChunk);
  } catch (const std::bad_alloc&) {
    on_error_exit(reinterpret_cast<j_common_ptr>(cinfo));
  }
  sink->dest.next_output_byte = sink->out.data();
  sink->dest.free_in_buffer = sink->out.size();
}

// libjpeg calls this when the buffer is completely full, so all `used` bytes are data. Doubling
// goes from 65536 to 131072 and so on, and the write pointer is set anew because resizing may move
// the vector. TRUE tells the library to carry on.
boolean empty_output_buffer(j_compress_ptr cinfo) {
  auto* sink = static_cast<JpegSink*>(cinfo->client_data);
  const std::size_t used = sink->out.size();
  try {
    sink->out.resize(used * 2);
  } catch (const std::bad_alloc&) {
    on_error_exit(reinterpret_cast<j_common_ptr>(cinfo));
  }
  sink->dest.next_output_byte = sink->out.data() + used;
  sink->dest.free_in_buffer = sink->out.size() - used;
  return TRUE;
}

void term_destination(j_compress_ptr cinfo) {
  auto* sink = static_cast<JpegSink*>(cinfo->client_data);
  // Cuts off the space never written: 131072 bytes with 31072 free leaves 100000.
  sink->out.resize(sink->out.size() - sink->dest.free_in_buffer);
}

// Kept apart from encode_jpeg so that the jump skips no destructors: the vectors belong to the
// caller, and this function has only plain locals. After an error setjmp returns a second time,
// nonzero, and the result is false.
bool compress(jpeg_compress_struct& cinfo, JpegSink& sink, const std::uint8_t* rgb) {
  if (setjmp(sink.jump)) return false;
  // Reads the input colour space set by encode_jpeg, and must come before the quality and sampling
  // settings, which it would overwrite.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  // Sampling factors of 1 for all components keep colour at full resolution; the defaults would
  // halve it.
  for (int i = 0; i < cinfo.num_components; ++i) {
    cinfo.comp_info[i].h_samp_factor = 1;
    cinfo.comp_info[i].v_samp_factor = 1;
  }
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t stride = std::size_t{cinfo.image_width} * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    auto* row = const_cast<JSAMPROW>(rgb + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

std::expected<std::vector<std::uint8_t>, ExportError> encode_jpeg(const DecodedImage& image) {
  const std::vector<std::uint8_t> rgb = flatten_on_white(image);
  jpeg_compress_struct cinfo{};
  JpegSink sink;
  cinfo.err = jpeg_std_error(&sink.err);
  sink.err.error_exit = on_error_exit;
  sink.err.output_message = on_output_message;
  cinfo.client_data = &sink;
  // Clears the whole struct except the error manager and client_data, so those two are set before
  // it and everything else after.
  jpeg_create_compress(&cinfo);
  sink.dest.init_destination = init_destination;
  sink.dest.empty_output_buffer = empty_output_buffer;
  sink.dest.term_destination = term_destination;
  cinfo.dest = &sink.dest;
  cinfo.image_width = image.width();
  cinfo.image_height = image.height();
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  const bool written = compress(cinfo, sink, rgb.data());
  // Runs after a failed compress as well, since the library's memory has to be released either
  // way.
  jpeg_destroy_compress(&cinfo);
  if (!written) return std::unexpected(encoding_failed());
  return std::move(sink.out);
}

// --- WebP -------------------------------------------------------------------

void put_le32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t read_le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

// The VP8L bitstream inside libwebp's output, or an empty span.
std::span<const std::uint8_t> find_vp8l(std::span<const std::uint8_t> file) {
  std::size_t at = 12;
  // Chunks are stepped over until the VP8L one. The length is compared with what remains after the
  // 8 byte chunk header, a subtraction that cannot wrap because the loop condition has just
  // checked it. Odd data is followed by a padding byte, so a length of 5 advances by 14.
  while (at + 8 <= file.size()) {
    const std::size_t length = read_le32(file.data() + at + 4);
    if (length > file.size() - at - 8) break;
    if (std::memcmp(file.data() + at, "VP8L", 4) == 0) return file.subspan(at + 8, length);
    at += 8 + length + (length % 2);
  }
  return {};
}

std::expected<std::vector<std::uint8_t>, ExportError> encode_webp(const DecodedImage& image) {
  WebPConfig config;
  WebPPicture picture;
  if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) return std::unexpected(encoding_failed());
  config.lossless = 1;
  config.exact = 1;  // keep the colour under fully transparent pixels
  // Must be set before the import, which otherwise converts the pixels to YUV, and lossless coding
  // needs them as ARGB.
  picture.use_argb = 1;
  picture.width = static_cast<int>(image.width());
  picture.height = static_cast<int>(image.height());
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  const bool encoded =
      WebPPictureImportRGBA(&picture, image.rgba().data(), static_cast<int>(image.width() * 4)) &&
      WebPEncode(&config, &picture);
  WebPPictureFree(&picture);
  // After a failed encode the span is empty, so no partial output is searched.
  const auto bitstream = find_vp8l(std::span<const std::uint8_t>(writer.mem, encoded ? writer.size : 0));
  // 5 bytes are the signature and the 32 header bits; the alpha flag set at the end lies in the
  // fifth.
  if (!encoded || bitstream.size() < 5) {
    WebPMemoryWriterClear(&writer);
    return std::unexpected(encoding_failed());
  }

  // The plain container: RIFF, WEBP and the one VP8L chunk.
  const std::size_t padding = bitstream.size() % 2;
  std::vector<std::uint8_t> out;
  out.reserve(20 + bitstream.size() + padding);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // Counts what follows this field: a bitstream of 101 bytes gives 4 + 8 + 101 + 1 = 114, and a
  // file of 122. The chunk's own size below stays 101, as padding is not part of it.
  put_le32(out, static_cast<std::uint32_t>(4 + 8 + bitstream.size() + padding));
  out.insert(out.end(), {'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'});
  put_le32(out, static_cast<std::uint32_t>(bitstream.size()));
  out.insert(out.end(), bitstream.begin(), bitstream.end());
  if (padding != 0) out.push_back(0);
  // Not earlier, because `bitstream` points into the writer's memory until it has been copied.
  WebPMemoryWriterClear(&writer);
  // The header marks alpha as used even when every pixel is opaque (bit 28
  // of the 32 bits after the 0x2F signature byte).
  out[20 + 4] |= 0x10;
  return out;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, ExportError> encode(const DecodedImage& image,
                                                            domain::ExportFormat format) {
  switch (format) {
    case domain::ExportFormat::Png:
      return std::unexpected(ExportError::Encode{"use the PNG encoder for PNG"});
    case domain::ExportFormat::Pdf:
      return std::unexpected(ExportError::Encode{"PDF requires the vector exporter"});
    case domain::ExportFormat::Jpeg: return encode_jpeg(image);
    case domain::ExportFormat::Webp: return encode_webp(image);
  }
  // Every format handled above returns, so a new one needs its own case; reaching this point is
  // undefined behaviour.
  std::unreachable();
}

}  // namespace florn::application::raster
