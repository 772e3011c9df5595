// Raster intake speed. PNG, JPEG and WebP pictures of 4096×4096 and
// 1024×1024 decoded through the worker process (start, pipes and copies
// included) beside the same file decoded in process; a 4096×4096 JPEG
// decoded in process beside djpeg on the same file, in the same run. Each
// pair is timed alone and, at the end, in turn within one loop, whose
// "ratio" counter is the figure to judge. The worker's pairs also split
// its cost into start, decode and transfer.

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "application/raster/decode.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "infrastructure/raster/process_raster_decoder.hpp"
#include "smoke.hpp"

extern char** environ;

namespace {

using florn::application::raster::testing::Bytes;
constexpr std::uint32_t kSide = 4096;
constexpr std::uint32_t kSmallSide = 1024;
// The bench weighs the worker's overhead, not its deadline: a loaded machine
// must not turn a slow decode into a failed one.
constexpr florn::infrastructure::raster_worker::WorkerDeadlines kPatient{std::chrono::minutes(5),
                                                                         std::chrono::minutes(5)};

// A photo-like picture: smooth gradients with a little noise, so neither
// codec meets a degenerate case.
Bytes picture(int channels, std::uint32_t side = kSide) {
  const Bytes grain = florn::application::raster::testing::noise(std::size_t{side} * side, 7);
  Bytes out(std::size_t{side} * side * channels);
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      const std::size_t i = std::size_t{y} * side + x;
      const int n = grain[i] % 8;
      out[i * channels] = static_cast<std::uint8_t>((x / 16 + n) & 0xFF);
      out[i * channels + 1] = static_cast<std::uint8_t>((y / 16 + n) & 0xFF);
      out[i * channels + 2] = static_cast<std::uint8_t>(((x + y) / 32 + n) & 0xFF);
      if (channels == 4) out[i * channels + 3] = 255;
    }
  }
  return out;
}

Bytes png_of(std::uint32_t side) {
  florn::application::raster::testing::PngSpec spec;
  spec.width = side;
  spec.height = side;
  spec.color_type = 6;
  spec.samples = picture(4, side);
  return florn::application::raster::testing::write_png(spec);
}

const Bytes& png_file() {
  static const Bytes file = png_of(kSide);
  return file;
}

const Bytes& jpeg_file() {
  static const Bytes file = florn::application::raster::testing::write_jpeg(kSide, kSide, picture(3), 90);
  return file;
}

