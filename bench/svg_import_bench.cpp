// SVG import of a generated 3 MiB document (4 500 paths in 430 transformed
// groups, about 95 000 path items), beside the floor of the same work: the
// XML reader alone over the same bytes plus std::from_chars over every
// number of every path's data.
//
// Then a real document from SVG bytes to PNG bytes, beside librsvg on the
// same bytes: the world map (`svg/world.svg` of the shared corpora, or the
// file FLORN_SVG_CORPUS names; the generated document, saying so, when
// neither is there) imported, placed into a document, exported clean on
// lavapipe at the map's own size, read back and encoded as the export PNG;
// librsvg loads it, renders it into a cairo surface of the same size and
// writes that PNG into memory. One benchmark alternates the two roads in
// rounds and reports wall and process CPU of each and their ratios
// (project / librsvg), and each road's stages: the import (librsvg: its
// load), the placement, the export's list and tessellation up to its
// submission (librsvg: its render), the GPU's wait and the readback's copy,
// the PNG encode.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <pugixml.hpp>

#include "application/svg/import_svg.hpp"
#include "base/text/format.hpp"
#include "bench_gpu.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/command/command.hpp"
#include "editor/workers/readback_pixels.hpp"
#include "infrastructure/storage/export_png.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "smoke.hpp"

namespace {

std::string generated_document() {
  std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\" width=\"1000\" height=\"1000\">\n";
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525U + 1013904223U;
    return static_cast<double>(seed >> 8U) / static_cast<double>(1U << 24U) * 1000.0;
  };
  int path = 0;
  for (int group = 0; group < 430; ++group) {
    text += fmt::format("<g transform=\"translate({:.3f} {:.3f}) rotate({}) scale(1.5 0.75)\" fill=\"#{:06x}\">\n",
                        next(), next(), group % 360, (group * 2654435761U) & 0xFFFFFFU);
    const int paths = group < 200 ? 11 : 10;
    for (int i = 0; i < paths && path < 4500; ++i, ++path) {
      text += fmt::format("<path d=\"M{:.4f} {:.4f}", next(), next());
      for (int c = 0; c < 10; ++c) {
        text += fmt::format("C{:.3f} {:.3f} {:.3f} {:.3f} {:.3f} {:.3f}", next(), next(), next(), next(), next(),
                            next());
      }
      for (int l = 0; l < 9; ++l) text += fmt::format("L{:.3f} {:.3f}", next(), next());
      text += "Z\"/>\n";
    }
    text += "</g>\n";
  }
  text += "</svg>\n";
  return text;
}

const std::string& document() {
  static const std::string text = [] {
    std::string generated = generated_document();
    // Written once so the same bytes can be timed with other programs.
    if (std::FILE* file = std::fopen("/tmp/florn-svg-bench.svg", "wb")) {
      std::fwrite(generated.data(), 1, generated.size(), file);
      std::fclose(file);
    }
    return generated;
  }();
  return text;
}

