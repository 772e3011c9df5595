/*
 * Builds nodes and one-span text payloads on top of the domain types' defaults, setting only the
 * caller's values, a fresh id and the text colour.
 */
#include "renderer/canvas/scene_draw/node_constructors.hpp"

#include <utility>

#include "domain/scene/text_payload.hpp"

namespace florn::renderer::scene_draw {

domain::Node new_node_owned_name(std::string name, domain::NodeData payload) {
  domain::Node node;
  node.id = domain::NodeId::fresh();
  node.name = std::move(name);
  node.data = std::move(payload);
  return node;
}

domain::NodeData single_span_text(std::string_view content, std::string_view family, float size) {
  domain::TextSpan span;
  // Content and family are copied, so the viewed buffers need not outlive the call.
  span.text = std::string(content);
  span.style.family = std::string(family);
  span.style.size = size;
  span.style.color = domain::Rgba{0.1F, 0.1F, 0.1F, 1.0F};
  return domain::NodeData{domain::Text::styled(std::move(span))};
}

}  // namespace florn::renderer::scene_draw
