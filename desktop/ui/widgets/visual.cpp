/*
 * Records how a control looks at rest and paints hover, press, focus, selection, error and
 * disabled states over that record. Visual::apply works from the captured values rather than the
 * live ones, so repeated calls do not pile up and a state that ends gives way to the resting look.
 * A capture must therefore be taken before a highlight is on the control. The Builder methods
 * write error, disabled and loading looks into the scene directly, and place_error_texts moves
 * error messages to fit the resolved layout.
 */
#include "ui/widgets/visual.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/text/format.hpp"
#include "domain/geometry/path.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/layout_setters.hpp"
#include "domain/scene/node_setters.hpp"
#include "domain/scene/text_setters.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui {

using domain::Frame;
using domain::Node;
using domain::Paint;
using domain::Scene;
using domain::Stroke;
using domain::Text;

namespace {

// Finds a part node by part name ("glyph", "glyph/slot", ...).
using PartLookup = std::function<std::optional<NodeId>(std::string_view part)>;

// Null goes in and null comes out, and a node with another payload gives null too, so the result
// of a lookup can be passed straight in.
const Frame* frame_of(const Node* node) { return node == nullptr ? nullptr : node->data.get_if<Frame>(); }
const Text* text_of(const Node* node) { return node == nullptr ? nullptr : node->data.get_if<Text>(); }
const domain::Path* path_of(const Node* node) { return node == nullptr ? nullptr : node->data.get_if<domain::Path>(); }

// The lookup is passed in so that a single capture can derive ids while capture_all uses its
// index; the rules for reading the parts stay the same for both.
std::optional<Visual> capture_with(const Scene& scene, const NodeId& control, const PartLookup& part) {
  const Frame* frame = frame_of(scene.node(control));
  if (frame == nullptr) return std::nullopt;
  Visual visual;
  visual.fills = frame->fill;
  visual.strokes = frame->strokes;
  visual.opacity = scene.node(control)->opacity;
  const auto exists = [&](std::string_view name) -> const Node* {
    const std::optional<NodeId> id = part(name);
    return id ? scene.node(*id) : nullptr;
  };
  if (const Node* glyph = exists("glyph"); const domain::Path* path = path_of(glyph)) {
    visual.glyph = Visual::Glyph{glyph->id, path->fill, path->strokes};
  }
  const Node* label = exists("label");
  if (const Text* text = text_of(label)) {
    Visual::Caption caption{label->id, {}};
    for (const domain::TextSpan& span : text->spans) caption.colours.push_back(span.style.color);
    visual.label = std::move(caption);
  }
  if (const Node* dot = exists("dot"); frame_of(dot) != nullptr) visual.dot = dot->id;

  // Decides whether states show on the glyph or on the frame. The first match wins, so strokes on
  // the frame outrank a slot, and a slot outranks a label or fill. A bare frame with just a glyph
  // comes out true; give it a label and it is false.
  if (!frame->strokes.empty()) {
    visual.glyph_only = false;
  } else if (exists("slot") != nullptr) {
    visual.glyph_only = true;
  } else if (label != nullptr || !frame->fill.empty()) {
    visual.glyph_only = false;
  } else if (exists("name") != nullptr || exists("value") != nullptr) {
    visual.glyph_only = false;
  } else if (!visual.glyph && !visual.dot) {
    visual.glyph_only = exists("glyph/slot") != nullptr;
  } else {
    visual.glyph_only = true;
  }
  return visual;
}

// Equal fills are not written again, so an unchanged control causes no scene edit.
void write_fill(Scene& scene, const NodeId& id, const std::vector<Paint>& fills) {
  const Node* node = scene.node(id);
  if (const Frame* frame = frame_of(node); frame != nullptr && frame->fill != fills) {
    (void)domain::set_fill(scene, id, fills);
  }
}

void write_strokes(Scene& scene, const NodeId& id, const std::vector<Stroke>& strokes) {
  if (const Frame* frame = frame_of(scene.node(id)); frame != nullptr && frame->strokes != strokes) {
    (void)domain::set_strokes(scene, id, strokes);
  }
}

void write_spans(Scene& scene, const NodeId& id, const std::vector<domain::TextSpan>& spans) {
  if (const Text* text = text_of(scene.node(id)); text != nullptr && text->spans != spans) {
    (void)domain::set_text_spans(scene, id, spans);
  }
}

// The path's fills and strokes recoloured with one solid paint.
void recolour_glyph(Scene& scene, const NodeId& id, bool had_fills, const std::vector<Stroke>& strokes,
                    domain::Rgba colour) {
  const domain::Path* path = path_of(scene.node(id));
  if (path == nullptr) return;
  std::vector<Paint> fills;
  if (had_fills) fills.push_back(solid_paint(colour));
  std::vector<Stroke> recoloured = strokes;
  for (Stroke& stroke : recoloured) stroke.paints = {solid_paint(colour)};
  if (path->fill == fills && path->strokes == recoloured) return;
  (void)domain::set_fill(scene, id, fills);
  (void)domain::set_strokes(scene, id, recoloured);
}

// Rows show that they are chosen by their fill; other kinds do so by an outline.
bool is_row_kind(RoleKind kind) {
  return kind == RoleKind::MenuRow || kind == RoleKind::ListRow || kind == RoleKind::TreeRow;
}

}  // namespace

