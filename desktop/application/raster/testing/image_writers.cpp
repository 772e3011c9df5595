/*
 * Makes test images in two ways: by running libpng, libjpeg or libwebp over raw samples, and by
 * joining chunks by hand for files those libraries would not write. The PNG and JPEG writing steps
 * sit in png_write_all and jpeg_compress_all, where setjmp turns a library error into a false
 * return. Their callers hold the output buffers, release the library objects and only then throw.
 * libwebp reports by return value, so webp_encode needs no jump but keeps the same order of
 * clean-up before throwing.
 */
#include "application/raster/testing/image_writers.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>
#include <zlib.h>

namespace florn::application::raster::testing {

namespace {

// Samples per pixel, not bytes: a palette pixel is one index, and 16-bit depth is accounted for by
// the caller.
int channels_of(int color_type) {
  switch (color_type) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: throw std::invalid_argument("unknown PNG colour type");
  }
}

// PNG stores its integers with the high byte first, so 13 becomes 0, 0, 0, 13.
void put_be32(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 24));
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

// RIFF sizes are the other way round, low byte first: 13 becomes 13, 0, 0, 0.
void put_le32(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  out.push_back(static_cast<std::uint8_t>(value >> 24));
}

// The I/O pointer is the `&out` given to png_set_write_fn, so that buffer must outlive the
// writing.
void png_write_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A null flush callback would make libpng use its stdio default, which takes the I/O pointer for a
// FILE, so an empty function is passed.
void png_flush_nothing(png_structp) {}

