#pragma once
// `DocumentChanges` without a window: a real document session over the
// test's document (context_fixture.hpp), the real work hub, playback and
// history steps, no stores, and recording stubs of what the road fans a
// change out to (`ChangeFollowers`) and of its host. A test drives the road
// and reads the session, the outbox and the followers' record.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "application/documents/document_store.hpp"
#include "application/recovery/recovery_store.hpp"
#include "domain/document/document.hpp"
#include "editor/changes/document_changes.hpp"
#include "editor/documents/history_steps.hpp"
#include "editor/documents/testing/canvas_stubs.hpp"
#include "editor/screens/playback.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/workers/work_hub.hpp"

namespace florn::renderer::window {

// The areas a change is fanned out to, as the composition root answers
// them: each call recorded by name, in the order it came.
struct FollowerLog final : ChangeFollowers {
  std::vector<std::string> calls;

  [[nodiscard]] std::size_t count(std::string_view call) const {
    return static_cast<std::size_t>(std::ranges::count(calls, call));
  }

  void follow_step(StepHints& /*hints*/) override { calls.emplace_back("follow_step"); }
  void selection_changed() override { calls.emplace_back("selection_changed"); }
  void contents_changed() override { calls.emplace_back("contents_changed"); }
  void forget_gone_hover() override { calls.emplace_back("forget_gone_hover"); }
  void panels_follow_document() override { calls.emplace_back("panels_follow_document"); }
  void threads_follow_comments() override { calls.emplace_back("threads_follow_comments"); }
  void window_refreshed(std::uint64_t /*revision*/) override { calls.emplace_back("window_refreshed"); }
  void clear_activity() override { calls.emplace_back("clear_activity"); }
  void interaction_reset() override { calls.emplace_back("interaction_reset"); }
  void scene_view_reset() override { calls.emplace_back("scene_view_reset"); }
  void document_installed() override { calls.emplace_back("document_installed"); }
};

// The window's side of a replaced document: the asset sources it was handed.
struct AssetSourceLog final : DocumentHost {
  std::vector<std::shared_ptr<const application::assets::AssetSource>> sources;
  void set_asset_source(std::shared_ptr<const application::assets::AssetSource> source) override {
    sources.push_back(std::move(source));
  }
};

struct DocumentChangesRig {
  explicit DocumentChangesRig(domain::Document document = domain::Document::untitled()) : base(std::move(document)) {}
  DocumentChangesRig(const DocumentChangesRig&) = delete;
  DocumentChangesRig& operator=(const DocumentChangesRig&) = delete;

  DocumentSession& session() { return base.session; }
  [[nodiscard]] const DocumentSession& session() const { return base.session; }

  ContextFixture base;
  WorkHub work;
  Playback playback;
  NoCanvasDrags drags;
  HoverLog hover;
  bool gizmo_drag = false;
  // As the window wires them: the history is handed the road declared
  // after it.
  HistorySteps history{base.session, drags, hover, gizmo_drag, changes};
  FollowerLog followers;
  AssetSourceLog host;
  std::shared_ptr<const application::documents::DocumentStore> document_store;
  std::shared_ptr<const application::recovery::RecoveryStore> recovery_store;
  std::shared_ptr<const application::assets::AssetSource> asset_source;
  DocumentChanges changes{
      base.context,
      DocumentChangeParts{work, playback, history, gizmo_drag, followers, document_store, recovery_store, asset_source},
      host};
};

}  // namespace florn::renderer::window
