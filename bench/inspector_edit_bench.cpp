// An inspector edit over a large selection: "opacity" on the selected
// frames of a 10 000-node scene through `apply_inspector_edit` (the checks,
// the translation into edits, the batch and the refresh after it) beside
// the same `SetOpacity` commands as one batch through `History::apply`
// (target: at most 2x), for 1 000 selected frames and for 256, the most one
// edit batch carries. Both alternate between two values, so every step
// changes every node; both histories keep 200 steps. The inspector's edits
// stand on the editor's parts without a window.

#include <benchmark/benchmark.h>

#include <expected>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/command/history.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/edits/inspector_edits.hpp"
#include "editor/exports/exports.hpp"
#include "editor/images/image_store.hpp"
#include "editor/present/present_window.hpp"
#include "editor/workers/background_work.hpp"
#include "editor_parts.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "sibling_frames.hpp"

namespace {

using namespace florn;
namespace cmd = domain::command;

constexpr std::uint64_t kHistoryLimit = 200;

namespace window = renderer::window;

float opacity_for(std::size_t step) { return step % 2 == 0 ? 0.5F : 0.75F; }

// The inspector's edits on the editor's parts, with `Exports` and the
// images they are handed (no GPU).
struct Inspecting final : window::ControlRequests, window::FrameCapture {
  explicit Inspecting(const domain::Document& document) : editor(document) {}

  // The inspector's host.
  [[nodiscard]] protocol::Reply control(const protocol::Request&) override {
    return protocol::Reply::refused("no control road here");
  }

  // No frame is drawn here.
  void render_timed(FrameResult&, const std::optional<florn::gpu::Texture>&) override {}
  void queue_target_highlight(window::FlashTarget) override {}

  bench::EditorParts editor;
  std::unique_ptr<renderer::Gpu> gpu;
  renderer::canvas_chrome::Toast toast;
  std::shared_ptr<const application::assets::AssetSource> assets;
  // The image loads and the export's pending work.
  window::BackgroundWork work;
  window::PresentWindowPtr present;
  window::PresentWindowDevice present_device{present};
  window::ImageStore images{editor.editor.session, editor.editor.camera, work, editor.playback, present_device, gpu};
  window::Exports exports{editor.editor.context, work, editor.control_connection, editor.reads, images,
                             editor.edits, window::ExportWindowParts{gpu, *this, toast, editor, editor.gizmo_drag},
                             editor.document_store, assets};
  window::Bands bands;
  shell::PhysicalSize window_size{1440, 900};
  window::InspectorEdits inspector{editor.editor.context, exports, bands, editor, editor.selection_changes, editor.verbs,
                                   *this, editor, window_size};
};

void BM_InspectorOpacityEdit(benchmark::State& state) {
  const bench::SiblingFrames scene;
  Inspecting editing(scene.document);
  const std::vector<domain::NodeId> selected(scene.siblings.begin(), scene.siblings.begin() + state.range(0));
  editing.editor.selection_changes.set_selection(selected);
  std::size_t step = 0;
  for (auto _ : state) {
    protocol::Reply reply =
        editing.inspector.apply_inspector_edit(protocol::Property{protocol::Property::Opacity{opacity_for(step++)}});
    if (std::holds_alternative<protocol::Reply::Refused>(reply.value)) {
      state.SkipWithError(std::get<protocol::Reply::Refused>(reply.value).message.c_str());
      return;
    }
    benchmark::DoNotOptimize(reply);
  }
  const domain::Node& last = *editing.editor.document().scene(scene.page)->node(selected.back());
  if (last.opacity != opacity_for(step - 1)) state.SkipWithError("the edit did not reach the last node");
}
BENCHMARK(BM_InspectorOpacityEdit)->Arg(1000)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_HistoryOpacityBatch(benchmark::State& state) {
  const bench::SiblingFrames scene;
  domain::Document document = scene.document;
  cmd::History history(kHistoryLimit);
  std::size_t step = 0;
  for (auto _ : state) {
    const float opacity = opacity_for(step++);
    std::vector<cmd::Command> commands;
    commands.reserve(static_cast<std::size_t>(state.range(0)));
    for (std::int64_t i = 0; i < state.range(0); ++i) {
      commands.emplace_back(cmd::SetOpacity{scene.page, scene.siblings[static_cast<std::size_t>(i)], opacity});
    }
    auto applied = history.apply(document, cmd::Batch(std::move(commands)));
    if (!applied) throw std::runtime_error("the batch was refused");
    benchmark::DoNotOptimize(applied);
  }
}
BENCHMARK(BM_HistoryOpacityBatch)->Arg(1000)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
