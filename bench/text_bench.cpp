// Shaping: 1 000 distinct Latin sentences (20 to 80 characters) in Inter 14
// wrapped at 240 through `Shaper::shape` on a miss, beside a plain loop
// shaping the same strings with HarfBuzz alone (same face and size); then a
// run-cache hit and `measure::measured_within` on a warm cache.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <hb.h>

#include "renderer/passes/text/measure.hpp"
#include "renderer/passes/text/shaper.hpp"
#include "text/fonts/embedded_fonts.hpp"

namespace {

using florn::renderer::text::Shaper;
using florn::renderer::text::ShapeRequest;

// Shapes one fixed set of sentences through the project's shaper and through HarfBuzz alone. The
// generator starts from a constant seed, so each benchmark gets the same strings and their times
// compare. A cold run is forced by changing a field of the request that leaves the shaping alike,
// and a warm one by an untimed pass over the same inputs before the loop.
std::vector<std::string> sentences() {
  static const char* words[] = {"the",    "quick", "brown",  "fox",    "jumps", "over",  "lazy",    "dog",
                                "canvas", "frame", "vector", "design", "layer", "paint", "stroke",  "shadow",
                                "text",   "node",  "scene",  "export", "glyph", "atlas", "measure", "editor"};
  std::vector<std::string> out;
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525U + 1013904223U;
    // Drops the low bits, which repeat with short periods in a generator that wraps at 2^32.
    return seed >> 8;
  };
  while (out.size() < 1000) {
    const std::size_t length = 20 + next() % 61;
    std::string s;
    while (s.size() < length) {
      if (!s.empty()) s += ' ';
      s += words[next() % std::size(words)];
    }
    // The loop above stops at or past the length, so this only cuts, often inside a word, and
    // never pads. The words hold no digits, so the number added next keeps any two strings apart:
    // the final size is 21 to 83 characters.
    s.resize(length);
    s += std::to_string(out.size());  // distinct
    out.push_back(std::move(s));
  }
  return out;
}

ShapeRequest request_for(const std::string& text, float spacing = 0.0F) {
  ShapeRequest request = ShapeRequest::plain(text, "Inter", 14.0F);
  request.max_width = 240.0F;
  request.paragraph_spacing = spacing;  // a new cache key, the same shaping
  return request;
}

void BM_ShaperMiss(benchmark::State& state) {
  const auto texts = sentences();
  Shaper shaper;
  float round = 0.0F;
  for (auto _ : state) {
    // One shaper lives through the whole run, so each pass needs a spacing not used before: 1, 2,
    // 3 and so on. A repeated value could be answered from the cache.
    round += 1.0F;
    for (const auto& text : texts) benchmark::DoNotOptimize(shaper.shape(request_for(text, round)).height);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_ShaperMiss)->Unit(benchmark::kMillisecond);

void BM_HarfBuzzAlone(benchmark::State& state) {
  const auto texts = sentences();
  const auto& inter = florn::text::embedded_inter()[0];
  // Read-only mode without a destroy callback borrows the font bytes instead of copying them, so
  // they must outlive the blob.
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(inter.bytes.data()),
                                   static_cast<unsigned>(inter.bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  // Positions come out in 1/64 units: 14 * 64 = 896 to the em.
  hb_font_set_scale(font, 14 * 64, 14 * 64);
  hb_buffer_t* buffer = hb_buffer_create();
  for (auto _ : state) {
    for (const auto& text : texts) {
      // Reset also clears the direction, script and language, so they are guessed again after each
      // text is added; hb_shape needs them set.
      hb_buffer_reset(buffer);
      hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, -1);
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(font, buffer, nullptr, 0);
      benchmark::DoNotOptimize(hb_buffer_get_length(buffer));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
}
BENCHMARK(BM_HarfBuzzAlone)->Unit(benchmark::kMillisecond);

void BM_RunCacheHit(benchmark::State& state) {
  const auto texts = sentences();
  Shaper shaper;
  std::vector<ShapeRequest> requests;
  for (const auto& text : texts) requests.push_back(request_for(text));
  // Untimed pass that fills the cache. The loop then measures hits as long as the shaper keeps all
  // the thousand results at once.
  for (const auto& r : requests) benchmark::DoNotOptimize(shaper.shape(r).height);
  for (auto _ : state) {
    for (const auto& r : requests) benchmark::DoNotOptimize(shaper.shape(r).height);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_RunCacheHit)->Unit(benchmark::kMillisecond);

void BM_MeasuredWithinWarm(benchmark::State& state) {
  const auto texts = sentences();
  std::vector<florn::domain::Text> nodes;
  for (const auto& text : texts) {
    florn::domain::TextSpan span;
    span.text = text;
    span.style.family = "Inter";
    span.style.size = 14.0F;
    nodes.push_back(florn::domain::Text::styled(span));
  }
  namespace measure = florn::renderer::text::measure;
  // Warms the measurement at the same width as the loop. No shaper is passed in, so the cache sits
  // behind the function.
  for (const auto& n : nodes) benchmark::DoNotOptimize(measure::measured_within(n, 240.0F));
  for (auto _ : state) {
    for (const auto& n : nodes) benchmark::DoNotOptimize(measure::measured_within(n, 240.0F));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_MeasuredWithinWarm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