std::optional<Visual> Visual::capture(const Scene& scene, const NodeId& control) {
  const Node* node = scene.node(control);
  if (node == nullptr) return std::nullopt;
  const std::string name = node->name;
  return capture_with(scene, control, [&name](std::string_view part) -> std::optional<NodeId> {
    return role_id(name + "/" + std::string(part));
  });
}

std::unordered_map<NodeId, Visual> Visual::capture_all(const Scene& scene, const Roles& roles,
                                                       const std::unordered_set<NodeId>& controls) {
  // One pass: each role node by its name, so no part needs its id derived.
  // A part's name is its control's name, a slash and the part ("glyph",
  // "glyph/slot", ...); the names are the scene's own, which this call does
  // not change.
  std::unordered_map<std::string_view, NodeId> index;
  index.reserve(roles.size());
  for (const auto& [id, entry] : roles.entries()) {
    const Node* node = scene.node(id);
    if (node == nullptr || node->name.find('/') == std::string::npos) continue;
    index.insert_or_assign(std::string_view(node->name), id);
  }
  std::unordered_map<NodeId, Visual> captured;
  std::string wanted;
  for (const auto& [id, entry] : roles.entries()) {
    // Controls already disabled or loading are captured even if the caller did not ask for them.
    if (!controls.contains(id) && !entry.disabled && !entry.loading) continue;
    const Node* node = scene.node(id);
    if (frame_of(node) == nullptr) continue;
    const std::string& name = node->name;
    auto visual = capture_with(scene, id, [&](std::string_view part) -> std::optional<NodeId> {
      wanted.assign(name).append("/").append(part);
      const auto found = index.find(std::string_view(wanted));
      if (found == index.end()) return std::nullopt;
      return found->second;
    });
    if (visual) captured.emplace(id, std::move(*visual));
  }
  return captured;
}

