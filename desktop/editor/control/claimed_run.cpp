// The synchronous road after the claim: the envelope and project-version
// checks, the rules of a gizmo drag and of a save commit, the run itself and
// the refresh that follows a change. Main thread only; never blocks.

#include <utility>
#include <variant>

#include "domain/scene/scene.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/control/intake.hpp"
#include "editor/control/internal/request_kinds.hpp"
#include "editor/editor_window.hpp"
#include "renderer/interaction/hit/hit_index.hpp"

namespace florn::renderer::window {
namespace {

using protocol::Request;

using internal::holds;

const protocol::Command* command_of(const Request& request) {
  return std::get_if<protocol::Command>(&request.value);
}

// The agent activity property: a short road with no checks but the
// envelope's kind.
bool is_agent_activity(const Request& request) {
  const auto* command = command_of(request);
  if (command == nullptr) return false;
  const auto* property = std::get_if<protocol::Command::SetProperty>(&command->value);
  return property != nullptr && std::holds_alternative<protocol::Property::AgentActivity>(property->property.value);
}

// The press that releases the pointer (or presses it) under control.
const protocol::Command::Press* press_of(const Request& request) {
  const auto* command = command_of(request);
  return command == nullptr ? nullptr : std::get_if<protocol::Command::Press>(&command->value);
}

bool is_cursor(const Request& request) {
  const auto* command = command_of(request);
  return command != nullptr && std::holds_alternative<protocol::Command::Cursor>(command->value);
}

}  // namespace

bool changes_document(const Request& request) {
  return holds<Request::CommentReply>(request) || holds<Request::CommentResolve>(request) ||
         holds<protocol::Command>(request) || holds<protocol::Edit>(request) || holds<protocol::Project>(request) ||
         holds<Request::PngImport>(request) || holds<Request::SvgImport>(request) ||
         holds<protocol::ZqvImport>(request);
}

std::optional<std::string_view> envelope_refusal(const Request& request,
                                                 const std::optional<protocol::ProjectVersion>& envelope,
                                                 const protocol::ProjectVersion& window) {
  if (envelope.has_value() != request.is_mutation()) return kInvalidEnvelope;
  if (envelope && *envelope != window) return kStaleProjectVersion;
  return std::nullopt;
}

std::optional<FlashTarget> EditorWindow::control_targets(const Request& request) const {
  if (!session_.open_scene() || !client_name_) return std::nullopt;
  const domain::Scene* scene = session_.document().scene(*session_.open_scene());
  if (scene == nullptr || scene->kind() != domain::SceneKind::TwoD) return std::nullopt;
  const domain::SceneId id = *session_.open_scene();
  const FlashTarget whole{id, std::nullopt};
  const auto nodes = [&id](std::vector<domain::NodeId> list) { return FlashTarget{id, std::move(list)}; };
  if (const auto* command = command_of(request)) {
    const auto* cursor = std::get_if<protocol::Command::Cursor>(&command->value);
    if (cursor == nullptr || !(camera_.zoom > 0.0F)) return std::nullopt;
    const float x = (cursor->x - camera_.viewport.x * 0.5F) / camera_.zoom + camera_.center.x;
    const float y = (cursor->y - camera_.viewport.y * 0.5F) / camera_.zoom + camera_.center.y;
    const std::optional<hit::Hit> hit = hit::hit_test(*scene, x, y);
    if (!hit) return std::nullopt;
    return nodes({hit->node});
  }
  const auto* query = std::get_if<protocol::ReadRequest>(&request.value);
  if (query == nullptr) return std::nullopt;
  using protocol::ReadRequest;
  return std::visit(
      [&](const auto& read) -> std::optional<FlashTarget> {
        using T = std::decay_t<decltype(read)>;
        if constexpr (std::is_same_v<T, ReadRequest::Nodes>) {
          // The listing reads the id it carries as the node to list.
          if (!read.scene) return whole;
          return nodes({domain::NodeId::from_uuid(read.scene->uuid())});
        } else if constexpr (std::is_same_v<T, ReadRequest::Screenshot>) {
          return whole;
        } else if constexpr (std::is_same_v<T, ReadRequest::InstanceNodes>) {
          if (read.path.empty()) return std::nullopt;
          return nodes({read.path.front()});
        } else if constexpr (std::is_same_v<T, ReadRequest::Path> || std::is_same_v<T, ReadRequest::Interactions>) {
          return nodes({read.node});
        } else if constexpr (std::is_same_v<T, ReadRequest::Selection>) {
          if (session_.selection().empty()) return std::nullopt;
          return nodes(session_.selection());
        } else if constexpr (std::is_same_v<T, ReadRequest::ScreenshotFrame>) {
          if (read.scene != id) return std::nullopt;
          if (!read.node) return whole;
          return nodes({*read.node});
        } else {
          return std::nullopt;
        }
      },
      query->value);
}

protocol::ControlOutcome::Versioned EditorWindow::run_claimed_request(const Request& request,
                                                                      const std::optional<protocol::ProjectVersion>& envelope) {
  const std::optional<FlashTarget> targets = control_targets(request);
  const protocol::ProjectVersion entry = project_version();
  const auto versioned = [this](protocol::Reply reply) {
    return protocol::ControlOutcome::Versioned{std::move(reply), project_version()};
  };
  const auto refuse = [&entry](std::string_view text) {
    return protocol::ControlOutcome::Versioned{protocol::Reply::refused(std::string(text)), entry};
  };

  if (is_agent_activity(request)) {
    if (envelope) return refuse(kInvalidEnvelope);
    return protocol::ControlOutcome::Versioned{control(request), entry};
  }

  under_control_ = client_name_.has_value();
  client_pointer_placed_ = false;
  struct ClearMark {
    bool& mark;
    ~ClearMark() { mark = false; }
  } clear_mark{under_control_};

  const bool observed_agent = !envelope && (request.is_agent_request() ||
                                            holds<Request::OnboardingEndpoint>(request) ||
                                            holds<Request::IdentityLocal>(request));
  if (!observed_agent) {
    if (pending_persistence_ && pending_persistence_->stage == PersistenceStage::Commit && changes_document(request)) {
      return refuse(kSaveCommitInProgress);
    }
    if (!gizmo_drag_) {
      if (auto refusal = envelope_refusal(request, envelope, entry)) return refuse(*refusal);
    } else {
      const auto* press = press_of(request);
      const bool may_run = control_drag_version_.has_value() && (is_cursor(request) || (press && !press->pressed));
      if (!may_run) return refuse(kGizmoDragInProgress);
      if (!envelope) return refuse(kInvalidEnvelope);
      if (*envelope != entry || *control_drag_version_ != entry) return refuse(kStaleProjectVersion);
    }
  }

  const bool had_drag = gizmo_drag_;
  const std::uint64_t refreshes = document_refreshes_;
  protocol::Reply reply = control(request);
  // A press under control that opened a gizmo drag binds the drag to the
  // version it ran under; the drag's end forgets it.
  if (const auto* press = press_of(request); press && press->pressed && !had_drag && gizmo_drag_) {
    control_drag_version_ = entry;
  }
  if (!gizmo_drag_) control_drag_version_.reset();

  const bool refused = std::holds_alternative<protocol::Reply::Refused>(reply.value);
  if (changes_document(request) && !refused) {
    if (!client_pointer_placed_) {
      client_pointer_.reset();
      client_pointer_placed_ = true;
    }
    // A change refreshes the window as it lands; the run refreshes it only
    // when nothing did since the document last changed.
    const bool refreshed = document_refreshes_ != refreshes && refreshed_revision_ == session_.revision();
    if (!refreshed) document_changed();
  }
  if (!refused && targets) queue_target_highlight(*targets);
  return versioned(std::move(reply));
}

}  // namespace florn::renderer::window
