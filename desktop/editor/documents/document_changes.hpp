#pragma once
// `DocumentChanges`: the document's road over the session: one command
// applied with the hint of the nodes it names, the gesture family and
// document replacement, the one fan-out of a change to everything that
// derives from the document, dirty marking and the recovery journal (one
// write per burst of changes). The other areas are handed it as their
// `DocumentRoad`.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "application/documents/document_store.hpp"
#include "application/recovery/recovery_store.hpp"
#include "domain/geometry/transform.hpp"
#include "domain/scene/ids.hpp"
#include "editor/documents/document_road.hpp"
#include "editor/editor_context.hpp"
#include "editor/workers/recovery_job.hpp"

namespace florn::renderer::window {

class PickerSync;
class AgentDesk;
class AgentPump;
class CanvasFrame;
class CanvasTools;
class ControlRoad;
class FrameWaits;
class GizmoDrag;
class HistorySteps;
class LayerRows;
struct Playback;
class SceneNavigation;
class TextEntryDesk;
class WorkHub;
struct NodeHandle;

// A client's drag recorded so that it can be rewound when the client
// leaves: the transforms it replaced, or a drag that ran as a gesture.
struct ControllerDrag {
  domain::SceneId scene;
  std::vector<std::pair<domain::NodeId, domain::Transform3>> transforms;
  bool gesture = false;
};

// What only the window can do when the document or its open scene changes.
class DocumentHost {
 public:
  virtual void set_asset_source(std::shared_ptr<const application::assets::AssetSource> source) = 0;

 protected:
  ~DocumentHost() = default;
};

// The areas the fan-out reaches, and the window's state it reads and resets.
struct DocumentChangeParts {
  WorkHub& work;
  const Playback& playback;
  HistorySteps& history;
  CanvasTools& tools;
  LayerRows& layer_rows;
  AgentDesk& agent_desk;
  AgentPump& agent_pump;
  CanvasFrame& canvas_frame;
  ControlRoad& control_road;
  SceneNavigation& scene_navigation;
  TextEntryDesk& text_entry;
  FrameWaits& frame_waits;
  // The open scene's orbit camera and the models its 3D draw list reads.
  GizmoDrag& gizmo;
  // A picker or context menu whose selection context moved on is closed.
  PickerSync& pickers;
  std::optional<NodeHandle>& hover;
  const bool& gizmo_drag;
  std::optional<Instant>& caret_blink_epoch;
  const std::shared_ptr<const application::documents::DocumentStore>& document_store;
  const std::shared_ptr<const application::recovery::RecoveryStore>& recovery_store;
  const std::shared_ptr<const application::assets::AssetSource>& asset_source;
};

class DocumentChanges final : public DocumentRoad {
 public:
  DocumentChanges(EditorContext& context, DocumentChangeParts parts, DocumentHost& host)
      : context_(context), parts_(parts), host_(host) {}
  DocumentChanges(const DocumentChanges&) = delete;
  DocumentChanges& operator=(const DocumentChanges&) = delete;

  [[nodiscard]] std::expected<void, MutationError> apply_command(domain::command::Command command) override;
  [[nodiscard]] SessionLocks session_locks() const override;
  [[nodiscard]] std::expected<void, MutationError> begin_gesture() override;
  [[nodiscard]] std::expected<void, MutationError> commit_gesture() override;
  [[nodiscard]] std::expected<void, MutationError> abort_gesture() override;
  void abandon_gesture() override;
  [[nodiscard]] std::expected<void, MutationError> restart_gesture_previews() override;
  // The one fan-out of a session's change, in this order: the journal of a
  // dirtied document, the per-scene view reset and "scene", the step's
  // canvas hint, the selection's refreshers, then (the document moved) the
  // comment mirror, path edit session, selection, and (no gesture open)
  // picker, "layers", "scenes", agent threads and the redraw; last the
  // journal of a closed gesture. An empty change does nothing.
  void document_changed(const DocumentChange& change, std::optional<StepHint> hint = std::nullopt) override;
  void document_changed() override;
  void reset_interaction_state() override;
  [[nodiscard]] std::expected<void, MutationError> replace_document(
      domain::Document document, std::optional<application::documents::PackageLocator> package,
      std::shared_ptr<const application::assets::AssetSource> assets) override;
  [[nodiscard]] protocol::Reply new_document(bool discard, const std::string& name) override;
  void mark_dirty() override;
  void journal_document() override;
  // The journal's step at `now` (the idle pass's clock).
  void journal_document_at(Instant now);
  [[nodiscard]] protocol::Reply project_context() const override;
  [[nodiscard]] protocol::Event::ProjectIdentity project_identity() const override;
  [[nodiscard]] std::expected<std::uint64_t, std::string> submit_recovery_job(RecoveryJob::Kind job);

 private:
  // Interaction state, orbit camera and 3D draw list of a newly open scene.
  void reset_scene_view();
  [[nodiscard]] protocol::Event::Scenes scenes_event() const;

  EditorContext& context_;
  DocumentChangeParts parts_;
  DocumentHost& host_;
};

}  // namespace florn::renderer::window
