// Raster intake speed. A 4096×4096 PNG decoded through the worker process
// (start, pipes and copies included) beside the same PNG decoded in
// process; a 4096×4096 JPEG decoded in process beside djpeg on the same
// file, in the same run.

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
  const florn::infrastructure::raster_worker::ProcessRasterDecoder decoder(FLORN_RASTER_WORKER);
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

// djpeg writes its PPM to /dev/null; its process start is included, as
// ours would be were it a program.
void BM_JpegDjpeg(benchmark::State& state) {
  char folder[] = "/tmp/florn-raster-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = std::string(folder) + "/picture.jpg";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg_file().data()), static_cast<std::streamsize>(jpeg_file().size()));
  const std::string program = "/usr/bin/djpeg";
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("-outfile"),
                  const_cast<char*>("/dev/null"), const_cast<char*>(path.c_str()), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("djpeg is not installed");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  std::remove(path.c_str());
  rmdir(folder);
}
BENCHMARK(BM_JpegDjpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
