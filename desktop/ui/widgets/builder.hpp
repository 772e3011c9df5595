#pragma once
// `Builder`: the insert operations every widget is made of. A builder holds
// one surface's chrome scene and role map for the length of a rebuild and a
// copy of its palette; every insert derives the node id from the role path,
// registers the role and appends the node as the parent's last child. A
// refused insert or an invalid chrome auto layout stops the program: those
// are faults in panel code, never in user data.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "domain/scene/frame.hpp"
#include "domain/scene/node_data.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/text_payload.hpp"
#include "ui/palette.hpp"
#include "ui/roles.hpp"

namespace florn::ui {

class IconCache;
class Resources;
class WindowSurface;

// The six role paths and ids of a field: the field itself, then "/row",
// "/label", "/value", "/selection" and "/caret".
struct FieldParts {
  std::array<std::pair<std::string, NodeId>, 6> parts;

  [[nodiscard]] const NodeId& field() const { return parts[0].second; }
  [[nodiscard]] const std::string& role() const { return parts[0].first; }
  [[nodiscard]] const NodeId& row() const { return parts[1].second; }
  [[nodiscard]] const NodeId& label() const { return parts[2].second; }
  [[nodiscard]] const NodeId& value() const { return parts[3].second; }
  [[nodiscard]] const NodeId& selection() const { return parts[4].second; }
  [[nodiscard]] const NodeId& caret() const { return parts[5].second; }
};

// Field parts by field role path; entries live as long as their band.
using FieldPartCache = std::unordered_map<std::string, FieldParts>;

// One span of chrome text: opaque colour, regular weight unless given.
[[nodiscard]] domain::TextSpan chrome_span(std::string text, std::string_view family, float size, domain::Rgba color,
                                           domain::FontWeight weight = domain::FontWeight::Regular);

// Moves a node to (x, y) with the identity rotation and scale; a refusal is
// ignored.
void move_node(domain::Scene& scene, const NodeId& id, float x, float y);

// Sizing that holds a text node to its box: the layout sizes text by its
// measure, so a fixed box is given as equal bounds (height optional).
[[nodiscard]] domain::Sizing text_box_sizing(float width, std::optional<float> height);
// The same applied to a node; a refusal is ignored.
void hold_text_box(domain::Scene& scene, const NodeId& id, float width, std::optional<float> height);

// The payload of a node as `T`, or null for a missing node or another kind.
template <typename T>
[[nodiscard]] const T* payload_of(const domain::Scene& scene, const NodeId& id) {
  const domain::Node* node = scene.node(id);
  return node == nullptr ? nullptr : node->data.get_if<T>();
}

// Changes a text node's paragraph settings through the scene's setter;
// other nodes and refusals are left alone.
void edit_text_block(domain::Scene& scene, const NodeId& id, const std::function<void(domain::TextBlock&)>& change);

// Finite, not below 0 and at most 100000: a valid gap or padding side.
[[nodiscard]] bool chrome_length_is_valid(float value);

// Every padding side (and the gap) finite, not below 0 and at most 100000.
[[nodiscard]] bool chrome_layout_is_valid(const domain::AutoLayout& layout);

class Builder {
 public:
  Builder(domain::Scene& scene_ref, Roles& roles_ref, Palette palette_value)
      : scene(scene_ref), roles(roles_ref), palette(palette_value) {}

  // --------------------------------------------------------------- inserts

  // A node of any payload under `parent`: text payloads register as Text,
  // paths as Icon, everything else as Plain. A frame's auto layout is
  // checked first.
  NodeId insert(const NodeId& parent, std::string_view role, domain::NodeData data);

  // A frame without fill or stroke, laid out in `direction` with `padding`
  // on all sides and gap 8; height exactly 0 hugs its content vertically.
  NodeId frame(const NodeId& parent, std::string_view role, domain::LayoutDirection direction, float width,
               float height, float padding);

  // One "Inter" span in an opaque colour, moved to (x, y).
  NodeId text(const NodeId& parent, std::string_view role, float x, float y, float font_size, std::string text,
              Rgb colour);

  // A frame at (x, y) without auto layout; with `bordered`, the `input`
  // over `card` 1-pixel centre stroke.
  NodeId bordered_rect(const NodeId& parent, std::string_view role, std::optional<Rgb> fill, float x, float y,
                       float width, float height, bool bordered);

  // The box of text fields and buttons: 28 high, fill `muted`, the border,
  // and a row auto layout with padding 8 × 6 and gap 0.
  [[nodiscard]] domain::Frame field_box(float width) const;

  // A frame without fill or auto layout, moved to (x, y).
  static NodeId placed_frame(domain::Scene& scene, Roles& roles, const NodeId& parent, std::string_view role, float x,
                             float y, float width, float height);

