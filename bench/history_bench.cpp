// The undo history on large documents: the resident memory that 200 undo
// steps of single-node edits add to a 100 000-node document (beside the
// document's own), the time of undoing and redoing one step as the
// document grows, and of one more step on a full history as its limit
// grows.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/command/history.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/node_data.hpp"
#include "domain/scene/scene.hpp"
#include "smoke.hpp"

namespace {

using florn::domain::Document;
using florn::domain::Frame;
using florn::domain::Group;
using florn::domain::Node;
using florn::domain::NodeData;
using florn::domain::NodeId;
using florn::domain::Scene;
using florn::domain::SceneCamera;
using florn::domain::SceneId;
using florn::domain::command::History;
using florn::domain::command::SetOpacity;

constexpr std::uint64_t kEditorLimit = 200;
constexpr std::size_t kChildrenPerGroup = 1000;

// The process's resident set in bytes, from /proc/self/statm.
std::size_t resident_bytes() {
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  if (file == nullptr) return 0;
  unsigned long pages = 0;
  unsigned long resident = 0;
  const int read = std::fscanf(file, "%lu %lu", &pages, &resident);
  std::fclose(file);
  if (read != 2) return 0;
  return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

struct BigDocument {
  Document document = Document::untitled();
  SceneId scene;
  std::vector<NodeId> frames;  // shuffled
};

// One 2D scene of `count` nodes: groups of 1000 frames under the root.
BigDocument make_document(std::size_t count) {
  BigDocument made;
  Scene scene = Scene::new_with_root("Page", SceneCamera{SceneCamera::Orthographic{}});
  made.scene = scene.id();
  made.frames.reserve(count);
  NodeId group;
  for (std::size_t i = 0; i < count; ++i) {
    if (i % kChildrenPerGroup == 0) {
      Node holder;
      holder.id = NodeId::fresh();
      holder.name = "Group";
      holder.data = NodeData{Group{}};
      group = holder.id;
      if (!scene.push_root(std::move(holder))) std::abort();
    }
    Node frame;
    frame.id = NodeId::fresh();
    frame.name = "Rectangle " + std::to_string(i);
    frame.data = NodeData{Frame::with_size(100.0F, 40.0F)};
    made.frames.push_back(frame.id);
    if (!scene.insert(group, std::move(frame), UINT64_MAX)) std::abort();
  }
  made.document.add_scene(std::move(scene));
  std::mt19937_64 random(7);
  std::shuffle(made.frames.begin(), made.frames.end(), random);
  return made;
}

// Resident growth of the history's 200 steps, each an opacity change of a
// different node, against the document's own. A second figure keeps a copy
// of the document after every step besides, as the renderer and recovery
// journal hold them, to show what the shared node container spares.
void BM_HistoryMemory(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    const std::size_t start = resident_bytes();
    BigDocument big = make_document(count);
    const std::size_t built = resident_bytes();

    History history(kEditorLimit);
    for (std::uint64_t step = 0; step < kEditorLimit; ++step) {
      if (!history.apply(big.document, SetOpacity{big.scene, big.frames[step], 0.5F})) std::abort();
    }
    const std::size_t recorded = resident_bytes();

    std::vector<Document> copies;
    copies.reserve(kEditorLimit);
    History kept(kEditorLimit);
    for (std::uint64_t step = 0; step < kEditorLimit; ++step) {
      if (!kept.apply(big.document, SetOpacity{big.scene, big.frames[kEditorLimit + step], 0.25F})) std::abort();
      copies.push_back(big.document);
    }
    const std::size_t with_copies = resident_bytes();

    const double document = static_cast<double>(built - start);
    state.counters["document_MiB"] = document / (1024.0 * 1024.0);
    state.counters["history_MiB"] = static_cast<double>(recorded - built) / (1024.0 * 1024.0);
    state.counters["history_ratio"] = static_cast<double>(recorded - built) / document;
    state.counters["with_copies_MiB"] = static_cast<double>(with_copies - recorded) / (1024.0 * 1024.0);
    state.counters["with_copies_ratio"] = static_cast<double>(with_copies - recorded) / document;
    benchmark::DoNotOptimize(copies.data());
  }
}
BENCHMARK(BM_HistoryMemory)->Arg(100000)->Iterations(florn::bench::iterations(1))->Unit(benchmark::kMillisecond);

// Undoing and redoing one single-node step, as the document grows.
void BM_UndoRedoOneStep(benchmark::State& state) {
  BigDocument big = make_document(static_cast<std::size_t>(state.range(0)));
  History history(kEditorLimit);
  for (std::uint64_t step = 0; step < kEditorLimit; ++step) {
    if (!history.apply(big.document, SetOpacity{big.scene, big.frames[step], 0.5F})) std::abort();
  }
  for (auto _ : state) {
    if (!history.undo(big.document)) std::abort();
    if (!history.redo(big.document)) std::abort();
  }
}
BENCHMARK(BM_UndoRedoOneStep)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();

// One single-node step applied to a full history, whose oldest entry then
// drops out, with the editor's limit of 200 and with a limit of 20 000, on
// a 10 000-node document: µs per step of each and their ratio, which stays
// near 1 while dropping the oldest entry moves none of the others.
void BM_ApplyToAFullHistory(benchmark::State& state) {
  BigDocument big = make_document(10000);
  constexpr std::uint64_t kLongLimit = 20000;
  History editor(kEditorLimit);
  History long_history(kLongLimit);
  std::size_t next = 0;
  const auto step = [&](History& history) {
    const float opacity = 0.25F + 0.5F * static_cast<float>(next / big.frames.size() % 2);
    if (!history.apply(big.document, SetOpacity{big.scene, big.frames[next % big.frames.size()], opacity})) {
      std::abort();
    }
    ++next;
  };
  for (std::uint64_t k = 0; k < kEditorLimit; ++k) step(editor);
  for (std::uint64_t k = 0; k < kLongLimit; ++k) step(long_history);
  constexpr int kSteps = 200;
  double editor_us = 0;
  double long_us = 0;
  const auto timed = [&](History& history) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kSteps; ++k) step(history);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kSteps;
  };
  for (auto _ : state) {
    editor_us += timed(editor);
    long_us += timed(long_history);
  }
  const auto rounds = static_cast<double>(state.iterations());
  state.counters["limit_200_us"] = editor_us / rounds;
  state.counters["limit_20000_us"] = long_us / rounds;
  state.counters["ratio"] = long_us / editor_us;
}
BENCHMARK(BM_ApplyToAFullHistory)->Iterations(florn::bench::iterations(20))->Unit(benchmark::kMillisecond);
