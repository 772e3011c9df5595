/*
 * Wraps control actions and adjusts single layout or text properties of nodes already in a
 * window's scene. The sizing, padding and weight helpers copy the node's current value, change one
 * part and pass the whole copy to the scene's setter, so the other settings survive. They do
 * nothing for an unsuitable node, and setter results are dropped, so callers are not told when a
 * change did not happen.
 */
#include "ui/bands/window_parts.hpp"

#include "domain/scene/layout_setters.hpp"
#include "domain/scene/text_setters.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui::window_parts {

SurfaceAction use(Intent intent) { return SurfaceAction{SurfaceAction::UseIntent{std::move(intent)}}; }
SurfaceAction local(std::uint32_t code) { return SurfaceAction{SurfaceAction::Local{code, 0}}; }

NodeId spacer(WindowSurface& surface, const NodeId& parent, std::string_view role, float width, float height) {
  return surface.frame(parent, role, true, width, height, 0.0F, 0.0F, std::nullopt);
}

void fill_width(WindowSurface& surface, const NodeId& id) {
  const domain::Node* node = surface.scene.node(id);
  if (node == nullptr) return;
  domain::Sizing sizing = node->sizing;
  // Only the width's mode changes; the height and the width's other settings stay as they were.
  sizing.width.mode = domain::SizingMode::Fill;
  (void)domain::set_sizing(surface.scene, id, sizing);
}

void fill_height(WindowSurface& surface, const NodeId& id) {
  const domain::Node* node = surface.scene.node(id);
  if (node == nullptr) return;
  domain::Sizing sizing = node->sizing;
  sizing.height.mode = domain::SizingMode::Fill;
  (void)domain::set_sizing(surface.scene, id, sizing);
}

void set_padding(WindowSurface& surface, const NodeId& id, float vertical, float horizontal) {
  const domain::Frame* frame = payload_of<domain::Frame>(surface.scene, id);
  // A frame without auto layout is left alone, so padding must be set before `drop_auto_layout`,
  // not after.
  if (frame == nullptr || !frame->auto_layout) return;
  domain::AutoLayout layout = *frame->auto_layout;
  layout.padding = domain::Padding{vertical, horizontal, vertical, horizontal};
  (void)domain::set_auto_layout(surface.scene, id, layout);
}

void set_weight(WindowSurface& surface, const NodeId& id, domain::FontWeight weight) {
  const domain::Text* text = payload_of<domain::Text>(surface.scene, id);
  if (text == nullptr) return;
  std::vector<domain::TextSpan> spans = text->spans;
  // Spans of mixed weights all end up equal, while their text and other styling stay.
  for (domain::TextSpan& span : spans) span.style.weight = weight;
  (void)domain::set_text_spans(surface.scene, id, spans);
}

void drop_auto_layout(WindowSurface& surface, const NodeId& id) {
  (void)domain::set_auto_layout(surface.scene, id, std::nullopt);
}

}  // namespace florn::ui::window_parts
