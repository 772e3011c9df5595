// SVG import of a generated 3 MiB document (4 500 paths in 430 transformed
// groups, about 95 000 path items), beside the floor of the same work: the
// XML reader alone over the same bytes plus std::from_chars over every
// number of every path's data.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>

#include <pugixml.hpp>

#include "application/svg/import_svg.hpp"
#include "base/text/format.hpp"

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

}  // namespace

BENCHMARK_MAIN();