// Settles the state on the role entry first, then picks fills and strokes, then writes label,
// glyph, dot, frame, opacity and focus ring. Without a role entry nothing is changed.
void Visual::apply(const Visual& visual, Scene& scene, Roles& roles, const NodeId& control, const Palette& palette,
                   VisualState state) {
  RoleEntry* entry = roles.get_mut(control);
  if (entry == nullptr) return;
  // Loading implies disabled, and this call does not clear it again. Hover, press and focus from
  // the caller are dropped while it holds.
  entry->disabled = entry->disabled || entry->loading;
  const bool disabled = entry->disabled;
  entry->hovered = state.hovered && !disabled;
  entry->pressed = state.pressed && !disabled;
  entry->focused = state.focused && !disabled;
  const bool row = is_row_kind(entry->kind);
  // An unset row takes its selection from active. The result is stored, so once it is set, active
  // is not consulted again.
  if (row && entry->selected == Tri::Unset) entry->selected = entry->active;
  const bool chosen = entry->selected == Tri::On;

  // The live fills and strokes point at the captured lists unless a state
  // replaces them, so an idle control costs no copies.
  std::vector<Paint> highlight;
  const std::vector<Paint>* fills = &visual.fills;
  if (!disabled && !visual.glyph_only) {
    // A press or a chosen row gets full Muted and outranks hover, which gets half alpha.
    if ((row && chosen) || entry->pressed) {
      highlight = {palette.solid(Token::Muted)};
      fills = &highlight;
    } else if (entry->hovered) {
      highlight = {palette.solid(Token::Muted, 0.5F)};
      fills = &highlight;
    }
    // The captured fills are appended to the highlight instead of being replaced by it: a swatch
    // with one paint gets two.
    if (entry->kind == RoleKind::Swatch && (entry->hovered || entry->pressed)) {
      highlight.insert(highlight.end(), visual.fills.begin(), visual.fills.end());
      fills = &highlight;
    }
  }

  std::vector<Stroke> outline;
  const std::vector<Stroke>* strokes = &visual.strokes;
  // An error outline outranks focus and choice, and a glyph-only control gets it too. The captured
  // strokes are replaced, not added to.
  if (entry->error) {
    outline = {inside_stroke(palette.rgba(Token::Destructive))};
    strokes = &outline;
  } else if (!visual.glyph_only && (entry->focused || (chosen && !row))) {
    outline = {inside_stroke(palette.rgba(Token::Foreground))};
    strokes = &outline;
  }
  // Set, not multiplied: a captured opacity of 0.8 becomes 0.5 while dimmed.
  const float opacity = entry->dimmed ? 0.5F : visual.opacity;
  const bool highlighted = entry->hovered || entry->pressed || entry->active == Tri::On;

  // A control filled with Primary can lose that fill to Muted on hover or press, so its label
  // turns Foreground meanwhile and then returns to its captured colours. The match is made against
  // the palette passed in.
  if (visual.label && visual.fills.size() == 1 && visual.fills.front() == palette.solid(Token::Primary)) {
    if (const Text* text = text_of(scene.node(visual.label->id))) {
      // The live text may have more or fewer spans than were captured; the smaller count keeps
      // both indexes in range.
      const std::size_t count = std::min(visual.label->colours.size(), text->spans.size());
      const auto colour = [&](std::size_t i) {
        return (entry->hovered || entry->pressed) ? palette.rgba(Token::Foreground) : visual.label->colours[i];
      };
      bool differs = false;
      for (std::size_t i = 0; i < count && !differs; ++i) differs = text->spans[i].style.color != colour(i);
      if (differs) {
        std::vector<domain::TextSpan> spans = text->spans;
        for (std::size_t i = 0; i < count; ++i) spans[i].style.color = colour(i);
        (void)domain::set_text_spans(scene, visual.label->id, spans);
      }
    }
  }
  if (visual.glyph_only && visual.glyph) {
    const domain::Rgba colour = palette.rgba(highlighted ? Token::Foreground : Token::MutedForeground,
                                             disabled ? 0.5F : 1.0F);
    recolour_glyph(scene, visual.glyph->id, !visual.glyph->fills.empty(), visual.glyph->strokes, colour);
  }
  if (visual.dot) {
    const Paint dot = highlighted ? palette.solid(Token::Foreground) : palette.solid(Token::MutedForeground, 0.5F);
    write_fill(scene, *visual.dot, {dot});
  }
  const Node* node = scene.node(control);
  if (frame_of(node) != nullptr) {
    write_fill(scene, control, *fills);
    write_strokes(scene, control, *strokes);
  }
  node = scene.node(control);
  if (node != nullptr && node->opacity != opacity) (void)domain::set_opacity(scene, control, opacity);

  // The other controls showed focus as an outline above; a glyph-only one gets a separate ring
  // node.
  if (!visual.glyph_only) return;
  // With pressed_focus the ring is held back although the entry stays focused.
  const bool focused = entry->focused && !state.pressed_focus;
  node = scene.node(control);
  if (node == nullptr) return;
  const std::string ring_role = node->name + "/focus-ring";
  const NodeId ring = role_id(ring_role);
  // The ring is built at the first focus and afterwards shown or hidden, not removed. Its absolute
  // position keeps it out of the control's layout flow.
  if (focused && scene.node(ring) == nullptr && frame_of(node) != nullptr) {
    roles.insert(ring, RoleEntry::named(ring_role, RoleKind::Plain));
    const base::Vec2 size = frame_of(node)->size;
    Frame ring_frame = Frame::with_size(size.x, size.y);
    ring_frame.fill.clear();
    ring_frame.strokes = {inside_stroke(palette.rgba(Token::Foreground))};
    Node ring_node = chrome_node(ring_role, domain::NodeData{ring_frame});
    ring_node.layout_position = domain::LayoutPosition::Absolute;
    auto inserted = scene.insert(control, std::move(ring_node), UINT64_MAX);
    if (!inserted) chrome_fault(fmt::format("invalid chrome widget {}: {}", ring_role, inserted.error().message()));
    roles.get_mut(ring)->kind = RoleKind::FieldPart;
  }
  const Node* ring_node = scene.node(ring);
  if (ring_node == nullptr) return;
  if (roles.get(ring) == nullptr) roles.insert(ring, RoleEntry::named("Focus ring", RoleKind::FieldPart));
  if (ring_node->visible != focused) (void)domain::set_visible(scene, ring, focused);
}

// ---------------------------------------------------------------------------
// Feedback looks put on by builders