bool png_write_all(png_structp png, png_infop info, const PngSpec& spec, Bytes& out,
                   png_bytepp rows) {
  // An error in a later libpng call returns here with a nonzero value. write_png still holds both
  // structs and destroys them after either outcome.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &out, png_write_bytes, png_flush_nothing);
  png_set_IHDR(png, info, spec.width, spec.height, spec.bit_depth, spec.color_type,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (spec.compression_level >= 0) png_set_compression_level(png, spec.compression_level);
  std::vector<png_color> palette;
  if (!spec.palette.empty()) {
    // The bound drops an incomplete last triple: 7 palette bytes give 2 colours.
    for (std::size_t i = 0; i + 2 < spec.palette.size(); i += 3) {
      palette.push_back({spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  }
  if (!spec.trns.empty()) {
    // For a palette, tRNS is one alpha byte per entry; for the other types it is a colour key of
    // 16-bit big-endian values, two bytes for grey and six for RGB. The bytes {0, 7} give the key
    // 7.
    if (spec.color_type == 3) {
      png_set_tRNS(png, info, spec.trns.data(), static_cast<int>(spec.trns.size()), nullptr);
    } else {
      png_color_16 key{};
      const auto value = static_cast<png_uint_16>((spec.trns[0] << 8) | spec.trns[1]);
      key.gray = value;
      if (spec.trns.size() >= 6) {
        key.red = value;
        key.green = static_cast<png_uint_16>((spec.trns[2] << 8) | spec.trns[3]);
        key.blue = static_cast<png_uint_16>((spec.trns[4] << 8) | spec.trns[5]);
      }
      png_set_tRNS(png, info, nullptr, 0, &key);
    }
  }
  png_write_info(png, info);
  // Packs the one-byte-per-sample rows down to the real depth; it has to be set before the first
  // row is written.
  if (spec.bit_depth < 8) png_set_packing(png);
  // For an interlaced image this call makes all seven passes itself, so the rows are full rows in
  // both cases.
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

}  // namespace

Bytes write_png(const PngSpec& spec) {
  const std::size_t sample_bytes = spec.bit_depth == 16 ? 2 : 1;
  // Depths below 8 count one byte per sample here, since packing happens later. A 37-pixel row of
  // 16-bit RGB is 37 * 3 * 2 = 222 bytes.
  const std::size_t row_length = spec.width * channels_of(spec.color_type) * sample_bytes;
  // Both this check and the colour type check run before any libpng object exists, so throwing
  // here leaves nothing to release.
  if (spec.samples.size() != row_length * spec.height) {
    throw std::invalid_argument("PNG samples do not match the image shape");
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng takes non-const row pointers, so the rows point into a copy, which must stay alive and
  // unresized until writing ends.
  Bytes copy = spec.samples;
  std::vector<png_bytep> rows(spec.height);
  for (std::uint32_t y = 0; y < spec.height; ++y) rows[y] = copy.data() + y * row_length;
  Bytes out;
  const bool written = png_write_all(png, info, spec, out, rows.data());
  png_destroy_write_struct(&png, &info);
  if (!written) throw std::runtime_error("libpng refused to write the test image");
  return out;
}

// Nothing is checked or reordered: wrong types, missing chunks and repeated ones are written as
// asked. A type must be four characters for the file to keep its framing.
Bytes assemble_png(const std::vector<Chunk>& chunks) {
  Bytes out = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  for (const Chunk& chunk : chunks) {
    put_be32(out, static_cast<std::uint32_t>(chunk.data.size()));
    const std::size_t type_at = out.size();
    out.insert(out.end(), chunk.type.begin(), chunk.type.end());
    out.insert(out.end(), chunk.data.begin(), chunk.data.end());
    // The checksum covers type and data but not the length field, hence the start at `type_at`.
    const auto crc = crc32(0, out.data() + type_at, static_cast<uInt>(out.size() - type_at));
    put_be32(out, static_cast<std::uint32_t>(crc));
  }
  return out;
}

// Gives the 13 header bytes, 4 + 4 + 5, without range checks, so tests can ask for a width of 0 or
// 8193.
Bytes ihdr_data(std::uint32_t width, std::uint32_t height, int bit_depth, int color_type,
                bool interlaced) {
  Bytes data;
  put_be32(data, width);
  put_be32(data, height);
  data.push_back(static_cast<std::uint8_t>(bit_depth));
  data.push_back(static_cast<std::uint8_t>(color_type));
  data.push_back(0);
  data.push_back(0);
  data.push_back(interlaced ? 1 : 0);
  return data;
}

// compressBound gives the worst-case size; compress then sets `length` to the real one and the
// buffer is cut to it. For IDAT use, `raw` must already contain the filter byte of each row.
Bytes deflate(const Bytes& raw) {
  uLongf length = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(length);
  if (compress(out.data(), &length, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) {
    throw std::runtime_error("zlib refused to compress");
  }
  out.resize(length);
  return out;
}

// --- JPEG -------------------------------------------------------------------

namespace {

// `err` must stay the first member: jpeg_fail gets a pointer to it and casts that to the whole
// struct.
struct JpegSink {
  jpeg_error_mgr err;
  std::jmp_buf jump;
};

// libjpeg requires error_exit not to return, and its default ends the process; the jump goes back
// to jpeg_compress_all instead.
void jpeg_fail(j_common_ptr cinfo) {
  auto* sink = reinterpret_cast<JpegSink*>(cinfo->err);
  std::longjmp(sink->jump, 1);
}

bool jpeg_compress_all(jpeg_compress_struct& cinfo, JpegSink& sink, const std::uint8_t* samples,
                       std::size_t row_length, unsigned char** out, unsigned long* out_size,
                       int quality, const jpeg_scan_info* scans, int scan_count) {
  if (setjmp(sink.jump)) return false;
  jpeg_mem_dest(&cinfo, out, out_size);
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // jpeg_set_defaults clears the scan script, so this has to come after it.
  if (scans != nullptr) {
    cinfo.scan_info = scans;
    cinfo.num_scans = scan_count;
  }
  jpeg_start_compress(&cinfo, TRUE);
  // jpeg_write_scanlines advances next_scanline, which is what moves the loop on.
  while (cinfo.next_scanline < cinfo.image_height) {
    auto* row = const_cast<JSAMPROW>(samples + cinfo.next_scanline * row_length);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

// `samples` must hold width * height * components bytes, as rows are found by address alone. An
// empty `scans` gives a sequential image.
Bytes compress_jpeg(std::uint32_t width, std::uint32_t height, const Bytes& samples,
                    int components, int quality, const std::vector<jpeg_scan_info>& scans) {
  jpeg_compress_struct cinfo{};
  JpegSink sink{};
  cinfo.err = jpeg_std_error(&sink.err);
  sink.err.error_exit = jpeg_fail;
  jpeg_create_compress(&cinfo);
  cinfo.image_width = width;
  cinfo.image_height = height;
  // jpeg_set_defaults derives its settings from the input colour space, so these fields are filled
  // in first.
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  const bool written = jpeg_compress_all(cinfo, sink, samples.data(), std::size_t{width} * components,
                                         &out, &out_size, quality,
                                         scans.empty() ? nullptr : scans.data(),
                                         static_cast<int>(scans.size()));
  jpeg_destroy_compress(&cinfo);
  Bytes result;
  // jpeg_mem_dest allocates this buffer with malloc and jpeg_destroy_compress does not release it,
  // so it is freed here on success and failure alike.
  if (out != nullptr) {
    if (written) result.assign(out, out + out_size);
    std::free(out);
  }
  if (!written) throw std::runtime_error("libjpeg refused to write the test image");
  return result;
}

}  // namespace

Bytes write_jpeg(std::uint32_t width, std::uint32_t height, const Bytes& rgb, int quality) {
  return compress_jpeg(width, height, rgb, 3, quality, {});
}

Bytes write_grey_progressive_jpeg(std::uint32_t width, std::uint32_t height, const Bytes& grey,
                                  int scans) {
  // Two is one DC scan plus one AC scan; 65 is two DC scans plus one for each of the 63 AC
  // coefficients.
  if (scans < 2 || scans > 65) throw std::invalid_argument("scan count out of range");
  std::vector<jpeg_scan_info> script;
  // `ss` to `se` is the range of coefficients sent. `ah` and `al` are the bit positions of the
  // previous and the current pass: 0, 1 holds back the lowest bit and 1, 0 then sends it.
  const auto scan = [](int ss, int se, int ah, int al) {
    jpeg_scan_info info{};
    info.comps_in_scan = 1;
    info.component_index[0] = 0;
    info.Ss = ss;
    info.Se = se;
    info.Ah = ah;
    info.Al = al;
    return info;
  };
  int ac_scans = scans - 1;
  if (scans == 65) {
    // DC in two passes (successive approximation), then one scan per AC
    // coefficient.
    script.push_back(scan(0, 0, 0, 1));
    script.push_back(scan(0, 0, 1, 0));
    ac_scans = 63;
  } else {
    script.push_back(scan(0, 0, 0, 0));
  }
  // Split coefficients 1..63 into `ac_scans` spectral bands.
  int start = 1;
  // Dividing what is left by the bands left makes the last band end at 63. With 5 scans there are
  // 4 bands: 63 / 4 = 15 gives 1 to 15, then 16 each gives 16 to 31, 32 to 47 and 48 to 63.
  for (int i = 0; i < ac_scans; ++i) {
    const int remaining_bands = ac_scans - i;
    const int width_of_band = (64 - start) / remaining_bands;
    script.push_back(scan(start, start + width_of_band - 1, 0, 0));
    start += width_of_band;
  }
  // libjpeg keeps only a pointer to the script, which lives until this call returns.
  return compress_jpeg(width, height, grey, 1, 90, script);
}

// --- WebP -------------------------------------------------------------------

namespace {

Bytes webp_encode(std::uint32_t width, std::uint32_t height, const Bytes& pixels, bool alpha,
                  bool lossless) {
  WebPConfig config;
  if (!WebPConfigInit(&config)) throw std::runtime_error("libwebp version mismatch");
  config.lossless = lossless ? 1 : 0;
  // Keeps the colour values under fully transparent pixels; otherwise the encoder may change them
  // and a lossless round trip would not match.
  config.exact = 1;
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) throw std::runtime_error("libwebp version mismatch");
  // Chosen before the import, which fills either the ARGB or the YUV planes according to this
  // flag.
  picture.use_argb = lossless ? 1 : 0;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  const int imported = alpha ? WebPPictureImportRGBA(&picture, pixels.data(), static_cast<int>(width * 4))
                             : WebPPictureImportRGB(&picture, pixels.data(), static_cast<int>(width * 3));
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  // A failed import skips the encoder, and both results meet in one flag so that the picture and
  // writer are released before the throw.
  const int encoded = imported && WebPEncode(&config, &picture);
  WebPPictureFree(&picture);
  Bytes out;
  if (encoded) out.assign(writer.mem, writer.mem + writer.size);
  WebPMemoryWriterClear(&writer);
  if (!encoded) throw std::runtime_error("libwebp refused to write the test image");
  return out;
}

}  // namespace

Bytes write_webp_lossless(std::uint32_t width, std::uint32_t height, const Bytes& rgba) {
  return webp_encode(width, height, rgba, true, true);
}

Bytes write_webp_lossy(std::uint32_t width, std::uint32_t height, const Bytes& rgb) {
  return webp_encode(width, height, rgb, false, false);
}

Bytes assemble_webp(const std::vector<Chunk>& chunks) {
  Bytes body;
  for (const Chunk& chunk : chunks) {
    body.insert(body.end(), chunk.type.begin(), chunk.type.end());
    put_le32(body, static_cast<std::uint32_t>(chunk.data.size()));
    body.insert(body.end(), chunk.data.begin(), chunk.data.end());
    // Chunks start at even offsets. The size field leaves the padding out: 3 data bytes are
    // recorded as 3 but take 8 + 3 + 1 = 12 bytes.
    if (chunk.data.size() % 2 == 1) body.push_back(0);
  }
  Bytes out = {'R', 'I', 'F', 'F'};
  // The RIFF size counts "WEBP" and the chunks, not the first 8 bytes: a 12-byte body gives 16 in
  // a file of 24 bytes.
  put_le32(out, static_cast<std::uint32_t>(body.size() + 4));
  out.insert(out.end(), {'W', 'E', 'B', 'P'});
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes noise(std::size_t count, std::uint32_t seed) {
  Bytes out(count);
  // The shifts below would keep a zero state at zero for good; adding 1 means seed 0 starts from
  // 1. Unsigned 32-bit wrap-around makes the sequence the same on every platform.
  std::uint32_t state = seed * 2654435761u + 1;
  for (auto& byte : out) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<std::uint8_t>(state);
  }
  return out;
}

}  // namespace florn::application::raster::testing
