// Drives the real florn-raster-worker executable through its pipes.

#include "infrastructure/raster/raster_worker.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <elf.h>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "application/raster/decode.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "infrastructure/raster/error_frame.hpp"
#include "infrastructure/raster/testing/built_programs.hpp"
#include "infrastructure/raster/testing/run_process.hpp"

extern char** environ;

namespace florn::infrastructure::raster_worker {
namespace FLORN_UNIT {

namespace images = application::images;
using application::raster::testing::assemble_png;
using application::raster::testing::Bytes;
using application::raster::testing::Chunk;
using application::raster::testing::deflate;
using application::raster::testing::ihdr_data;
using application::raster::testing::PngSpec;
using application::raster::testing::write_png;
using testing::run_process;

const std::string kWorker = testing::worker_program();

Bytes answer_of(const Bytes& input, std::vector<std::string> arguments = {"--florn-raster-worker"}) {
  const auto finished = run_process(kWorker, arguments, input);
  EXPECT_EQ(finished.exit_status, 0);
  return finished.output;
}

Bytes text_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes error_stream(std::string_view json) {
  Bytes out = {'R', 0x01};
  out.insert(out.end(), json.begin(), json.end());
  return out;
}

PngSpec png(std::uint32_t width, std::uint32_t height, int color_type, int depth, Bytes samples,
            Bytes palette = {}, Bytes trns = {}, bool interlaced = false) {
  PngSpec spec;
  spec.width = width;
  spec.height = height;
  spec.color_type = color_type;
  spec.bit_depth = depth;
  spec.samples = std::move(samples);
  spec.palette = std::move(palette);
  spec.trns = std::move(trns);
  spec.interlaced = interlaced;
  return spec;
}

TEST(RasterWorker, OpaqueRedPixelIsFourteenBytes) {
  const Bytes red = write_png(png(1, 1, 2, 8, {255, 0, 0}));
  EXPECT_EQ(answer_of(red), (Bytes{0x52, 0x00, 1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0x00, 0x00, 0xFF}));
}

TEST(RasterWorker, PngVariantsGiveTheirRgbaPixels) {
  struct Case {
    const char* name;
    PngSpec spec;
    Bytes rgba;
  };
  const std::vector<Case> cases = {
      {"palette with transparency", png(2, 1, 3, 8, {0, 1}, {9, 8, 7, 1, 2, 3}, {50}),
       {9, 8, 7, 50, 1, 2, 3, 255}},
      {"16-bit rgba", png(1, 1, 6, 16, {0xAA, 1, 0xBB, 2, 0xCC, 3, 0xDD, 4}), {0xAA, 0xBB, 0xCC, 0xDD}},
      {"1-bit grey", png(2, 1, 0, 1, {0, 1}), {0, 0, 0, 255, 255, 255, 255, 255}},
      {"2-bit grey", png(2, 1, 0, 2, {1, 2}), {85, 85, 85, 255, 170, 170, 170, 255}},
      {"4-bit grey", png(2, 1, 0, 4, {3, 12}), {51, 51, 51, 255, 204, 204, 204, 255}},
      {"grey alpha", png(1, 1, 4, 8, {200, 100}), {200, 200, 200, 100}},
      {"interlaced rgb", png(3, 3, 2, 8, Bytes(27, 77), {}, {}, true), [] {
         Bytes out;
         for (int i = 0; i < 9; ++i) out.insert(out.end(), {77, 77, 77, 255});
         return out;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes answer = answer_of(write_png(c.spec));
    ASSERT_GE(answer.size(), 10u);
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 2), (Bytes{'R', 0x00}));
    EXPECT_EQ(Bytes(answer.begin() + 10, answer.end()), c.rgba);
  }
}

TEST(RasterWorker, EveryRefusalIsAnErrorFrameAndExitZero) {
  const Bytes valid_png = write_png(png(1, 1, 6, 8, {1, 2, 3, 4}));
  const Bytes jpeg = application::raster::testing::write_jpeg(1, 1, {1, 2, 3});
  const Bytes webp = application::raster::testing::write_webp_lossless(1, 1, {1, 2, 3, 4});
  const auto with_tail = [](Bytes bytes, Bytes tail) {
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
  };
  const std::vector<Bytes> inputs = {
      {},
      text_bytes("GIF89a......"),
      Bytes(valid_png.begin(), valid_png.begin() + 8),
      Bytes(valid_png.begin(), valid_png.begin() + 15),
      assemble_png({{"gAMA", {0, 0, 0, 1}}, {"IEND", {}}}),
      assemble_png({{"IHDR", ihdr_data(1, 1, 8, 6)}, {"acTL", Bytes(8, 0)}, {"IEND", {}}}),
      assemble_png({{"IHDR", ihdr_data(1, 1, 8, 6)}, {"IHDR", ihdr_data(1, 1, 8, 6)}, {"IEND", {}}}),
      assemble_png({{"IHDR", ihdr_data(1, 1, 8, 6)}, {"IEND", {1}}}),
      with_tail(valid_png, {0}),
      assemble_png({{"IHDR", ihdr_data(0, 1, 8, 6)}, {"IEND", {}}}),
      assemble_png({{"IHDR", ihdr_data(8193, 1, 8, 6)}, {"IEND", {}}}),
      assemble_png({{"IHDR", ihdr_data(1, 8193, 8, 6)}, {"IEND", {}}}),
      {0xFF, 0xD8},
      {0xFF, 0xD8, 0xFF},
      {0xFF, 0xD8, 0xFF, 0xD9},
      {0xFF, 0xD8, 0xFF, 0xE0, 0x00},
      {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01},
      {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x07, 8, 0, 1, 0, 1, 0xFF, 0xD9},
      with_tail(jpeg, {0}),
      {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x08, 8, 0, 1, 0, 1, 0, 0xFF, 0xD9},
      with_tail(webp, {0}),
      {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P'},
      application::raster::testing::assemble_webp({{"ANIM", Bytes(6, 0)}}),
  };
  for (const Bytes& input : inputs) {
    const auto expected = application::raster::decode(input);
    ASSERT_FALSE(expected.has_value());
    SCOPED_TRACE(expected.error().message());
    EXPECT_EQ(answer_of(input), error_stream(error_frame_json(expected.error())));
  }
}

TEST(RasterWorker, ErrorFramesAreCompactJson) {
  EXPECT_EQ(answer_of({}),
            error_stream(R"({"Unsupported":{"reason":"unrecognized image signature; expected PNG, JPEG or WebP"}})"));
  EXPECT_EQ(answer_of(assemble_png({{"IHDR", ihdr_data(5793, 5793, 8, 6)}, {"IEND", {}}})),
            error_stream(R"({"Limit":{"resource":"Pixels","limit":33554432,"actual":33558849}})"));
  EXPECT_EQ(answer_of({0xFF, 0xD8, 0xFF, 0xD9}), error_stream(R"({"Invalid":{"reason":"JPEG has no frame dimensions"}})"));
}

TEST(RasterWorker, ReadsAtMostOneByteOverTheLimit) {
  // Exactly the limit: a valid PNG padded to 33554432 bytes with an
  // ancillary chunk decodes; one byte more is refused whatever follows.
  Bytes raw = {0, 9, 8, 7, 6};
  const Bytes head = assemble_png({{"IHDR", ihdr_data(1, 1, 8, 6)}, {"IDAT", deflate(raw)}});
  const Bytes tail = assemble_png({{"IEND", {}}});
  const std::size_t filler = 33554432 - head.size() - (tail.size() - 8) - 12;
  Bytes exact = head;
  const Bytes pad = assemble_png({{"prVt", Bytes(filler, 0)}});
  exact.insert(exact.end(), pad.begin() + 8, pad.end());
  exact.insert(exact.end(), tail.begin() + 8, tail.end());
  ASSERT_EQ(exact.size(), 33554432u);
  EXPECT_EQ(answer_of(exact), (Bytes{'R', 0, 1, 0, 0, 0, 1, 0, 0, 0, 9, 8, 7, 6}));

  exact.resize(40000000, 0xAB);
  EXPECT_EQ(answer_of(exact),
            error_stream(R"({"Limit":{"resource":"EncodedBytes","limit":33554432,"actual":33554433}})"));
}

TEST(RasterWorker, LargestImageDecodesWithinTheBudget) {
  const std::uint32_t width = 8192;
  const std::uint32_t height = 4096;
  Bytes samples(std::size_t{width} * height * 4, 0);
  for (std::size_t i = 0; i < samples.size(); i += 4097) samples[i] = static_cast<std::uint8_t>(i);
  PngSpec spec = png(width, height, 6, 8, samples);
  spec.compression_level = 1;
  const Bytes answer = answer_of(write_png(spec));
  ASSERT_EQ(answer.size(), 2 + 8 + samples.size());
  EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 10), (Bytes{'R', 0, 0, 0x20, 0, 0, 0, 0x10, 0, 0}));
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), answer.begin() + 10));
}

