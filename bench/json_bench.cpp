// The JSON framework against the packaged libraries on the same bytes: a
// generated ~50 MB document-shaped text (scenes of nested groups whose nodes
// carry transforms, paints, paths and many floats). Parsing into a tree and
// pretty-writing that tree, side by side with nlohmann::json; simdjson's DOM
// parse is the ceiling. Run: build/release/bench/json_bench

#include <random>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "base/json/decode.hpp"
#include "base/json/record.hpp"
#include "base/json/tagged_union.hpp"
#include "base/json/text_reader.hpp"
#include "base/json/value_names.hpp"
#include "base/json/writer.hpp"
#include "base/uuid/uuid.hpp"

namespace {

using florn::json::Value;

class DocumentMaker {
 public:
  explicit DocumentMaker(std::uint32_t seed) : engine_(seed) {}

  Value document(std::size_t target_bytes) {
    Value::Array scenes;
    std::size_t made = 0;
    int scene = 0;
    while (made < target_bytes) {
      Value node = group(7, made);
      scenes.push_back(Value::object({{"id", id()}, {"name", Value::string("Scene " + std::to_string(scene++))},
                                      {"kind", Value::string("twoD")}, {"root", std::move(node)}}));
    }
    return Value::object({{"schemaVersion", Value::unsigned_integer(8)}, {"name", Value::string("Bench")},
                          {"pixelGrid", Value::boolean(true)}, {"scenes", Value::array(std::move(scenes))}});
  }

 private:
  float number() { return std::uniform_real_distribution<float>(-2000.0f, 2000.0f)(engine_); }

  Value floats(int count) {
    Value::Array out;
    for (int i = 0; i < count; ++i) out.push_back(Value::from_f32(number()));
    return Value::array(std::move(out));
  }

  Value id() {
    static const char kHex[] = "0123456789abcdef";
    std::string text(36, '-');
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (i != 8 && i != 13 && i != 18 && i != 23) text[i] = kHex[engine_() % 16];
    }
    return Value::string(std::move(text));
  }

  Value leaf(std::size_t& made) {
    Value::Array segments;
    for (int i = 0; i < 6; ++i) {
      segments.push_back(Value::object({{"type", Value::string("cubic")},
                                        {"control1", floats(2)},
                                        {"control2", floats(2)},
                                        {"to", floats(2)}}));
    }
    Value paint = Value::object({{"type", Value::string("solid")},
                                 {"enabled", Value::boolean(true)},
                                 {"color", Value::object({{"r", Value::from_f32(number())},
                                                          {"g", Value::from_f32(number())},
                                                          {"b", Value::from_f32(number())},
                                                          {"a", Value::from_f32(1.0f)}})}});
    made += 900;
    return Value::object({{"id", id()},
                          {"name", Value::string("Path \"with\" escapes\n")},
                          {"transform", Value::object({{"translation", floats(3)}, {"rotation", floats(4)},
                                                       {"scale", floats(3)}})},
                          {"visible", Value::boolean(true)},
                          {"opacity", Value::from_f32(0.75f)},
                          {"fills", Value::array({std::move(paint)})},
                          {"data", Value::object({{"type", Value::string("path")},
                                                  {"subpaths", Value::array({Value::object({
                                                                   {"start", floats(2)},
                                                                   {"closed", Value::boolean(false)},
                                                                   {"segments", Value::array(std::move(segments))}})})}})}});
  }

  Value group(int depth, std::size_t& made) {
    Value::Array children;
    const int count = depth > 0 ? 3 : 4;
    for (int i = 0; i < count; ++i) children.push_back(depth > 0 ? group(depth - 1, made) : leaf(made));
    made += 200;
    return Value::object({{"id", id()},
                          {"name", Value::string("Group")},
                          {"transform", Value::object({{"translation", floats(3)}, {"rotation", floats(4)},
                                                       {"scale", floats(3)}})},
                          {"visible", Value::boolean(true)},
                          {"children", Value::array(std::move(children))},
                          {"data", Value::object({{"type", Value::string("group")}})}});
  }

  std::mt19937 engine_;
};

const std::string& document_text() {
  static const std::string text = [] {
    DocumentMaker maker(7);
    return florn::json::to_text(maker.document(26u << 20), {.layout = florn::json::Layout::Compact});
  }();
  return text;
}

