#pragma once
// `WindowSurface`: the chrome surface of floating windows and panels (menus,
// flyouts, welcome, settings, the comment thread). It owns a chrome scene,
// its role map and an ordered list of controls with the `SurfaceAction` each
// triggers (the Tab order). The owner rebuilds it: `reset`, the builders in
// order, `mark_loading`, `capture_visuals`; lays it out with `layout` before
// drawing (window_surface_layout.cpp) and feeds it events through `pointer`
// and `key` (window_surface_input.cpp).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "domain/layout/measure.hpp"
#include "domain/layout/resolved.hpp"
#include "domain/paint/effect.hpp"
#include "domain/paint/rgba.hpp"
#include "domain/scene/scene.hpp"
#include "ui/events.hpp"
#include "ui/intent.hpp"
#include "ui/palette.hpp"
#include "ui/roles.hpp"
#include "ui/widgets/text_session.hpp"
#include "ui/widgets/tooltip.hpp"
#include "ui/widgets/visual.hpp"

namespace florn::ui {

class Builder;

struct SurfaceAction {
  struct UseIntent {
    Intent intent;
    friend bool operator==(const UseIntent&, const UseIntent&) = default;
  };
  // A window-specific action the surface copies and never interprets.
  struct Local {
    std::uint32_t code = 0;
    std::uint64_t data = 0;
    friend bool operator==(const Local&, const Local&) = default;
  };
  // Activating a text field asks the owner to begin editing it.
  struct EditText {
    friend bool operator==(const EditText&, const EditText&) = default;
  };

  std::variant<UseIntent, Local, EditText> kind;

  friend bool operator==(const SurfaceAction&, const SurfaceAction&) = default;
};

struct Truncation {
  std::string full_text;
  NodeId id;
  float max_width = 0.0F;
};

struct AnchoredText {
  NodeId text;
  NodeId anchor;
  float x = 0.0F;
  float gap = 0.0F;
};

// A node's box in the scene root's coordinates from a resolved layout; none
// when the node or one of its ancestors has no resolved frame.
[[nodiscard]] std::optional<Rect> resolved_bounds(const domain::Scene& scene, const domain::layout::Resolved& resolved,
                                                  const NodeId& id);

// The modal look of dialogs and floating panels: the scrim's fill over the
// window and the panel's drop shadow (offset 0, blur 24, in the scrim's
// colour).
inline constexpr domain::Rgba kScrimColour{0.0F, 0.0F, 0.0F, 38.0F / 255.0F};
[[nodiscard]] domain::Effect panel_shadow();

class WindowSurface {
 public:
  // Above this many cached role paths, `reset` empties the cache.
  static constexpr std::size_t kRoleCacheLimit = 1024;

  WindowSurface();

  // ------------------------------------------------------------ lifecycle

  // Starts a rebuild: a fresh scene, empty roles, controls and lists; keeps
  // focus and hover, forgets the press.
  void reset(bool dark);
  // Ends a rebuild: captures the resting looks, forgets a focus or press
  // whose control is gone, applies the live looks.
  void capture_visuals();
  // The loading look for each listed node; listed controls stop being
  // controls.
  void mark_loading(const std::vector<NodeId>& ids);
  // The role id of `path`, computed once and cached.
  NodeId record_role_name(std::string_view path);

  // ------------------------------------------------------------- builders

  NodeId frame(const NodeId& parent, std::string_view role, bool vertical, float width, float height, float gap,
               float padding, std::optional<Rgb> fill);
  NodeId clip_frame(const NodeId& parent, std::string_view role, float width, float height);
  // A modal 440 × 300 panel centred over a scrim covering a window of
  // `width` × `height` points (the welcome window's size unless given);
  // earlier controls stop being reachable.
  NodeId dialog(std::string_view role, float width = 720.0F, float height = 480.0F);
  NodeId text(const NodeId& parent, std::string_view role, const std::string& text, float width, float height,
              float size, bool mono, bool muted);
  // A wrapping status line that layout keeps `gap` above the anchor's
  // bottom. Nothing for an empty text.
  void anchored_text(const NodeId& anchor, std::string_view role, const std::string& text, float width, float x,
                     float gap);
  void hug_text(const NodeId& id);
  NodeId button(const NodeId& parent, std::string_view role, const std::string& label, float width, float height,
                bool enabled, bool primary, SurfaceAction action);
  // A masked field shows one bullet per character and keeps its value out
  // of the role map.
  NodeId text_field(const NodeId& parent, std::string_view role, const std::string& name, const std::string& value,
                    bool masked, float width, float height);
  void set_border(const NodeId& id);
  void set_colours(const NodeId& id, float size);
  void fit_row_width(const NodeId& id, float pad);
  void mark_unbuilt(const NodeId& id);

  // --------------------------------------------------------------- layout

  const domain::layout::Resolved& layout(domain::layout::Measure& measure);
  [[nodiscard]] std::optional<Rect> bounds_of(const NodeId& id) const;
  [[nodiscard]] float focus_scroll_delta(const NodeId& container) const;
  void relayout_text_field(std::string_view role, const TextEditing& editing, bool masked,
                           domain::layout::Measure& measure);
  [[nodiscard]] float field_prefix_width(const NodeId& value, const TextEditing& editing, bool masked,
                                         std::size_t index, domain::layout::Measure& measure) const;

  // ---------------------------------------------------------------- input

  [[nodiscard]] std::optional<NodeId> control_at(float x, float y) const;
  std::optional<SurfaceAction> pointer(const PointerEvent& event);
  std::optional<SurfaceAction> key(const KeyEvent& event);
  bool place_text(std::string_view role, TextEditing& editing, bool masked, float x, float y, bool extend, bool word,
                  domain::layout::Measure& measure);
  void apply_visual_states();

  // A builder over this surface's scene, roles and palette.
  [[nodiscard]] Builder builder();

  domain::Scene scene;
  Roles roles;
  std::vector<std::pair<NodeId, SurfaceAction>> controls;
  std::vector<Truncation> truncations;
  std::vector<std::pair<NodeId, Visual>> visuals;
  std::vector<AnchoredText> anchored;
  std::vector<NodeId> unbuilt;
  domain::layout::Resolved resolved;
  std::unordered_map<std::string, NodeId> role_ids;
  std::optional<NodeId> focused;
  std::optional<NodeId> pressed;
  std::optional<NodeId> hovered;
  bool dirty = true;
  Palette palette = Palette::light();

 private:
  // Inserts a node named by `role` with a fresh entry; a refusal stops the
  // program.
  NodeId insert(const NodeId& parent, std::string_view role, domain::Node node, RoleEntry entry);
  [[nodiscard]] bool is_control(const NodeId& id) const;
  [[nodiscard]] const SurfaceAction* action_of(const NodeId& id) const;
};

}  // namespace florn::ui
