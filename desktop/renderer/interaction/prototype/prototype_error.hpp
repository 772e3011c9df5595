/*
 * Models each refusal as a small struct that carries the values its text needs, a message()
 * defined in the source file and a defaulted equality. The structs meet in one Variant, which
 * PrototypeError wraps through its base. A new case therefore takes a struct, an entry in Variant
 * and a message() definition; a struct left out of Variant is not one of the error's alternatives.
 */
#pragma once
// `PrototypeError`: every refusal of prototype playback with its text, from
// the runtime's token checks and screen checks to export framing and the
// pointer and clock rules of control handling. `PrototypeScreen` and the
// playback limits live here too, as every playback file needs them.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/error/error_family.hpp"
#include "base/uuid/uuid.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "protocol/wire/interaction_fields.hpp"
#include "renderer/interaction/scroll/scroll_gestures.hpp"

namespace florn::renderer::prototype {

// A screen of playback: a whole 2D scene, or a top-level frame of one.
using PrototypeScreen = protocol::PrototypeScreen;

// Only the limit is defined here. It also appears in the text of BackStackFull, so changing it
// changes that message.
inline constexpr std::size_t max_back_stack = 1024;
// OverlayStackFull prints this limit in the same way.
inline constexpr std::size_t max_overlays = 16;

// "Scene { scene: SceneId(…) }" or "Artboard { scene: SceneId(…), node: NodeId(…) }".
[[nodiscard]] std::string screen_debug(const PrototypeScreen& screen);
// The scene a screen shows.
[[nodiscard]] const domain::SceneId& screen_scene(const PrototypeScreen& screen);

// Groups the cases under one name, so they can be handed to the error base as a single template
// argument together with their Variant.
struct PrototypeErrorCases {
  // Keeps both ids, so that the text can show what was asked for next to what was there.
  struct SessionMismatch {
    base::Uuid expected;
    base::Uuid found;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const SessionMismatch&, const SessionMismatch&) = default;
  };
  // Both numbers have the same type and no default, so they must be given in declared order: a
  // swap compiles and reverses the message.
  struct StaleRevision {
    std::uint64_t expected;
    std::uint64_t found;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const StaleRevision&, const StaleRevision&) = default;
  };
  // A case without fields equals any other of its type; which alternative the variant holds is all
  // the information there is.
  struct RevisionExhausted {
    [[nodiscard]] std::string message() const;
    friend bool operator==(const RevisionExhausted&, const RevisionExhausted&) = default;
  };
  struct AlreadyRunning {
    [[nodiscard]] std::string message() const;
    friend bool operator==(const AlreadyRunning&, const AlreadyRunning&) = default;
  };
  struct NotRunning {
    [[nodiscard]] std::string message() const;
    friend bool operator==(const NotRunning&, const NotRunning&) = default;
  };
  struct BackStackEmpty {
    [[nodiscard]] std::string message() const;
    friend bool operator==(const BackStackEmpty&, const BackStackEmpty&) = default;
  };
  // Carries no count, since the limit is a constant that the message reads itself.
  struct BackStackFull {
    [[nodiscard]] std::string message() const;
    friend bool operator==(const BackStackFull&, const BackStackFull&) = default;
  };
  struct SceneMissing {
    domain::SceneId scene;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const SceneMissing&, const SceneMissing&) = default;
  };
  // Separate from SceneMissing: the scene exists, but it is 3D and playback runs 2D screens only.
  struct Scene3d {
    domain::SceneId scene;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const Scene3d&, const Scene3d&) = default;
  };
  // This case and the next two hold the same fields, so only the type tells a missing node from
  // one of the wrong kind or one in the wrong place.
  struct ArtboardMissing {
    domain::SceneId scene;
    domain::NodeId node;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const ArtboardMissing&, const ArtboardMissing&) = default;
  };
  // The node exists but is not an artboard frame.
  struct NotArtboardFrame {
    domain::SceneId scene;
    domain::NodeId node;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const NotArtboardFrame&, const NotArtboardFrame&) = default;
  };
  // The node is an artboard but lies below the top level of its scene.
  struct ArtboardNotTopLevel {
    domain::SceneId scene;
    domain::NodeId node;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const ArtboardNotTopLevel&, const ArtboardNotTopLevel&) = default;
  };
  // Holds the whole screen, not just an id, because the message prints its kind too.
  struct IsolatedNeedsArtboard {
    PrototypeScreen screen;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const IsolatedNeedsArtboard&, const IsolatedNeedsArtboard&) = default;
  };
  struct ExportNodeMissing {
    domain::SceneId scene;
    domain::NodeId node;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const ExportNodeMissing&, const ExportNodeMissing&) = default;
  };
  // Differs from ExportHidden and ExportBlank: there is no box to frame at all, as with a group,
  // while those two would yield an image of the right size with nothing in it.
  struct ExportNoBounds {
    domain::SceneId scene;
    domain::NodeId node;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const ExportNoBounds&, const ExportNoBounds&) = default;
  };
  // Names two nodes: the export target and the hidden one that keeps it from drawing. The message
  // advises showing the latter.
  struct ExportHidden {
    domain::SceneId scene;
    domain::NodeId node;
    domain::NodeId hidden;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const ExportHidden&, const ExportHidden&) = default;
  };
  struct ExportBlank {
    domain::SceneId scene;
    // Empty when the whole scene was to be exported; the message then speaks of the scene instead
    // of a node.
    std::optional<domain::NodeId> node;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const ExportBlank&, const ExportBlank&) = default;
  };
  // Back names no screen of its own, so the runtime has to turn it into one before a destination
  // is looked up.
  struct BackAsDestination {
    [[nodiscard]] std::string message() const;
    friend bool operator==(const BackAsDestination&, const BackAsDestination&) = default;
  };
  struct NoOverlayOpen {
    [[nodiscard]] std::string message() const;
    friend bool operator==(const NoOverlayOpen&, const NoOverlayOpen&) = default;
  };
  struct OverlayAlreadyOpen {
    domain::NodeId node;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const OverlayAlreadyOpen&, const OverlayAlreadyOpen&) = default;
  };
  struct OverlayStackFull {
    [[nodiscard]] std::string message() const;
    friend bool operator==(const OverlayStackFull&, const OverlayStackFull&) = default;
  };
  struct ClockExhausted {
    [[nodiscard]] std::string message() const;
    friend bool operator==(const ClockExhausted&, const ClockExhausted&) = default;
  };
  // The pointer is over one node at a time, so it has to leave that one before it enters another.
  // Both ids are of one type: first the node it is on, then the node it was to enter.
  struct AlreadyOver {
    domain::NodeId over;
    domain::NodeId entering;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const AlreadyOver&, const AlreadyOver&) = default;
  };
  // Records the node that the pointer was to leave, not where the pointer really is.
  struct NotOver {
    domain::NodeId node;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const NotOver&, const NotOver&) = default;
  };
  // Follows the shape of AlreadyOver for pressing: the node held down comes first, the one to be
  // pressed second.
  struct AlreadyDown {
    domain::NodeId down;
    domain::NodeId pressing;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const AlreadyDown&, const AlreadyDown&) = default;
  };
  struct NotDown {
    domain::NodeId node;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const NotDown&, const NotDown&) = default;
  };
  // Holds the kind of trigger for which an end was delivered. Each kind stored here needs a word
  // in trigger_word, or building the message is undefined behaviour.
  struct NoEndPhase {
    domain::TriggerKind trigger;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const NoEndPhase&, const NoEndPhase&) = default;
  };
  // Wraps an error of the scroll code, so that callers get one error type. The defaulted equality
  // compares the inner error and so relies on that type being comparable.
  struct ScrollTarget {
    scroll::ScrollTargetError error;
    [[nodiscard]] std::string message() const;
    friend bool operator==(const ScrollTarget&, const ScrollTarget&) = default;
  };
  using Variant = std::variant<SessionMismatch, StaleRevision, RevisionExhausted, AlreadyRunning, NotRunning, BackStackEmpty, BackStackFull, SceneMissing, Scene3d, ArtboardMissing, NotArtboardFrame, ArtboardNotTopLevel, IsolatedNeedsArtboard, ExportNodeMissing, ExportNoBounds, ExportHidden, ExportBlank, BackAsDestination, NoOverlayOpen, OverlayAlreadyOpen, OverlayStackFull, ClockExhausted, AlreadyOver, NotOver, AlreadyDown, NotDown, NoEndPhase, ScrollTarget>;
};

// Adds no data of its own. It gives playback refusals a distinct type and takes over the
// constructors of its base.
class PrototypeError : public base::ErrorVariant<PrototypeErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

}  // namespace florn::renderer::prototype
