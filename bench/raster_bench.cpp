// Raster intake speed. A 4096×4096 PNG decoded through the worker process
// (start, pipes and copies included) beside the same PNG decoded in
// process; a 4096×4096 JPEG decoded in process beside djpeg on the same
// file, in the same run. Each pair is timed alone and, at the end, in turn
// within one loop, whose "ratio" counter is the figure to judge.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "application/raster/decode.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "infrastructure/raster/process_raster_decoder.hpp"

extern char** environ;

namespace {

using florn::application::raster::testing::Bytes;
constexpr std::uint32_t kSide = 4096;
// The bench weighs the worker's overhead, not its deadline: a loaded machine
// must not turn a slow decode into a failed one.
constexpr florn::infrastructure::raster_worker::WorkerDeadlines kPatient{std::chrono::minutes(5),
                                                                         std::chrono::minutes(5)};

// A photo-like picture: smooth gradients with a little noise, so neither
// codec meets a degenerate case.
Bytes picture(int channels) {
  const Bytes grain = florn::application::raster::testing::noise(std::size_t{kSide} * kSide, 7);
  Bytes out(std::size_t{kSide} * kSide * channels);
  for (std::uint32_t y = 0; y < kSide; ++y) {
    for (std::uint32_t x = 0; x < kSide; ++x) {
      const std::size_t i = std::size_t{y} * kSide + x;
      const int n = grain[i] % 8;
      out[i * channels] = static_cast<std::uint8_t>((x / 16 + n) & 0xFF);
      out[i * channels + 1] = static_cast<std::uint8_t>((y / 16 + n) & 0xFF);
      out[i * channels + 2] = static_cast<std::uint8_t>(((x + y) / 32 + n) & 0xFF);
      if (channels == 4) out[i * channels + 3] = 255;
    }
  }
  return out;
}

const Bytes& png_file() {
  static const Bytes file = [] {
    florn::application::raster::testing::PngSpec spec;
    spec.width = kSide;
    spec.height = kSide;
    spec.color_type = 6;
    spec.samples = picture(4);
    return florn::application::raster::testing::write_png(spec);
  }();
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

// djpeg on the bench's JPEG, written to a private temporary file, writing
// its PPM to /dev/null; its process start is included, as ours would be
// were it a program. Both decode with the library's default accurate integer
// transform and smooth upsampling; djpeg emits 3-byte RGB into a small
// reused buffer, we 4-byte RGBA into the image we keep, so the comparison
// does not favour us.
class Djpeg {
 public:
  Djpeg() {
    if (mkdtemp(folder_) == nullptr) return;
    path_ = std::string(folder_) + "/picture.jpg";
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg_file().data()), static_cast<std::streamsize>(jpeg_file().size()));
  }
  ~Djpeg() {
    if (path_.empty()) return;
    std::remove(path_.c_str());
    rmdir(folder_);
  }
  Djpeg(const Djpeg&) = delete;
  Djpeg& operator=(const Djpeg&) = delete;

  // False when djpeg cannot be run.
  bool run() const {
    if (path_.empty()) return false;
    char* argv[] = {const_cast<char*>(kProgram), const_cast<char*>("-outfile"), const_cast<char*>("/dev/null"),
                    const_cast<char*>(path_.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, kProgram, nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  static constexpr const char* kProgram = "/usr/bin/djpeg";
  char folder_[31] = "/tmp/florn-raster-bench-XXXXXX";
  std::string path_;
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
// their ratio (the figure the targets name: at most 1.3 for the worker,
// at most 1.1 for the JPEG beside djpeg).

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

void BM_PngWorkerBesideInProcess(benchmark::State& state) {
  const Bytes& file = png_file();
  const florn::infrastructure::raster_worker::ProcessRasterDecoder decoder(FLORN_RASTER_WORKER, kPatient);
  bool failed = false;
  const auto decode_with = [&](auto&& decode) {
    auto image = decode(file);
    failed = failed || !image;
    benchmark::DoNotOptimize(image);
  };
  double worker = 0;
  double in_process = 0;
  for (auto _ : state) {
    const double remote = milliseconds_of([&] { decode_with([&](const Bytes& b) { return decoder.decode(b); }); });
    in_process += milliseconds_of(
        [&] { decode_with([](const Bytes& b) { return florn::application::raster::decode(b); }); });
    worker += remote;
    state.SetIterationTime(remote / 1000);
  }
  if (failed) state.SkipWithError("a decode failed");
  report_pair(state, "worker_ms", worker, "in_process_ms", in_process);
}
BENCHMARK(BM_PngWorkerBesideInProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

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