  // The cached parts of a field, computed on first use.
  static const FieldParts& field_part_ids(FieldPartCache& cache, std::string_view role);

  // The inspector's text field from cached parts: box, value, selection,
  // caret; the box's entry holds `value` as tooltip.
  NodeId input_field(const NodeId& parent, const FieldParts& parts, const std::string& value, float width);

  // --------------------------------------------- inspector field widgets

  // A caption and a monospaced value in a bordered row; `chevron` adds a
  // drop-down mark.
  NodeId labelled_field(const NodeId& parent, std::string_view role, const std::string& label, float width,
                        const std::string& value, bool chevron);
  // Shares a field's row between its caption and its value: the field gets
  // a row auto layout (padding 6 × 9, `right` on the right, gap 6), the
  // caption comes first at its own width, and the value takes the rest, at
  // most `most` wide, right-aligned and cut with an ellipsis. The field's
  // other children (caret, selection, glyph) keep their own places.
  void value_beside_label(const NodeId& field, const NodeId& label, const NodeId& value, float most, float right);
  // A bordered box with a paint swatch and a caption.
  NodeId colour_chip(const NodeId& parent, std::string_view role, const domain::Paint& paint, float width,
                     const std::string& caption);
  // A 24 × 28 glyph button at (x, 0); no glyph for an unknown icon.
  NodeId row_icon_button(const NodeId& parent, std::string_view role, const std::string& name, float x,
                         const std::string& icon, Tri active, IconCache& cache, const Resources& resources);
  // A tool button's 16 × 16 glyph slot and icon, stroked in `colour`.
  void tool_glyph(const NodeId& button, const std::string& icon, IconCache& cache, const Resources& resources,
                  Rgb colour);

  // ---------------------------------------------- helpers on a window surface

  // A frame at (x, y) without auto layout or stroke.
  static NodeId rect(WindowSurface& surface, const NodeId& parent, std::string_view role, std::optional<Rgb> fill,
                     float x, float y, float width, float height);
  // A `card` rect under the root at (0, 0), registered as a decoration.
  static NodeId separator(WindowSurface& surface, std::string_view role, float width, float height);
  // A one-line label at (x, y). Under a role ending in "/key" it is a
  // shortcut legend, shown as `platform_legend` reads it, right-aligned 8
  // from the parent frame's right edge.
  static NodeId label_text(WindowSurface& surface, const NodeId& parent, std::string_view role,
                           const std::string& text, float x, float y, float width, float height, float font_size,
                           bool muted);
  // `label_text`, then set top-aligned with automatic line height (other
  // paragraph settings kept; a refused style is ignored).
  static NodeId label_top_aligned(WindowSurface& surface, const NodeId& parent, std::string_view role,
                                  const std::string& text, float x, float y, float width, float height,
                                  float font_size, bool muted);
  // A 288 × 1 rule at (0, y): `border` mixed over `card` by its percentage.
  static void divider(WindowSurface& surface, const NodeId& parent, std::string_view role, float y);

  // ------------------------------------------------------ feedback looks

  // The field's error look and its message under it.
  void error(const NodeId& control, const std::string& message);
  // The disabled look plus "…" in the caption.
  void loading(const NodeId& control);
  // The disabled look; tooltip "Disabled" unless one is set.
  void disabled(const NodeId& control);

  // Registers `role` afresh under `id`.
  void register_role(const NodeId& id, std::string name, RoleKind kind) {
    roles.insert(id, RoleEntry::named(std::move(name), kind));
  }
  // Inserts a complete node; a refusal stops the program.
  void insert_node(const NodeId& parent, domain::Node node, std::string_view role);

  domain::Scene& scene;
  Roles& roles;
  Palette palette;
};

// The agent menus' one-line label: `Builder::label_text`, then the line
// height set to automatic (other paragraph settings kept).
NodeId menu_label(WindowSurface& surface, const NodeId& parent, std::string_view role, const std::string& text,
                  float x, float y, float width, float height, float font_size, bool muted);
// The agent menus' 288 × 1 rule at (0, y), labelled "Divider"; the same
// rule as `Builder::divider`.
void menu_divider(WindowSurface& surface, const NodeId& parent, std::string_view role, float y);

// A chrome node record: the id of `role`, named by it, identity transform,
// fixed sizing, every other field at its default.
[[nodiscard]] domain::Node chrome_node(std::string_view role, domain::NodeData data);
// The same under the id already derived from `role`.
[[nodiscard]] domain::Node chrome_node(const domain::NodeId& id, std::string_view role, domain::NodeData data);

}  // namespace florn::ui
