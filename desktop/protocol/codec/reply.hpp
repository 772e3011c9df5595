#pragma once
// `Reply`: the editor's answer to one control request, with its line codec:
// acknowledgement, refusal, document listings, reports, export and capture
// results, agent prompts, comments, prototype settings and playback state,
// and the events of a "state" reply. `Reply::decode` gives nothing for any
// text that fits no reply; the caller picks its own refusal. Large records
// are held by a shared pointer so every reply stays small.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "application/documents/project_root_id.hpp"
#include "application/exports/export_locator.hpp"
#include "application/recovery/recovery_id.hpp"
#include "base/shared/shared.hpp"
#include "domain/document/library_ref.hpp"
#include "domain/scene/asset_id.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "domain/scene/style.hpp"
#include "domain/scene/style_kind.hpp"
#include "protocol/capture/capture_report.hpp"
#include "protocol/codec/event.hpp"
#include "protocol/codec/wire_value.hpp"
#include "protocol/json/agent_context.hpp"
#include "protocol/json/comments.hpp"
#include "protocol/json/control_lists.hpp"
#include "protocol/json/prototype_bodies.hpp"
#include "protocol/wire/interaction_fields.hpp"

namespace florn::protocol {

using RootId = application::documents::ProjectRootId;

// A package below an approved root.
struct PackageLocator {
  RootId root = *RootId::from_value(1);
  std::string path;
  bool operator==(const PackageLocator&) const = default;
};

struct SceneHandleRow {
  domain::SceneId id{};
  bool three_d = false;
  std::string name;
  // An imported component copy hidden from the person's scene list.
  bool is_private = false;
  // The main scene a private copy was imported from, while it exists.
  std::optional<domain::SceneId> main;
  bool operator==(const SceneHandleRow&) const = default;
};

struct SceneInstanceRow {
  domain::SceneId scene{};
  domain::NodeId node{};
  std::uint64_t overrides = 0;
  std::string name;
  bool operator==(const SceneInstanceRow&) const = default;
};

// The row's kind is the kind of its value: color, text or effect.
struct StyleRow {
  domain::StyleId id{};
  domain::StyleKind kind = domain::StyleKind::Color;
  std::uint64_t users = 0;
  domain::StyleValue value{};
  std::string name;
  bool operator==(const StyleRow&) const = default;
};

struct ProjectRootRow {
  RootId id = *RootId::from_value(1);
  std::string display_name;
  // Informational only; never used to build a path.
  std::string display_path;
  bool operator==(const ProjectRootRow&) const = default;
};

struct RecoveryRow {
  application::recovery::RecoveryId id{base::Uuid{}};
  std::optional<PackageLocator> locator;
  std::uint64_t scenes = 0;
  std::uint64_t written_at_millis = 0;
  std::optional<std::uint64_t> saved_at_millis;
  bool stale = false;
  std::string name;
  bool operator==(const RecoveryRow&) const = default;
};

// Forty vocabulary lists in wire order, then the limits.
struct CapabilityReport {
  static constexpr std::size_t kLists = 40;
  std::array<std::vector<std::string>, kLists> lists{};
  std::vector<std::pair<std::string, std::uint64_t>> limits;
  bool operator==(const CapabilityReport&) const = default;
};

// The words a diagnostic row gives, in this order: eight reasons, then the
// eighteen SVG features an import could not carry.
enum class DiagnosticReason : std::uint8_t {
  UnknownKind,
  UnsupportedAppearance,
  AssetUnavailable,
  DegenerateGeometry,
  ClippedAway,
  TextTruncated,
  DanglingOverride,
  DanglingStyle,
  SvgText,
  SvgFilter,
  SvgMask,
  SvgClipPaths,
  SvgPatterns,
  SvgGradients,
  SvgImages,
  SvgUse,
  SvgStyle,
  SvgClipPath,
  SvgStrokeDasharray,
  SvgStrokeDashoffset,
  SvgVectorEffect,
  SvgDisplay,
  SvgVisibility,
  SvgClass,
  SvgFillPaintServer,
  SvgStrokePaintServer,
};
std::string_view diagnostic_reason_word(DiagnosticReason reason);
std::optional<DiagnosticReason> diagnostic_reason_from_wire(std::string_view word);

struct SceneDiagnostic {
  domain::SceneId scene{};
  domain::NodeId node{};
  DiagnosticReason reason = DiagnosticReason::UnknownKind;
  bool operator==(const SceneDiagnostic&) const = default;
};

enum class LimitResource : std::uint8_t { DecodeTime, DecoderMemory, EncodedBytes, Width, Height, Pixels, DecodedBytes };

// Readiness of one image asset.
struct AssetReadiness {
  struct Unloaded {
    bool operator==(const Unloaded&) const = default;
  };
  struct Loading {
    bool operator==(const Loading&) const = default;
  };
  // Always straight-alpha 8-bit sRGB.
  struct Ready {
    std::uint32_t width = 0, height = 0;
    std::uint64_t decoded_bytes = 0;
    bool operator==(const Ready&) const = default;
  };
  struct Missing {
    bool operator==(const Missing&) const = default;
  };
  struct Unreadable {
    std::string message;
    bool operator==(const Unreadable&) const = default;
  };
  struct Corrupt {
    domain::AssetId actual{};
    bool operator==(const Corrupt&) const = default;
  };
  struct Unsupported {
    std::string message;
    bool operator==(const Unsupported&) const = default;
  };
  struct Invalid {
    std::string message;
    bool operator==(const Invalid&) const = default;
  };
  struct Limit {
    LimitResource resource = LimitResource::Pixels;
    std::uint64_t limit = 0;
    std::optional<std::uint64_t> actual;
    bool operator==(const Limit&) const = default;
  };
  struct CacheBudget {
    std::uint64_t needed = 0, limit = 0;
    bool operator==(const CacheBudget&) const = default;
  };
  struct AdapterEdge {
    std::uint32_t width = 0, height = 0, edge = 0;
    bool operator==(const AdapterEdge&) const = default;
  };
  std::variant<Unloaded, Loading, Ready, Missing, Unreadable, Corrupt, Unsupported, Invalid, Limit, CacheBudget,
               AdapterEdge>
      value;
  bool operator==(const AssetReadiness&) const = default;
};

// The scene a prompt's selection lives in and its labelled nodes, each
// node at most once.
struct PromptSelection {
  domain::SceneId scene{};
  std::vector<std::pair<domain::NodeId, std::string>> nodes;
  bool operator==(const PromptSelection&) const = default;
};

enum class AgentRunMode : std::uint8_t { Side, Split };

// One of up to four runs of a prompt.
struct AgentRun {
  // 1-based position of this run, at most `count`.
  std::uint64_t agent = 1;
  std::uint64_t count = 1;
  AgentRunMode mode = AgentRunMode::Side;
  // ASCII letters, digits, "-", ".", "/" and "_"; not empty.
  std::string provider;
  std::string model;
  bool operator==(const AgentRun&) const = default;
};

inline constexpr std::size_t kMaxPromptBytes = 4096;

// A running transition and the screen it leaves.
struct ActiveTransition {
  domain::Transition transition{};
  PrototypeScreen from{};
  bool operator==(const ActiveTransition&) const = default;
};

struct PrototypeRunning {
  PrototypeScreen current{};
  // Oldest first.
  std::vector<PrototypeScreen> back_stack;
  // In the order they were opened.
  std::vector<domain::NodeId> overlays;
  // Ascending node order, at most one entry per node.
  std::vector<std::pair<domain::NodeId, std::array<float, 2>>> scrolls;
  std::uint64_t elapsed_ms = 0;
  // The node under the pointer and the pressed node.
  std::optional<domain::NodeId> hovered, pressed;
  std::optional<ActiveTransition> transition;
  bool operator==(const PrototypeRunning&) const = default;
};

// The playback state; no running state means stopped.
struct PrototypeSnapshot {
  base::Uuid session{};
  std::uint64_t revision = 0;
  std::optional<PrototypeRunning> running;
  bool operator==(const PrototypeSnapshot&) const = default;
};

struct Reply {
  struct Comments {
    std::vector<CommentView> threads;
    bool operator==(const Comments&) const = default;
  };
  // The outcome of importing an outside-tool document: its problems and
  // the project or diagnostics reply it ended in.
  struct ZqvReport {
    std::vector<Diagnostic> report;
    base::Shared<Reply> nested;
    friend bool operator==(const ZqvReport& a, const ZqvReport& b);
  };
  struct AgentPrompt {
    // 0: no prompt, and then an empty text.
    std::uint64_t number = 0;
    std::string prompt;
    std::string second;
    std::optional<PromptSelection> selection;
    std::optional<ResolvedAgentContext> resolved;
    std::optional<std::string> skill;
    std::optional<AgentRun> run;
    bool operator==(const AgentPrompt&) const = default;
  };
  // One page (at most 200 names) of the icons a filter matched.
  struct Icons {
    std::uint64_t total = 0;
    std::vector<std::string> names;
    bool operator==(const Icons&) const = default;
  };
  struct Ok {
    bool operator==(const Ok&) const = default;
  };
  struct State {
    std::vector<Event> events;
    bool operator==(const State&) const = default;
  };
  struct SceneList {
    std::optional<domain::SceneId> open;
    std::vector<SceneHandleRow> rows;
    bool operator==(const SceneList&) const = default;
  };
  struct SceneInstances {
    std::vector<SceneInstanceRow> rows;
    bool operator==(const SceneInstances&) const = default;
  };
  struct Styles {
    std::optional<domain::StyleId> subject;
    std::vector<StyleRow> rows;
    bool operator==(const Styles&) const = default;
  };
  // The nodes a batch of edits acted on, in the batch's order (at most 256
  // read back).
  struct Batched {
    std::vector<domain::NodeId> nodes;
    bool operator==(const Batched&) const = default;
  };
  struct Capabilities {
    base::Shared<CapabilityReport> report;
    bool operator==(const Capabilities&) const = default;
  };
  struct Diagnostics {
    bool truncated = false;
    std::vector<SceneDiagnostic> rows;
    bool operator==(const Diagnostics&) const = default;
  };
  struct Shot {
    std::string path;
    std::uint32_t width = 0, height = 0;
    CaptureReport capture;
    bool operator==(const Shot&) const = default;
  };
  struct HtmlExported {
    RootId root = *RootId::from_value(1);
    std::string folder;
    std::uint64_t bytes = 0;
    domain::AssetId content_hash{};
    // The features the export could not express.
    std::vector<std::string> warnings;
    bool operator==(const HtmlExported&) const = default;
  };
  struct Exported {
    application::exports::ExportLocator locator{*RootId::from_value(1), {}};
    std::uint32_t width = 0, height = 0;
    std::uint64_t bytes = 0;
    domain::AssetId content_hash{};
    bool operator==(const Exported&) const = default;
  };
  // The name is written raw as the last field and may hold US.
  struct Project {
    std::optional<PackageLocator> locator;
    std::uint64_t scenes = 0;
    // An empty name is written as no theme.
    std::optional<std::string> active_theme;
    std::vector<domain::LibraryRef> libraries;
    bool pixel_grid = false, snap_to_pixel = false;
    std::string name;
    // The referenced assets a save just wrote the package without, their
    // bytes unreadable; empty in every other project reply.
    std::vector<domain::AssetId> left_out_assets = {};
    bool operator==(const Project&) const = default;
  };
  struct ProjectRoots {
    std::vector<ProjectRootRow> rows;
    bool operator==(const ProjectRoots&) const = default;
  };
  struct Recovery {
    std::vector<RecoveryRow> rows;
    bool operator==(const Recovery&) const = default;
  };
  struct AssetStatus {
    domain::AssetId asset{};
    AssetReadiness readiness;
    bool operator==(const AssetStatus&) const = default;
  };
  // A node's prototype interactions in authored order.
  struct Interactions {
    domain::NodeId node{};
    std::vector<domain::Interaction> interactions;
    bool operator==(const Interactions&) const = default;
  };
  struct Prototype {
    base::Shared<PrototypeSnapshot> snapshot;
    bool operator==(const Prototype&) const = default;
  };
  struct PrototypeSettings {
    base::Shared<protocol::PrototypeSettings> settings;
    bool operator==(const PrototypeSettings&) const = default;
  };
  // Written raw: a text holding US comes back cut at it.
  struct Refused {
    std::string message;
    bool operator==(const Refused&) const = default;
  };
  using Variant = std::variant<Comments, ZqvReport, AgentPrompt, Icons, Ok, State, SceneList, SceneInstances, Styles,
                               Batched, Capabilities, Diagnostics, Shot, HtmlExported, Exported, Project,
                               ProjectRoots, Recovery, AssetStatus, Interactions, Prototype, PrototypeSettings,
                               Refused>;

  static Reply refused(std::string message);
  // The refusal this reply is, if it is one.
  [[nodiscard]] const Refused* refusal() const { return std::get_if<Refused>(&value); }

  static std::optional<Reply> decode(std::string_view text);
  std::string encode() const;

  Reply() = default;
  FLORN_WIRE_VALUE_MEMBERS(Reply);

  Variant value;
  friend bool operator==(const Reply& a, const Reply& b);
};

// A poll that was not marked resolved gets an agent prompt without its
// resolved context; every other reply is left as it is.
void drop_unresolved_context(Reply& reply);

}  // namespace florn::protocol