void ParseFlorn(benchmark::State& state) {
  const std::string& text = document_text();
  for (auto _ : state) {
    auto value = florn::json::parse(text);
    if (!value) state.SkipWithError(value.error().message().c_str());
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseFlorn)->Unit(benchmark::kMillisecond);

// --- typed reading of the same document through declared records

namespace typed {

namespace json = florn::json;
using Point = std::array<float, 2>;

struct Transform {
  std::array<float, 3> translation{};
  std::array<float, 4> rotation{};
  std::array<float, 3> scale{};
};
struct Cubic {
  Point control1{};
  Point control2{};
  Point to{};
};
struct Subpath {
  Point start{};
  bool closed = false;
  std::vector<Cubic> segments;
};
struct PathData {
  std::vector<Subpath> subpaths;
};
struct GroupData {};
using NodeData = std::variant<GroupData, PathData>;
struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};
struct Solid {
  bool enabled = true;
  Rgba color;
};
struct Node {
  florn::base::Uuid id;
  std::string name;
  Transform transform;
  bool visible = true;
  float opacity = 1.0f;
  std::vector<Solid> fills;
  std::vector<Node> children;
  NodeData data;
};
enum class SceneKind { TwoD, ThreeD };
struct Scene {
  florn::base::Uuid id;
  std::string name;
  SceneKind kind = SceneKind::TwoD;
  Node root;
};
struct Document {
  std::uint32_t schema_version = 0;
  std::string name;
  bool pixel_grid = false;
  std::vector<Scene> scenes;
};

const json::Record<Node>& node_reader() {
  static const json::Record<Transform> transform{"Transform3",
                                                 {json::required("translation", &Transform::translation),
                                                  json::required("rotation", &Transform::rotation),
                                                  json::required("scale", &Transform::scale)}};
  static const json::Record<Rgba> rgba{"Rgba", {json::required("r", &Rgba::r), json::required("g", &Rgba::g),
                                                json::required("b", &Rgba::b), json::defaulted("a", &Rgba::a)}};
  static const json::Union<Solid> paint{
      "Paint",
      {json::variant<Solid>("solid", json::Record<Solid>{"Paint::Solid",
                                                         {json::defaulted("enabled", &Solid::enabled),
                                                          json::required("color", &Solid::color, rgba)},
                                                         {.variant = true}})}};
  static const json::Union<Cubic> segment{
      "Segment",
      {json::variant<Cubic>("cubic", json::Record<Cubic>{"Segment::Cubic",
                                                         {json::required("control1", &Cubic::control1),
                                                          json::required("control2", &Cubic::control2),
                                                          json::required("to", &Cubic::to)},
                                                         {.variant = true}})}};
  static const json::Record<Subpath> subpath{"Subpath",
                                             {json::required("start", &Subpath::start),
                                              json::defaulted("closed", &Subpath::closed),
                                              json::required("segments", &Subpath::segments, json::list(segment))}};
  static const json::Union<NodeData> data{
      "KnownNodeData",
      {json::unit_variant<NodeData>("group", NodeData(GroupData{})),
       json::variant<NodeData>("path", json::Record<PathData>{"KnownNodeData::Path",
                                                              {json::required("subpaths", &PathData::subpaths,
                                                                              json::list(subpath))},
                                                              {.variant = true}})}};
  static const json::Record<Node> node{
      "Node",
      {json::required("id", &Node::id), json::required("name", &Node::name),
       json::required("transform", &Node::transform, transform), json::required("visible", &Node::visible),
       json::defaulted("opacity", &Node::opacity), json::defaulted("fills", &Node::fills, json::list(paint)),
       json::defaulted("children", &Node::children,
                       json::list([](json::Source& in) { return node_reader()(in); })),
       json::required("data", &Node::data, data)}};
  return node;
}

const json::Record<Document>& document_reader() {
  static const json::Names<SceneKind> kinds{{"twoD", SceneKind::TwoD}, {"threeD", SceneKind::ThreeD}};
  static const json::Record<Scene> scene{"Scene",
                                         {json::required("id", &Scene::id), json::required("name", &Scene::name),
                                          json::required("kind", &Scene::kind, kinds),
                                          json::required("root", &Scene::root, node_reader())}};
  static const json::Record<Document> document{
      "Document",
      {json::required("schemaVersion", &Document::schema_version), json::required("name", &Document::name),
       json::defaulted("pixelGrid", &Document::pixel_grid),
       json::required("scenes", &Document::scenes, json::list(scene))}};
  return document;
}

}  // namespace typed

// Parsing into a value tree, then reading the records from the tree (the
// document path).
void ParseAndDecodeFlorn(benchmark::State& state) {
  const std::string& text = document_text();
  for (auto _ : state) {
    auto value = florn::json::parse(text);
    if (!value) state.SkipWithError(value.error().message().c_str());
    auto document = florn::json::decode(*value, typed::document_reader());
    if (!document) state.SkipWithError(document.error().message().c_str());
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseAndDecodeFlorn)->Unit(benchmark::kMillisecond);

// Reading the records straight from the text.
void DecodeTextFlorn(benchmark::State& state) {
  const std::string& text = document_text();
  for (auto _ : state) {
    auto document = florn::json::decode_text(text, typed::document_reader());
    if (!document) state.SkipWithError(document.error().message().c_str());
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(DecodeTextFlorn)->Unit(benchmark::kMillisecond);

void ParseNlohmann(benchmark::State& state) {
  const std::string& text = document_text();
  for (auto _ : state) {
    auto value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseNlohmann)->Unit(benchmark::kMillisecond);

void ParseSimdjsonDom(benchmark::State& state) {
  const std::string& text = document_text();
  simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  for (auto _ : state) {
    auto element = parser.parse(padded);
    if (element.error()) state.SkipWithError("simdjson refused the text");
    benchmark::DoNotOptimize(element);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseSimdjsonDom)->Unit(benchmark::kMillisecond);

void WritePrettyFlorn(benchmark::State& state) {
  const Value value = *florn::json::parse(document_text());
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = florn::json::to_text(value, {.layout = florn::json::Layout::Pretty});
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(WritePrettyFlorn)->Unit(benchmark::kMillisecond);

void WritePrettyNlohmann(benchmark::State& state) {
  const nlohmann::json value = nlohmann::json::parse(document_text());
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = value.dump(2);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(WritePrettyNlohmann)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