void Builder::error(const NodeId& control, const std::string& message) {
  // Stored even if the node is not a frame. Visual::apply and place_error_texts go by this field,
  // so a later apply draws the outline again.
  if (RoleEntry* entry = roles.get_mut(control)) entry->error = message;
  const Node* node = scene.node(control);
  const Frame* frame = frame_of(node);
  if (frame == nullptr) return;
  (void)domain::set_strokes(scene, control, {inside_stroke(palette.rgba(Token::Destructive))});
  node = scene.node(control);
  // The message is a sibling of the control, so a control without a parent gets just the outline.
  if (!node->parent) return;
  const NodeId parent = *node->parent;
  const std::string role = node->name + "/error";
  const NodeId id = role_id(role);
  // The id follows from the control's name, so a second error replaces the first message.
  if (scene.node(id) != nullptr) (void)scene.remove(id);
  register_role(id, role, RoleKind::Text);

  Text text = Text::styled(chrome_span(message, "Inter", 11.0F, palette.rgba(Token::Destructive)));
  text.line_height.kind = domain::LineHeight::Absolute{14.0F};
  text.resize = domain::TextResize::Fixed;
  text.size = base::Vec2{frame->size.x, 14.0F};
  Node error_node = chrome_node(role, domain::NodeData{text});
  error_node.transform = node->transform;
  // Four below the control: at y 100 with height 32, the message starts at 136. place_error_texts
  // corrects this once the layout is resolved.
  error_node.transform.translation.y = node->transform.translation.y + frame->size.y + 4.0F;
  error_node.layout_position = domain::LayoutPosition::Absolute;
  error_node.sizing = text_box_sizing(frame->size.x, 14.0F);
  insert_node(parent, std::move(error_node), role);
  register_role(id, message, RoleKind::Text);
}

// Paints the look into the scene, so a capture taken afterwards records it as the resting one.
void Builder::disabled(const NodeId& control) {
  if (RoleEntry* entry = roles.get_mut(control)) {
    entry->disabled = true;
    entry->hovered = false;
    entry->pressed = false;
    entry->focused = false;
    if (!entry->tooltip) entry->tooltip = "Disabled";
  }
  const Node* node = scene.node(control);
  if (node == nullptr) return;
  if (const Frame* frame = frame_of(node); frame != nullptr && !frame->fill.empty()) {
    (void)domain::set_fill(scene, control, {palette.solid(Token::Muted)});
  }
  // A copy of the child list, since the loop writes to the scene. Text nested deeper than a direct
  // child is not recoloured here.
  const std::vector<NodeId> children = scene.node(control)->children;
  for (const NodeId& child : children) {
    const Text* text = text_of(scene.node(child));
    if (text == nullptr) continue;
    std::vector<domain::TextSpan> spans = text->spans;
    for (domain::TextSpan& span : spans) span.style.color = palette.rgba(Token::MutedForeground);
    write_spans(scene, child, spans);
  }
  const NodeId glyph = role_id(scene.node(control)->name + "/glyph");
  if (const domain::Path* path = path_of(scene.node(glyph))) {
    recolour_glyph(scene, glyph, !path->fill.empty(), path->strokes, palette.rgba(Token::MutedForeground, 0.5F));
  }
}

void Builder::loading(const NodeId& control) {
  // Disabling comes first and recolours the text that is replaced below; the loading flag then
  // makes Visual::apply keep the control disabled.
  disabled(control);
  RoleEntry* entry = roles.get_mut(control);
  if (entry != nullptr) entry->loading = true;
  const Node* node = scene.node(control);
  if (node == nullptr) return;
  const bool field = entry != nullptr && (entry->kind == RoleKind::TextField || entry->kind == RoleKind::NumberField);
  // The ellipsis goes to the first of these parts that is a text, and the rest keep theirs. A
  // field shows it in place of its value, another control in place of its label, where they have
  // one.
  const std::array<std::string_view, 3> order = field ? std::array<std::string_view, 3>{"value", "label", "name"}
                                                      : std::array<std::string_view, 3>{"label", "name", "value"};
  const std::string name = node->name;
  for (std::string_view part : order) {
    const NodeId id = role_id(name + "/" + std::string(part));
    if (text_of(scene.node(id)) == nullptr) continue;
    (void)domain::set_text(scene, id, "\u2026");
    if (RoleEntry* caption = roles.get_mut(id)) caption->name = "\u2026";
    return;
  }
}

// Run this after layout is resolved, since Builder::error places the message from the control's
// transform alone. The result tells whether a text was moved.
bool place_error_texts(Scene& scene, const Roles& roles, const domain::layout::Resolved& layout) {
  bool moved = false;
  for (const auto& [id, entry] : roles.entries()) {
    if (!entry.error) continue;
    const Node* node = scene.node(id);
    if (node == nullptr) continue;
    const std::optional<domain::layout::ResolvedFrame> resolved = layout.get(id);
    if (!resolved) continue;
    const float x = resolved->x + resolved->origin.x;
    const float y = resolved->y + resolved->origin.y + resolved->height + 4.0F;
    const NodeId error = role_id(node->name + "/error");
    const Node* text = scene.node(error);
    if (text == nullptr || text->data.get_if<Text>() == nullptr) continue;
    // A text already in place is skipped, so it does not count as moved.
    if (text->transform.translation.x == x && text->transform.translation.y == y) continue;
    move_node(scene, error, x, y);
    moved = true;
  }
  return moved;
}

}  // namespace florn::ui
