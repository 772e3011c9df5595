#pragma once
// `DocumentChanges`: the document's road over the session: one command
// applied with the hint of the nodes it names, the gesture family and
// document replacement, the one fan-out of a change to everything that
// derives from the document, dirty marking and the recovery journal (one
// write per burst of changes). The other areas are handed it as their
// `DocumentEdits`.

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
#include "editor/documents/document_edits.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/events/recovery_job.hpp"

namespace florn::renderer::window {

class HistorySteps;
class StepHints;
struct Playback;
class BackgroundWork;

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

// What the other areas do as the road fans a change out, each at its place
// in the fan-out's order (`DocumentChanges::document_changed`); the
// editor's composition root carries each out over the areas it names.
class ChangeFollowers {
 public:
  // A step named nodes: a named client's pointer follows them.
  virtual void follow_step(StepHints& hints) = 0;
  // The selection changed: a path's point editing settles, a mesh point
  // drag ends without its step, the layer rows and a picker whose
  // selection context moved on follow.
  virtual void selection_changed() = 0;
  // The document changed: the comment replies clients wrote are mirrored
  // again when a scene's outline may have changed, the activity cursor is
  // told, and a path's point editing follows its path (a drag it held is
  // abandoned with it).
  virtual void contents_changed() = 0;
  // The gone nodes left the selection: the hovered node's outline goes
  // with its node.
  virtual void forget_gone_hover() = 0;
  // No gesture is open: the pickers and the layer view follow the document.
  virtual void panels_follow_document() = 0;
  // No gesture is open: conversations follow the comment threads they
  // live in.
  virtual void threads_follow_comments() = 0;
  // The window was refreshed for a change at `revision`.
  virtual void window_refreshed(std::uint64_t revision) = 0;
  // The interaction state is reset: the activity flash ends and the
  // client's pointer rests on nothing (before the selection is emptied);
  // then a client's recorded drag, the caret's blink, the scene instances
  // entered and the text entry go (after).
  virtual void clear_activity() = 0;
  virtual void interaction_reset() = 0;
  // A newly open scene: its orbit camera and its 3D draw list.
  virtual void scene_view_reset() = 0;
  // A document was installed: a fresh orbit camera, and its first frame
  // waits for the images it shows.
  virtual void document_installed() = 0;

 protected:
  ~ChangeFollowers() = default;
};

// What the road reads besides the session (the background work, the
// locks of playback and the gizmo drag, the steps' hints, the stores) and
// the areas that follow its changes.
struct DocumentChangeParts {
  BackgroundWork& work;
  const Playback& playback;
  HistorySteps& history;
  const bool& gizmo_drag;
  ChangeFollowers& followers;
  const std::shared_ptr<const application::documents::DocumentStore>& document_store;
  const std::shared_ptr<const application::recovery::RecoveryStore>& recovery_store;
  const std::shared_ptr<const application::assets::AssetSource>& asset_source;
};

class DocumentChanges final : public DocumentEdits {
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
