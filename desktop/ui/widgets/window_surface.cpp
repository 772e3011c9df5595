/*
 * Builds the scene, role map and control list of a floating window, one widget per call. A role
 * path such as "ok" gives a widget its id and node name, and its parts hang below it as "ok/label"
 * or "ok/value", which is how later calls find them. Frames and texts go through the private
 * insert(), while text fields and plain rectangles go through Builder. Restyling calls belong
 * between reset() and capture_visuals(), because the capture takes whatever the scene holds as the
 * resting look. Positions that depend on measured text are only recorded here, for layout() to
 * settle.
 */
#include "ui/widgets/window_surface.hpp"

#include <algorithm>
#include <cmath>

#include "base/text/format.hpp"
#include "base/text/unicode.hpp"
#include "domain/geometry/path.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/layout_setters.hpp"
#include "domain/scene/node_setters.hpp"
#include "domain/scene/text_setters.hpp"
#include "ui/chrome_scene.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/key_legend.hpp"
#include "ui/widgets/text_field.hpp"

namespace florn::ui {

using domain::Frame;
using domain::Node;
using domain::NodeData;
using domain::Text;

namespace {

// One bullet per character, not per byte: a five-letter value with one two-byte letter gives five
// bullets, not six. The count is taken once, before the first pass.
std::string masked_display(const std::string& value) {
  std::string shown;
  for (std::size_t i = base::char_count(value); i > 0; --i) shown += "\u2022";
  return shown;
}

}  // namespace

domain::Effect panel_shadow() {
  return domain::Effect{domain::Effect::DropShadow{base::Vec2{0.0F, 0.0F}, 24.0F, 0.0F, kScrimColour, true}};
}

WindowSurface::WindowSurface() : scene(new_chrome_scene("Window", kWindowSeed)) {}

Builder WindowSurface::builder() { return Builder(scene, roles, palette); }

// A cache over role_id, which gives the same id for the same path. Emptying it costs only time,
// and a rebuilt widget gets back the id that focused or hovered may still hold.
NodeId WindowSurface::record_role_name(std::string_view path) {
  const std::string key(path);
  if (role_ids.find(key) == role_ids.end()) role_ids.emplace(key, role_id(path));
  const auto found = role_ids.find(key);
  if (found == role_ids.end()) chrome_fault("no entry found for key");
  return found->second;
}

// The id and the name both come from the role path; set_colours and fit_row_width later derive the
// label's path from that name. UINT64_MAX as the index puts the node last among its siblings, so
// call order is child order.
NodeId WindowSurface::insert(const NodeId& parent, std::string_view role, Node node, RoleEntry entry) {
  const NodeId id = record_role_name(role);
  node.id = id;
  node.name = std::string(role);
  roles.insert(id, std::move(entry));
  auto inserted = scene.insert(parent, std::move(node), UINT64_MAX);
  if (!inserted) chrome_fault(fmt::format("invalid chrome widget {}: {}", role, inserted.error().message()));
  return id;
}

bool WindowSurface::is_control(const NodeId& id) const { return action_of(id) != nullptr; }

// A linear search in which the first entry for an id wins. The result points into controls, so it
// must not be kept across a call that adds or removes a control.
const SurfaceAction* WindowSurface::action_of(const NodeId& id) const {
  for (const auto& [control, action] : controls) {
    if (control == id) return &action;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Lifecycle

void WindowSurface::reset(bool dark) {
  scene = new_chrome_scene("Window", kWindowSeed);
  // Only the press is dropped; focused keeps its id, and capture_visuals decides whether it still
  // has a control.
  pressed.reset();
  roles.clear();
  controls.clear();
  truncations.clear();
  anchored.clear();
  unbuilt.clear();
  visuals.clear();
  if (role_ids.size() > kRoleCacheLimit) role_ids.clear();
  dirty = true;
  palette = Palette::of(dark);
}

// Goes over the whole role map, not just the controls; text entries give no look. Call it once per
// rebuild: its last step writes hover and focus looks into the same nodes, so a second capture
// would take a hover fill for the resting one.
void WindowSurface::capture_visuals() {
  visuals.clear();
  for (const auto& [id, entry] : roles.entries()) {
    if (std::optional<Visual> visual = Visual::capture(scene, id)) visuals.emplace_back(id, std::move(*visual));
  }
  // A control that came back disabled or loading is not in the list either, so it loses the focus
  // here.
  if (focused && !is_control(*focused)) focused.reset();
  if (pressed && !is_control(*pressed)) pressed.reset();
  apply_visual_states();
}

void WindowSurface::mark_loading(const std::vector<NodeId>& ids) {
  Builder b = builder();
  for (const NodeId& id : ids) {
    if (scene.node(id) != nullptr) b.loading(id);
  }
  // Keeps the order of the remaining controls, which is the Tab order. An id without a node is
  // skipped above but still removed here.
  std::erase_if(controls, [&ids](const auto& control) {
    return std::find(ids.begin(), ids.end(), control.first) != ids.end();
  });
}

// ---------------------------------------------------------------------------
// Frames and containers

NodeId WindowSurface::frame(const NodeId& parent, std::string_view role, bool vertical, float width, float height,
                            float gap, float padding, std::optional<Rgb> fill) {
  if (!chrome_length_is_valid(gap) || !chrome_length_is_valid(padding)) {
    chrome_fault(fmt::format("invalid chrome auto layout: {}", role));
  }
  Frame payload = Frame::with_size(width, height);
  payload.fill.clear();
  if (fill) payload.fill.push_back(solid_paint(fill->rgba()));
  payload.clips_content = true;
  domain::AutoLayout layout;
  layout.direction = vertical ? domain::LayoutDirection::Vertical : domain::LayoutDirection::Horizontal;
  layout.gap = gap;
  layout.padding = domain::Padding{padding, padding, padding, padding};
  // Rows centre their children: a 16-point label in a 30-point row gets 7 points above and below.
  layout.cross = vertical ? domain::CrossAlign::Start : domain::CrossAlign::Center;
  payload.auto_layout = layout;
  Node node;
  node.data = NodeData{payload};
  // A height of exactly 0 asks for a frame as tall as its content; a width of 0 has no such
  // meaning.
  if (height == 0.0F) node.sizing.height.mode = domain::SizingMode::Hug;
  return insert(parent, role, std::move(node), RoleEntry::named(std::string(role), RoleKind::Plain));
}

NodeId WindowSurface::clip_frame(const NodeId& parent, std::string_view role, float width, float height) {
  // Made as a column, then freed of its auto layout below, so children stay where move_node puts
  // them; dialog relies on this to centre its panel.
  const NodeId id = frame(parent, role, true, width, height, 0.0F, 0.0F, std::nullopt);
  (void)domain::set_auto_layout(scene, id, std::nullopt);
  (void)domain::set_clips_content(scene, id, true);
  roles.get_mut(id)->kind = RoleKind::Clip;
  return id;
}

NodeId WindowSurface::dialog(std::string_view role, float width, float height) {
  // Only controls added after this call can be reached, so a dialog is built after the page
  // beneath it and before its own buttons. The page's nodes stay in the scene.
  controls.clear();
  focused.reset();
  pressed.reset();
  const std::string path(role);
  const NodeId scrim = clip_frame(scene.root(), path + "/scrim", width, height);
  (void)domain::set_fill(scene, scrim, {solid_paint(kScrimColour)});
  const NodeId panel = frame(scrim, role, true, 440.0F, 300.0F, 0.0F, 25.0F, palette.rgb(Token::Background));
  // In a 720 × 480 window the panel lands at (140, 90). Rounding keeps whole points: a width of
  // 721 gives 140.5, placed at 141. A window narrower than 440 gives a negative offset, and the
  // scrim clips the panel on both sides.
  move_node(scene, panel, std::round((width - 440.0F) / 2.0F), std::round((height - 300.0F) / 2.0F));
  set_border(panel);
  (void)domain::set_effects(scene, panel, {panel_shadow()});
  return panel;
}

// ---------------------------------------------------------------------------
// Text

NodeId WindowSurface::text(const NodeId& parent, std::string_view role, const std::string& content, float width,
                           float height, float size, bool mono, bool muted) {
  Text payload = Text::styled(chrome_span(content, mono ? "JetBrains Mono" : "Inter", size,
                                          palette.rgba(muted ? Token::MutedForeground : Token::Foreground)));
  // Only the exact size 11 gets a fixed 14-point line; menu_label and label_top_aligned set it
  // back to automatic.
  if (size == 11.0F) payload.line_height.kind = domain::LineHeight::Absolute{14.0F};
  payload.vertical_align = domain::TextVerticalAlign::Middle;
  payload.resize = domain::TextResize::Fixed;
  payload.truncate = domain::TextTruncate::Ellipsis;
  payload.size = base::Vec2{width, height};
  Node node;
  node.data = NodeData{std::move(payload)};
  node.sizing = text_box_sizing(width, height);
  // The content becomes the entry's name as well, so a masked value must not be passed to this
  // method.
  return insert(parent, role, std::move(node), RoleEntry::named(content, RoleKind::Text));
}

void WindowSurface::anchored_text(const NodeId& anchor, std::string_view role, const std::string& content, float width,
                                  float x, float gap) {
  if (content.empty()) return;
  Text payload =
      Text::styled(chrome_span(content, "Inter", 12.0F, palette.rgba(Token::MutedForeground)));
  payload.resize = domain::TextResize::AutoHeight;
  payload.size = base::Vec2{width, 0.0F};
  Node node;
  node.data = NodeData{std::move(payload)};
  node.sizing = text_box_sizing(width, std::nullopt);
  // Placed by layout, not by the anchor's flow.
  node.layout_position = domain::LayoutPosition::Absolute;
  const NodeId id = insert(anchor, role, std::move(node), RoleEntry::named(content, RoleKind::Text));
  // The height is known only after wrapping, so x and gap are just noted. With an anchor 300 high,
  // a gap of 25 and a text that wraps to 30, the top belongs at 300 − 25 − 30 = 245.
  anchored.push_back(AnchoredText{id, anchor, x, gap});
}

void WindowSurface::hug_text(const NodeId& id) {
  // Also covers the unchecked scene.node(id) below: past this line the node exists.
  if (payload_of<Text>(scene, id) == nullptr) return;
  edit_text_block(scene, id, [](domain::TextBlock& block) { block.resize = domain::TextResize::AutoWidth; });
  domain::Sizing sizing = scene.node(id)->sizing;
  sizing.width = domain::AxisSizing{domain::SizingMode::Hug, std::nullopt, std::nullopt};
  sizing.height.mode = domain::SizingMode::Fixed;
  (void)domain::set_sizing(scene, id, sizing);
}

// ---------------------------------------------------------------------------
// Controls

NodeId WindowSurface::button(const NodeId& parent, std::string_view role, const std::string& label, float width,
                             float height, bool enabled, bool primary, SurfaceAction action) {
  const NodeId id =
      frame(parent, role, false, width, height, 0.0F, 0.0F, palette.rgb(primary ? Token::Primary : Token::Card));
  domain::AutoLayout layout = *payload_of<Frame>(scene, id)->auto_layout;
  layout.primary = domain::PrimaryAlign::Center;
  layout.cross = domain::CrossAlign::Center;
  (void)domain::set_auto_layout(scene, id, layout);
  if (!primary) set_border(id);
  // Leaves 10 points on each side once centred: a 100-point button has an 80-point label. Under 20
  // points the label width stops at 0 instead of going negative.
  const NodeId label_id =
      text(id, std::string(role) + "/label", label, std::max(width - 20.0F, 0.0F), 16.0F, 13.0F, false, false);
  edit_text_block(scene, label_id, [](domain::TextBlock& block) { block.align = domain::TextAlign::Center; });
  std::vector<domain::TextSpan> spans = payload_of<Text>(scene, label_id)->spans;
  // The text builder offers just the plain and the muted colour, so a primary label replaces its
  // span; the weight is set afterwards to cover both cases.
  if (primary) spans = {chrome_span(label, "Inter", 13.0F, palette.rgba(Token::PrimaryForeground))};
  for (domain::TextSpan& span : spans) span.style.weight = domain::FontWeight::Medium;
  (void)domain::set_text_spans(scene, label_id, spans);

  RoleEntry entry = RoleEntry::named(label, RoleKind::Button);
  if (enabled) {
    // The entry goes in again under the same id, now with the Button kind instead of frame()'s
    // Plain. The position in controls is the button's turn in the Tab order.
    roles.insert(id, std::move(entry));
    controls.emplace_back(id, std::move(action));
    return id;
  }
  entry.tooltip = "unavailable";
  entry.disabled = true;
  roles.insert(id, std::move(entry));
  // Runs after the entry is stored, so that anything it writes there is not overwritten. The
  // action is dropped, as a disabled button does not enter controls.
  builder().disabled(id);
  return id;
}

NodeId WindowSurface::text_field(const NodeId& parent, std::string_view role, const std::string& name,
                                 const std::string& value, bool masked, float width, float height) {
  // A secret is shown as bullets and never copied into the scene or roles.
  const std::string shown = masked ? masked_display(value) : value;
  record_role_name(role);
  Builder b = builder();
  const NodeId id = TextField::build(b, parent, role, shown, width);
  (void)domain::set_size(scene, id, base::Vec2{width, height});
  (void)domain::set_fill(scene, id, {palette.solid(Token::Card)});
  domain::Stroke border = inside_stroke(palette.blend(Token::Input, Token::Card).rgba());
  (void)domain::set_strokes(scene, id, {border});
  (void)domain::set_clips_content(scene, id, true);
  const NodeId value_id = record_role_name(std::string(role) + "/value");
  // Centres a 16-point line: a height of 28 gives y = 6, and heights under 16 give 0.
  move_node(scene, value_id, masked ? 10.0F : 12.0F, std::max(height - 16.0F, 0.0F) / 2.0F);
  (void)domain::set_text_spans(scene, value_id,
                               {masked ? chrome_span(shown, "JetBrains Mono", 12.0F, palette.rgba(Token::Foreground))
                                       : chrome_span(shown, "Inter", 13.0F, palette.rgba(Token::Foreground))});
  RoleEntry entry = RoleEntry::named(name, RoleKind::TextField);
  if (!masked) entry.tooltip = value;
  roles.insert(id, std::move(entry));
  controls.emplace_back(id, SurfaceAction{SurfaceAction::EditText{}});
  return id;
}

// ---------------------------------------------------------------------------
// Restyling

void WindowSurface::set_border(const NodeId& id) {
  (void)domain::set_strokes(scene, id, {inside_stroke(palette.blend(Token::Border, Token::Background).rgba())});
}

// Strips fill and stroke before looking for the label, so a widget without a text label still
// loses its frame look.
void WindowSurface::set_colours(const NodeId& id, float size) {
  const Node* node = scene.node(id);
  if (node == nullptr) return;
  (void)domain::set_fill(scene, id, {});
  (void)domain::set_strokes(scene, id, {});
  const NodeId label = role_id(scene.node(id)->name + "/label");
  const Text* text = payload_of<Text>(scene, label);
  if (text == nullptr) return;
  std::vector<domain::TextSpan> spans = text->spans;
  for (domain::TextSpan& span : spans) {
    span.style.size = size;
    span.style.color = palette.rgba(Token::MutedForeground);
    // Undoes the Medium weight given by button(); at other sizes the weight stays as it was.
    if (size == 12.0F) span.style.weight = domain::FontWeight::Regular;
  }
  (void)domain::set_text_spans(scene, label, spans);
}

void WindowSurface::fit_row_width(const NodeId& id, float pad) {
  const Node* node = scene.node(id);
  if (node == nullptr) return;
  // A fresh Sizing, not a copy of the node's: the height axis goes back to its default as well.
  domain::Sizing sizing;
  sizing.width.mode = domain::SizingMode::Hug;
  (void)domain::set_sizing(scene, id, sizing);
  if (const Frame* frame = payload_of<Frame>(scene, id)) {
    domain::AutoLayout layout = frame->auto_layout.value_or(domain::AutoLayout{});
    layout.padding = domain::Padding{0.0F, pad, 0.0F, pad};
    (void)domain::set_auto_layout(scene, id, layout);
  }
  const NodeId label = role_id(scene.node(id)->name + "/label");
  edit_text_block(scene, label, [](domain::TextBlock& block) { block.resize = domain::TextResize::AutoWidth; });
  if (const domain::Node* label_node = scene.node(label); label_node != nullptr && payload_of<Text>(scene, label) != nullptr) {
    domain::Sizing label_sizing = label_node->sizing;
    label_sizing.width = domain::AxisSizing{};
    (void)domain::set_sizing(scene, label, label_sizing);
  }
}

void WindowSurface::mark_unbuilt(const NodeId& id) {
  hug_text(id);
  (void)domain::set_opacity(scene, id, 0.5F);
  if (RoleEntry* entry = roles.get_mut(id)) entry->tooltip = "unbuilt";
  const Node* node = scene.node(id);
  const NodeId parent = node != nullptr && node->parent ? *node->parent : scene.root();
  Node underline;
  underline.data = NodeData{domain::Path{}};
  underline.opacity = 0.5F;
  // The path comes from the id, so marking a node twice in one rebuild would ask for the same
  // underline id again. As a sibling of the text, the underline does not share its opacity and
  // carries its own.
  insert(parent, id.to_string() + "/unbuilt-underline", std::move(underline),
         RoleEntry::named("unbuilt", RoleKind::Icon));
  unbuilt.push_back(id);
}

// ---------------------------------------------------------------------------
// Builder helpers on a window surface

NodeId Builder::rect(WindowSurface& surface, const NodeId& parent, std::string_view role, std::optional<Rgb> fill,
                     float x, float y, float width, float height) {
  Builder b = surface.builder();
  surface.record_role_name(role);
  return b.bordered_rect(parent, role, fill, x, y, width, height, false);
}

NodeId Builder::separator(WindowSurface& surface, std::string_view role, float width, float height) {
  const NodeId id = rect(surface, surface.scene.root(), role, surface.palette.rgb(Token::Card), 0.0F, 0.0F, width,
                         height);
  surface.roles.insert(id, RoleEntry::named(std::string(role), RoleKind::Decoration));
  return id;
}

NodeId Builder::label_text(WindowSurface& surface, const NodeId& parent, std::string_view role, const std::string& text,
                           float x, float y, float width, float height, float font_size, bool muted) {
  const bool legend = role.ends_with("/key");
  const NodeId id =
      surface.text(parent, role, legend ? platform_legend(text) : text, width, height, font_size, false, muted);
  if (!legend) {
    move_node(surface.scene, id, x, y);
    return id;
  }
  edit_text_block(surface.scene, id, [](domain::TextBlock& block) { block.align = domain::TextAlign::Right; });
  // For a legend the x argument is replaced: in a 288-point menu a 60-point legend starts at 288 −
  // 8 − 60 = 220, its right edge 8 points inside the menu's. It stays in force when the parent is
  // not a frame.
  if (const Frame* frame = payload_of<Frame>(surface.scene, parent)) x = frame->size.x - 8.0F - width;
  move_node(surface.scene, id, x, y);
  return id;
}

NodeId Builder::label_top_aligned(WindowSurface& surface, const NodeId& parent, std::string_view role,
                                  const std::string& text, float x, float y, float width, float height,
                                  float font_size, bool muted) {
  const NodeId id = label_text(surface, parent, role, text, x, y, width, height, font_size, muted);
  // Overrides the middle alignment and any fixed line height from text(), so the first line starts
  // at the top of the box.
  edit_text_block(surface.scene, id, [](domain::TextBlock& block) {
    block.line_height.kind = domain::LineHeight::Auto{};
    block.vertical_align = domain::TextVerticalAlign::Top;
  });
  return id;
}

void Builder::divider(WindowSurface& surface, const NodeId& parent, std::string_view role, float y) {
  const NodeId id =
      rect(surface, parent, role, surface.palette.blend(Token::Border, Token::Card), 0.0F, y, 288.0F, 1.0F);
  surface.roles.insert(id, RoleEntry::named("Divider", RoleKind::Divider));
}

NodeId menu_label(WindowSurface& surface, const NodeId& parent, std::string_view role, const std::string& text,
                  float x, float y, float width, float height, float font_size, bool muted) {
  const NodeId id = Builder::label_text(surface, parent, role, text, x, y, width, height, font_size, muted);
  // The one difference from label_text: size 11 loses its fixed 14-point line, while the middle
  // alignment stays.
  edit_text_block(surface.scene, id, [](domain::TextBlock& block) { block.line_height.kind = domain::LineHeight::Auto{}; });
  return id;
}

void menu_divider(WindowSurface& surface, const NodeId& parent, std::string_view role, float y) {
  Builder::divider(surface, parent, role, y);
}

}  // namespace florn::ui