// The stream a successful decode must give: the ready byte, the header and
// the in-process routine's pixels.
Bytes success_stream(const Bytes& input) {
  const auto image = application::raster::decode(input);
  EXPECT_TRUE(image.has_value());
  if (!image) return {};
  Bytes out = {'R', 0};
  for (const std::uint32_t side : {image->width(), image->height()}) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(side >> (8 * i)));
  }
  out.insert(out.end(), image->rgba().begin(), image->rgba().end());
  return out;
}

// The worker's whole answer on a pipe that is read only after a pause, so
// the pipe is full while rows still come out of the decoder. The pipe holds
// `capacity` bytes where given (and the system allows it), else the default.
Bytes answer_read_late(const Bytes& input, int capacity = 0) {
  const testing::TempFolder folder;
  const std::string input_path = folder.path() + "/input";
  std::FILE* file = std::fopen(input_path.c_str(), "wb");
  if (file == nullptr) return {};
  std::fwrite(input.data(), 1, input.size(), file);
  std::fclose(file);
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  if (capacity > 0) ::fcntl(out[0], F_SETPIPE_SZ, capacity);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, input_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(kWorker.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, kWorker.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  Bytes answer;
  if (spawned == 0) {
    ::usleep(200000);
    std::uint8_t piece[65536];
    for (;;) {
      const ssize_t got = ::read(out[0], piece, sizeof piece);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      answer.insert(answer.end(), piece, piece + got);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ::close(out[0]);
  return answer;
}

void expect_pixels_passed_on_as_in_process() {
  // JPEG rows leave while the decode runs, to a file (copied) and to a pipe
  // that fills because nobody reads it yet (handed over as the pipe
  // drains). A picture taller than the worker's few-MiB ring of rows goes
  // round it, each slot written again only once the rows it held have been
  // read, also from a pipe large enough to hold most of the ring; one that
  // fits keeps its rows in the image's own buffer, whose whole pages are
  // handed over and whose partial pages at either end are copied.
  using application::raster::testing::noise;
  std::vector<std::pair<const char*, Bytes>> inputs = {
      {"just past the ring", application::raster::testing::write_jpeg(1031, 1027, noise(1031 * 1027 * 3, 3))},
      {"just past a single processor's ring",
       application::raster::testing::write_jpeg(1031, 515, noise(1031 * 515 * 3, 9))},
      {"within it", application::raster::testing::write_jpeg(700, 301, noise(700 * 301 * 3, 4))},
      {"within it, in huge pages", application::raster::testing::write_jpeg(8192, 128, noise(8192 * 128 * 3, 6))},
      {"round it twice", application::raster::testing::write_jpeg(513, 4500, noise(513 * 4500 * 3, 5))},
  };
  // PNG and WebP rows leave once the whole image is decoded; the huge pages
  // of the image the pipe no longer holds are given back meanwhile.
  PngSpec large_png = png(1703, 1601, 6, 8, noise(1703 * 1601 * 4, 7));
  large_png.compression_level = 1;
  inputs.emplace_back("png of several huge pages", write_png(large_png));
  inputs.emplace_back("webp of several huge pages",
                      application::raster::testing::write_webp_lossy(1500, 1400, noise(1500 * 1400 * 3, 8)));
  for (const auto& [name, input] : inputs) {
    SCOPED_TRACE(name);
    const Bytes expected = success_stream(input);
    EXPECT_TRUE(answer_of(input) == expected) << "through a file";
    EXPECT_TRUE(answer_read_late(input) == expected) << "through a pipe read late";
    EXPECT_TRUE(answer_read_late(input, 4 << 20) == expected) << "through a large pipe read late";
  }
}

TEST(RasterWorker, PixelsPassedOnAreTheInProcessPixels) { expect_pixels_passed_on_as_in_process(); }

TEST(RasterWorker, PixelsPassedOnFromASingleCoreAreTheInProcessPixels) {
  // Pinned to one processor (the worker inherits the pinning), the worker
  // passes its pixels on in pieces of all the pipe holds, from a ring only
  // a little larger than the large pipe.
  std::thread pinned([] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    expect_pixels_passed_on_as_in_process();
  });
  pinned.join();
}

TEST(RasterWorker, InputsGrownPastSeveralMebibytesDecodeAsInProcess) {
  // Inputs of a few mebibytes, whose buffer grows from the C library's heap
  // into blocks mapped on their own and is then remapped as it grows: a
  // byte lost or moved on the way changes the pixels or fails the decode.
  PngSpec stored = png(1200, 1100, 6, 8, application::raster::testing::noise(1200 * 1100 * 4, 5));
  stored.compression_level = 0;
  const std::vector<Bytes> inputs = {
      write_png(stored),
      application::raster::testing::write_jpeg(1500, 1400, application::raster::testing::noise(1500 * 1400 * 3, 6),
                                                100),
  };
  for (const Bytes& input : inputs) {
    ASSERT_GT(input.size(), std::size_t{3} << 20);
    EXPECT_TRUE(answer_of(input) == success_stream(input));
  }
}

// Whether the program names a dynamic loader, without which nothing is
// preloaded into it.
bool is_dynamically_linked(const std::string& program) {
  std::FILE* file = std::fopen(program.c_str(), "rb");
  if (file == nullptr) return true;
  Elf64_Ehdr header{};
  bool dynamic = false;
  if (std::fread(&header, sizeof header, 1, file) == 1) {
    for (int i = 0; i < header.e_phnum && !dynamic; ++i) {
      Elf64_Phdr segment{};
      if (std::fseek(file, static_cast<long>(header.e_phoff + i * sizeof segment), SEEK_SET) != 0 ||
          std::fread(&segment, sizeof segment, 1, file) != 1) {
        break;
      }
      dynamic = segment.p_type == PT_INTERP;
    }
  }
  std::fclose(file);
  return dynamic;
}

TEST(RasterWorker, BlocksMadeOutsideTheBudgetGoBackWhereTheyCameFrom) {
  // Preloaded code frees and resizes strdup's and strndup's blocks before
  // main; in a sanitized build those are the sanitizer runtime's. The
  // worker must survive them and answer as ever.
  if (!is_dynamically_linked(kWorker)) GTEST_SKIP() << "the worker is linked statically: nothing is preloaded";
  const char* options = std::getenv("ASAN_OPTIONS");
  const std::string asan_options =
      std::string("ASAN_OPTIONS=") + (options != nullptr ? options : "") + ":verify_asan_link_order=0";
  const auto finished = run_process(kWorker, {}, write_png(png(1, 1, 2, 8, {255, 0, 0})),
                                    {std::string("LD_PRELOAD=") + testing::foreign_blocks_library(), asan_options});
  EXPECT_EQ(finished.exit_status, 0);
  EXPECT_EQ(finished.output, (Bytes{0x52, 0x00, 1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0x00, 0x00, 0xFF}));
}

TEST(RasterWorker, ArgumentsChangeNothing) {
  const Bytes red = write_png(png(1, 1, 2, 8, {255, 0, 0}));
  const Bytes expected = answer_of(red);
  EXPECT_EQ(answer_of(red, {}), expected);
  EXPECT_EQ(answer_of(red, {"--help", "x"}), expected);
}

TEST(RasterWorker, ClosedOutputStillEndsWithStatusZero) {
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  ::close(out[0]);  // nobody will ever read the answer
  char* argv[] = {const_cast<char*>(kWorker.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, kWorker.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace florn::infrastructure::raster_worker