void BM_PngInProcess(benchmark::State& state) {
  const Bytes& file = png_file();
  for (auto _ : state) {
    auto image = florn::application::raster::decode(file);
    if (!image) state.SkipWithError(image.error().message().c_str());
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_PngInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PngThroughWorker(benchmark::State& state) {
  const Bytes& file = png_file();
  const florn::infrastructure::raster_worker::ProcessRasterDecoder decoder(FLORN_RASTER_WORKER, kPatient);
  for (auto _ : state) {
    auto image = decoder.decode(file);
    if (!image) state.SkipWithError(image.error().message().c_str());
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_PngThroughWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegInProcess(benchmark::State& state) {
  const Bytes& file = jpeg_file();
  for (auto _ : state) {
    auto image = florn::application::raster::decode(file);
    if (!image) state.SkipWithError(image.error().message().c_str());
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_JpegInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs `argv` to its end with standard input from `input` (or the null
// device) and standard output and error on the null device; false unless
// it exits with status 0.
bool run_program(const std::vector<const char*>& argv, const char* input = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> arguments;
  for (const char* argument : argv) arguments.push_back(const_cast<char*>(argument));
  arguments.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Bytes in a private temporary file, removed on destruction.
class TempFile {
 public:
  TempFile(const std::string& name, const Bytes& bytes) {
    if (mkdtemp(folder_) == nullptr) return;
    path_ = std::string(folder_) + "/" + name;
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~TempFile() {
    if (path_.empty()) return;
    std::remove(path_.c_str());
    rmdir(folder_);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Empty when the file could not be made.
  const std::string& path() const { return path_; }

 private:
  char folder_[31] = "/tmp/florn-raster-bench-XXXXXX";
  std::string path_;
};

// djpeg on the bench's JPEG, written to a private temporary file, writing
// its PPM to /dev/null; its process start is included, as ours would be
// were it a program. Both decode with the library's default accurate integer
// transform and smooth upsampling; djpeg emits 3-byte RGB into a small
// reused buffer, we 4-byte RGBA into the image we keep, so the comparison
// does not favour us.
class Djpeg {
 public:
  Djpeg() : file_("picture.jpg", jpeg_file()) {}

  // False when djpeg cannot be run.
  bool run() const {
    if (file_.path().empty()) return false;
    return run_program({kProgram, "-outfile", "/dev/null", file_.path().c_str()});
  }

 private:
  static constexpr const char* kProgram = "/usr/bin/djpeg";
  TempFile file_;
};

void BM_JpegDjpeg(benchmark::State& state) {
  const Djpeg djpeg;
  for (auto _ : state) {
    if (!djpeg.run()) {
      state.SkipWithError("djpeg did not run (is libjpeg-turbo-progs installed?)");
      break;
    }
  }
}
BENCHMARK(BM_JpegDjpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- paired runs ------------------------------------------------------------
// The machine's load drifts from one benchmark to the next. These time both
// sides in turn within one loop, so each pair meets the same conditions; the
// iteration time is the first side's, and the counters give both means and
// their ratio (the figure the targets name: at most 1.2 for the worker at
// 4096×4096 and 1.5 at 1024×1024, at most 1.1 for the JPEG beside djpeg).

template <typename Work>
double milliseconds_of(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void report_pair(benchmark::State& state, const char* first, double first_total, const char* second,
                 double second_total) {
  const auto runs = static_cast<double>(state.iterations());
  state.counters[first] = first_total / runs;
  state.counters[second] = second_total / runs;
  state.counters["ratio"] = first_total / second_total;
}

// The worker's pictures: each format at each side, made once.
enum class Format { Png, Jpeg, Webp };

const Bytes& picture_file(Format format, std::uint32_t side) {
  static std::map<std::pair<Format, std::uint32_t>, Bytes> files;
  auto [at, made] = files.try_emplace({format, side});
  if (made) {
    switch (format) {
      case Format::Png:
        at->second = side == kSide ? png_file() : png_of(side);
        break;
      case Format::Jpeg:
        at->second = side == kSide ? jpeg_file()
                                   : florn::application::raster::testing::write_jpeg(side, side, picture(3, side), 90);
        break;
      case Format::Webp:
        at->second = florn::application::raster::testing::write_webp_lossy(side, side, picture(3, side));
        break;
    }
  }
  return at->second;
}

// One picture through the worker beside the same decode in process, in
// turn. The split beside them, each part a mean over the same iterations:
//   start_ms: a whole call on a 1×1 PNG (process start and end, pipes,
//     threads: what does not grow with the picture);
//   decode_ms: the worker run on its own, input from a file and output to
//     the null device, less the same run on the 1×1 PNG;
//   transfer_ms: what is left of the call (input and pixels crossing the
//     pipes, the caller's pixel buffer).
void BM_WorkerBesideInProcess(benchmark::State& state, Format format, std::uint32_t side) {
  const Bytes& file = picture_file(format, side);
  const Bytes& tiny = picture_file(Format::Png, 1);
  const TempFile file_on_disk("picture", file);
  const TempFile tiny_on_disk("tiny", tiny);
  const florn::infrastructure::raster_worker::ProcessRasterDecoder decoder(FLORN_RASTER_WORKER, kPatient);
  bool failed = false;
  const auto check = [&](const auto& image) {
    failed = failed || !image;
    benchmark::DoNotOptimize(image);
  };
  const auto worker_alone = [&](const TempFile& input) {
    failed = failed || input.path().empty() ||
             !run_program({FLORN_RASTER_WORKER, "--florn-raster-worker"}, input.path().c_str());
  };
  double worker = 0;
  double in_process = 0;
  double start = 0;
  double alone = 0;
  double alone_tiny = 0;
  for (auto _ : state) {
    const double remote = milliseconds_of([&] { check(decoder.decode(file)); });
    in_process += milliseconds_of([&] { check(florn::application::raster::decode(file)); });
    start += milliseconds_of([&] { check(decoder.decode(tiny)); });
    alone += milliseconds_of([&] { worker_alone(file_on_disk); });
    alone_tiny += milliseconds_of([&] { worker_alone(tiny_on_disk); });
    worker += remote;
    state.SetIterationTime(remote / 1000);
  }
  if (failed) state.SkipWithError("a decode failed");
  report_pair(state, "worker_ms", worker, "in_process_ms", in_process);
  const auto runs = static_cast<double>(state.iterations());
  state.counters["start_ms"] = start / runs;
  state.counters["decode_ms"] = (alone - alone_tiny) / runs;
  state.counters["transfer_ms"] = (worker - start - alone + alone_tiny) / runs;
}

const bool kWorkerPairs = [] {
  const std::pair<Format, const char*> formats[] = {
      {Format::Png, "png"}, {Format::Jpeg, "jpeg"}, {Format::Webp, "webp"}};
  for (const std::uint32_t side : {kSide, kSmallSide}) {
    for (const auto& [format, name] : formats) {
      const std::string title = std::string("BM_WorkerBesideInProcess/") + name + "/" + std::to_string(side);
      // The name is copied.
      benchmark::RegisterBenchmark(title.c_str(), BM_WorkerBesideInProcess, format, side)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->MinTime(florn::bench::min_time(3.0));
    }
  }
  return true;
}();

void BM_JpegInProcessBesideDjpeg(benchmark::State& state) {
  const Bytes& file = jpeg_file();
  const Djpeg djpeg;
  bool failed = false;
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    const double local = milliseconds_of([&] {
      auto image = florn::application::raster::decode(file);
      failed = failed || !image;
      benchmark::DoNotOptimize(image);
    });
    theirs += milliseconds_of([&] { failed = failed || !djpeg.run(); });
    ours += local;
    state.SetIterationTime(local / 1000);
  }
  if (failed) state.SkipWithError("a decode failed or djpeg did not run");
  report_pair(state, "in_process_ms", ours, "djpeg_ms", theirs);
}
BENCHMARK(BM_JpegInProcessBesideDjpeg)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