void BM_ImportSvg(benchmark::State& state) {
  const std::string& text = document();
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  for (auto _ : state) {
    auto imported = florn::application::svg::import_svg(bytes);
    if (!imported) state.SkipWithError(imported.error().message().c_str());
    benchmark::DoNotOptimize(imported);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ImportSvg)->Unit(benchmark::kMillisecond);

void BM_XmlAndNumbersFloor(benchmark::State& state) {
  const std::string& text = document();
  std::size_t numbers = 0;
  for (auto _ : state) {
    pugi::xml_document xml;
    const auto result = xml.load_buffer(text.data(), text.size(), pugi::parse_default);
    if (!result) state.SkipWithError(result.description());
    double sum = 0.0;
    numbers = 0;
    for (const pugi::xpath_node& found : xml.select_nodes("//path")) {
      const char* d = found.node().attribute("d").value();
      const char* end = d + std::char_traits<char>::length(d);
      while (d < end) {
        if ((*d >= '0' && *d <= '9') || *d == '-' || *d == '.') {
          double value = 0.0;
          const auto [next, ec] = std::from_chars(d, end, value);
          sum += value;
          ++numbers;
          d = ec == std::errc() ? next : d + 1;
        } else {
          ++d;
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["numbers"] = static_cast<double>(numbers);
}
BENCHMARK(BM_XmlAndNumbersFloor)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------- SVG bytes to PNG

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Every thread of the process: lavapipe draws on threads of its own.
double process_cpu_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Corpus {
  std::string bytes;
  std::string name;
};

const Corpus& corpus() {
  static const Corpus found = [] {
    std::filesystem::path path;
    if (const char* named = std::getenv("FLORN_SVG_CORPUS"); named != nullptr && *named != '\0') {
      path = named;
    } else {
      path = std::filesystem::path(FLORN_SOURCE_DIR) / ".." / "shared" / "corpora" / "svg" / "world.svg";
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "svg_import_bench: %s is missing; the PNG road runs on the generated document\n",
                   path.c_str());
      return Corpus{document(), "generated"};
    }
    return Corpus{std::string(std::istreambuf_iterator<char>(in), {}), path.filename().string()};
  }();
  return found;
}

// The size both roads draw at, as librsvg reads it: the document's width
// and height in pixels, else its viewBox's size.
std::pair<std::uint32_t, std::uint32_t> pixel_size(const std::string& bytes) {
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &error);
  if (handle == nullptr) throw std::runtime_error(error != nullptr ? error->message : "librsvg refused the file");
  double width = 0;
  double height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
    gboolean has_width = FALSE;
    gboolean has_height = FALSE;
    gboolean has_viewbox = FALSE;
    RsvgLength given_width{};
    RsvgLength given_height{};
    RsvgRectangle viewbox{};
    rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &given_width, &has_height, &given_height, &has_viewbox,
                                         &viewbox);
    width = has_viewbox ? viewbox.width : 1000;
    height = has_viewbox ? viewbox.height : 1000;
  }
  g_object_unref(handle);
  return {static_cast<std::uint32_t>(std::ceil(width)), static_cast<std::uint32_t>(std::ceil(height))};
}

// The device is opened once; each round draws with renderers assembled
// afresh before its clock starts and warmed by a small export of another
// document, so that every round tessellates the document's paths as an
// editor that has exported before but never drew this document does.
struct ProjectRoad {
  florn::bench::BenchGpu opened;

  static ProjectRoad& get() {
    static ProjectRoad* road = [] {
      auto* made = new ProjectRoad;
      made->opened = florn::bench::open_bench_gpu();
      return made;
    }();
    return *road;
  }

  florn::renderer::Gpu fresh_gpu() const {
    auto assembled = florn::renderer::Gpu::assemble(
        std::nullopt, opened.adapter, opened.device, opened.queue, florn::bench::bench_surface(64, 48),
        florn::renderer::GridStyle{20.0F, 1.0F, {0x17, 0x17, 0x17}, {0x40, 0x40, 0x40}});
    if (!assembled) throw std::runtime_error(assembled.error().message());
    return std::move(*assembled);
  }
};

// Milliseconds of each stage of one road.
struct Stages {
  double parse = 0;     // the bytes read into nodes (librsvg: into its tree)
  double place = 0;     // the placement batch applied to a document
  double render = 0;    // the export's list, tessellation, targets and submission
  double readback = 0;  // the GPU's wait, the copy and the straight-alpha rows
  double encode = 0;    // the PNG
  double wall = 0;
  double cpu = 0;
  std::size_t png_bytes = 0;
};

Stages project_to_png(florn::renderer::Gpu& gpu, const std::string& text, std::uint32_t width,
                      std::uint32_t height);

// What the editor's renderers are in before the timed road: assembled, and
// every pipeline the road draws with already built by one small export.
florn::renderer::Gpu warmed_gpu() {
  florn::renderer::Gpu gpu = ProjectRoad::get().fresh_gpu();
  static const std::string small =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\"><path d=\"M0 0L8 0L7 7Z\"/></svg>";
  (void)project_to_png(gpu, small, 8, 8);
  return gpu;
}

Stages project_to_png(florn::renderer::Gpu& gpu, const std::string& text, std::uint32_t width,
                      std::uint32_t height) {
  namespace svg = florn::application::svg;
  using namespace florn;
  Stages stages;
  const double cpu_start = process_cpu_ms();
  const auto start = Clock::now();
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  auto imported = svg::import_svg(bytes);
  if (!imported) throw std::runtime_error(imported.error().message());
  const auto built = Clock::now();

  domain::Document document = domain::Document::untitled();
  const domain::SceneId scene = document.add_scene(
      domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  svg::SvgPlacement placement =
      imported->placement(scene, document.scene(scene)->root(), 0, corpus().name, 0.0F, 0.0F);
  if (auto applied = domain::command::Command::apply(std::move(placement.command), document); !applied) {
    throw std::runtime_error(applied.error().message());
  }
  const auto placed = Clock::now();

  auto pending = gpu.render_clean_export(
      document, renderer::CleanExportRequest{std::nullopt, width, height, {scene, placement.root}});
  if (!pending) throw std::runtime_error(pending.error().message());
  const auto rendered = Clock::now();
  auto finished = std::move(*pending).finish(std::chrono::seconds(60));
  if (!finished) throw std::runtime_error(finished.error().message());
  auto image = renderer::window::export_image(std::move(*finished));
  if (!image) throw std::runtime_error(image.error());
  const auto read_back = Clock::now();
  auto png = infrastructure::storage::encode_export_png(image->width(), image->height(), image->rgba());
  if (!png) throw std::runtime_error(png.error());
  const auto encoded = Clock::now();
  stages.png_bytes = png->size();
  benchmark::DoNotOptimize(png->data());

  stages.parse = ms_between(start, built);
  stages.place = ms_between(built, placed);
  stages.render = ms_between(placed, rendered);
  stages.readback = ms_between(rendered, read_back);
  stages.encode = ms_between(read_back, encoded);
  stages.wall = ms_between(start, encoded);
  stages.cpu = process_cpu_ms() - cpu_start;
  return stages;
}

cairo_status_t append_png(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<unsigned char>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

Stages librsvg_to_png(const std::string& text, std::uint32_t width, std::uint32_t height) {
  Stages stages;
  const double cpu_start = process_cpu_ms();
  const auto start = Clock::now();
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
  if (handle == nullptr) throw std::runtime_error(error != nullptr ? error->message : "librsvg refused the file");
  const auto parsed = Clock::now();
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
  cairo_t* cairo = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  if (!rsvg_handle_render_document(handle, cairo, &viewport, &error)) {
    throw std::runtime_error(error != nullptr ? error->message : "librsvg could not render the file");
  }
  cairo_destroy(cairo);
  const auto rendered = Clock::now();
  std::vector<unsigned char> png;
  cairo_surface_write_to_png_stream(surface, append_png, &png);
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  const auto encoded = Clock::now();
  stages.png_bytes = png.size();
  benchmark::DoNotOptimize(png.data());
  stages.parse = ms_between(start, parsed);
  stages.render = ms_between(parsed, rendered);
  stages.encode = ms_between(rendered, encoded);
  stages.wall = ms_between(start, encoded);
  stages.cpu = process_cpu_ms() - cpu_start;
  return stages;
}

void report(benchmark::State& state, const Stages& sum, const char* prefix) {
  const auto rounds = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  const std::string p(prefix);
  state.counters[p + "wall_ms"] = sum.wall / rounds;
  state.counters[p + "cpu_ms"] = sum.cpu / rounds;
  state.counters[p + "parse_ms"] = sum.parse / rounds;
  if (sum.place != 0) state.counters[p + "place_ms"] = sum.place / rounds;
  state.counters[p + "render_ms"] = sum.render / rounds;
  if (sum.readback != 0) state.counters[p + "readback_ms"] = sum.readback / rounds;
  state.counters[p + "png_ms"] = sum.encode / rounds;
}

void add(Stages& sum, const Stages& one) {
  sum.parse += one.parse;
  sum.place += one.place;
  sum.render += one.render;
  sum.readback += one.readback;
  sum.encode += one.encode;
  sum.wall += one.wall;
  sum.cpu += one.cpu;
  sum.png_bytes = one.png_bytes;
}

void BM_SvgToPngProject(benchmark::State& state) {
  const Corpus& input = corpus();
  const auto [width, height] = pixel_size(input.bytes);
  Stages sum;
  for (auto _ : state) {
    florn::renderer::Gpu gpu = warmed_gpu();
    add(sum, project_to_png(gpu, input.bytes, width, height));
  }
  report(state, sum, "");
  state.SetLabel(fmt::format("{} {}x{}", input.name, width, height));
}
BENCHMARK(BM_SvgToPngProject)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_SvgToPngLibrsvg(benchmark::State& state) {
  const Corpus& input = corpus();
  const auto [width, height] = pixel_size(input.bytes);
  Stages sum;
  for (auto _ : state) add(sum, librsvg_to_png(input.bytes, width, height));
  report(state, sum, "");
  state.SetLabel(fmt::format("{} {}x{}", input.name, width, height));
}
BENCHMARK(BM_SvgToPngLibrsvg)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// Both roads in alternating order, round after round, so that the machine's
// load falls on both alike; the ratios are project / librsvg.
void BM_SvgToPngAgainstLibrsvg(benchmark::State& state) {
  const Corpus& input = corpus();
  const auto [width, height] = pixel_size(input.bytes);
  (void)librsvg_to_png(input.bytes, width, height);
  Stages ours;
  Stages theirs;
  bool ours_first = true;
  for (auto _ : state) {
    florn::renderer::Gpu gpu = warmed_gpu();
    if (ours_first) {
      add(ours, project_to_png(gpu, input.bytes, width, height));
      add(theirs, librsvg_to_png(input.bytes, width, height));
    } else {
      add(theirs, librsvg_to_png(input.bytes, width, height));
      add(ours, project_to_png(gpu, input.bytes, width, height));
    }
    ours_first = !ours_first;
  }
  report(state, ours, "florn_");
  report(state, theirs, "rsvg_");
  state.counters["wall_ratio"] = theirs.wall > 0 ? ours.wall / theirs.wall : 0;
  state.counters["cpu_ratio"] = theirs.cpu > 0 ? ours.cpu / theirs.cpu : 0;
  state.counters["florn_png_bytes"] = static_cast<double>(ours.png_bytes);
  state.counters["rsvg_png_bytes"] = static_cast<double>(theirs.png_bytes);
  state.SetLabel(fmt::format("{} {}x{}", input.name, width, height));
}
BENCHMARK(BM_SvgToPngAgainstLibrsvg)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(florn::bench::iterations(20));

}  // namespace

BENCHMARK_MAIN();
