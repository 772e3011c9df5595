// Tovrek import of generated documents of 5 000 and 50 000 objects, beside
// parsing the same text into a JSON tree alone. The documents hold frames
// with auto layout, texts, rectangles and paths with geometry, 50
// components used by instances with root and descendant overrides (10 to
// 100 a component at 50 000 objects, a tenth of that at 5 000), colour and
// number variables and two themes. The import should grow linearly: the
// time at 50 000 objects is at most 11 times the time at 5 000.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>

#include "base/json/text_reader.hpp"
#include "base/text/format.hpp"
#include "infrastructure/zqv/import_zqv.hpp"
#include "infrastructure/zqv/testing/test_assets.hpp"

namespace {

constexpr int component_count = 50;

struct Generator {
  std::string text;
  int objects = 0;
  int next_id = 0;

  std::string id() { return fmt::format("o{}", next_id++); }

  // One leaf: a text, a rectangle or a path, cycling.
  void leaf(int index) {
    ++objects;
    switch (index % 3) {
      case 0:
        text += fmt::format(R"({{"id": "{}", "type": "text", "content": "Label {}", "fontFamily": "Inter",)"
                            R"( "fontSize": 14, "fontWeight": "600", "fill": "$fg"}})",
                            id(), index);
        break;
      case 1:
        text += fmt::format(R"({{"id": "{}", "type": "rectangle", "width": {}, "height": 24, "fill": "$bg",)"
                            R"( "cornerRadius": 4, "stroke": "#202020", "strokeWidth": 1}})",
                            id(), 20 + index % 50);
        break;
      default:
        text += fmt::format(R"({{"id": "{}", "type": "path", "width": 24, "height": 24, "fill": "#3366cc",)"
                            R"( "geometry": "M0 0 L{} 0 C12 4 16 8 10 {} L0 10 Z"}})",
                            id(), 10 + index % 7, 10 + index % 5);
        break;
    }
  }

  // An instance of component `component` with a root and a descendant
  // override.
  void instance(int component, int index) {
    ++objects;
    text += fmt::format(R"({{"id": "{}", "type": "ref", "ref": "c{}", "opacity": 0.{}, "descendants":)"
                        R"( {{"c{}-label": {{"content": "Item {}"}}}}}})",
                        id(), component, 5 + index % 5, component, index);
  }

  void component(int c) {
    objects += 4;
    text += fmt::format(
        R"({{"id": "c{0}", "type": "frame", "reusable": true, "name": "Component {0}", "layout": "horizontal",)"
        R"( "gap": 8, "padding": [4, 8], "alignItems": "center", "fill": "$bg", "children": [)"
        R"({{"id": "c{0}-label", "type": "text", "content": "Component {0}", "fill": "$fg"}},)"
        R"( {{"id": "c{0}-box", "type": "rectangle", "width": 16, "height": 16, "fill": "#ff8800"}},)"
        R"( {{"id": "c{0}-mark", "type": "path", "width": 12, "height": 12, "geometry": "M0 0 L10 0 L5 10 Z",)"
        R"( "fill": "$fg"}}]}})",
        c);
  }
};

// A document of about `total` objects.
std::string generated_document(int total) {
  Generator out;
  out.text.reserve(static_cast<std::size_t>(total) * 180);
  out.text += R"({"version": "2.21", "themes": {"mode": ["light", "dark"]}, "variables": {)";
  out.text += R"("bg": {"type": "color", "value": [{"value": "#ffffff", "theme": {"mode": "light"}},)"
              R"( {"value": "#101010", "theme": {"mode": "dark"}}]},)";
  out.text += R"( "fg": {"type": "color", "value": [{"value": "#101010", "theme": {"mode": "light"}},)"
              R"( {"value": "#f0f0f0", "theme": {"mode": "dark"}}]},)";
  out.text += R"( "accent": {"type": "color", "value": "$fg"}, "gap": {"type": "number", "value": 8}},)";
  out.text += R"( "children": [)";
  for (int c = 0; c < component_count; ++c) {
    if (c > 0) out.text += ", ";
    out.component(c);
  }
  // Instances: component c is used by (10 + 90 c / 49) instances at 50 000
  // objects, scaled with the document's size.
  std::map<int, int> uses;
  for (int c = 0; c < component_count; ++c) uses[c] = std::max(1, (10 + 90 * c / 49) * total / 50000);
  int instance_index = 0;
  // Sections: a vertical frame of rows; each row a horizontal frame of
  // leaves and, while any remain, instances.
  int section = 0;
  while (out.objects < total) {
    out.text += fmt::format(R"(, {{"id": "s{}", "type": "frame", "name": "Section {}", "x": {}, "y": 0,)"
                            R"( "layout": "vertical", "gap": 12, "padding": 16, "width": 800, "children": [)",
                            section, section, section * 900);
    ++out.objects;
    for (int row = 0; row < 10 && out.objects < total; ++row) {
      if (row > 0) out.text += ", ";
      out.text += fmt::format(R"({{"id": "{}", "type": "frame", "layout": "horizontal", "gap": "$gap",)"
                              R"( "padding": [4, 8, 4, 8], "width": "fill_container", "children": [)",
                              out.id());
      ++out.objects;
      for (int item = 0; item < 9 && out.objects < total; ++item) {
        if (item > 0) out.text += ", ";
        auto next = uses.begin();
        if (item % 3 == 2 && next != uses.end()) {
          out.instance(next->first, instance_index++);
          if (--next->second == 0) uses.erase(next);
        } else {
          out.leaf(out.objects);
        }
      }
      out.text += "]}";
    }
    out.text += "]}";
    ++section;
  }
  // Any instances left go at the top level.
  for (auto& [component, count] : uses) {
    for (; count > 0; --count) {
      out.text += ", ";
      out.instance(component, instance_index++);
    }
  }
  out.text += "]}\n";
  return out.text;
}

const std::string& document(int total) {
  static std::map<int, std::string> documents;
  auto found = documents.find(total);
  if (found == documents.end()) found = documents.emplace(total, generated_document(total)).first;
  return found->second;
}

void BM_ImportZqv(benchmark::State& state) {
  const std::string& text = document(static_cast<int>(state.range(0)));
  florn::infrastructure::zqv::testing::TestAssets assets;
  std::size_t nodes = 0;
  std::size_t warnings = 0;
  for (auto _ : state) {
    auto imported = florn::infrastructure::zqv::import_zqv(text, assets);
    if (!imported) {
      state.SkipWithError(imported.error().message().c_str());
      break;
    }
    nodes = 0;
    for (const auto& scene : imported->document.scenes()) nodes += scene.subtree(scene.root()).size();
    warnings = imported->warnings.size();
    benchmark::DoNotOptimize(imported);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["warnings"] = static_cast<double>(warnings);
}
BENCHMARK(BM_ImportZqv)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_JsonParse(benchmark::State& state) {
  const std::string& text = document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto value = florn::json::parse(text);
    if (!value) {
      state.SkipWithError("the generated document does not parse");
      break;
    }
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonParse)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
