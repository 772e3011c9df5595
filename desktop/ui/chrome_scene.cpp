/*
 * Builds 2D scenes with a single root and reproducible ids, one-span text payloads, and a running
 * text hash. The shorter scene function only supplies a camera at the origin with scale 1 and
 * defers to the longer one, which derives both ids from the seed. Both `write` forms feed one
 * hasher state, so the order of writes matters.
 */
#include "ui/chrome_scene.hpp"

#include <span>
#include <utility>

namespace florn::ui {

namespace {

// Fills the array from its last byte back, lowest byte first: 3124 (0x0C34) puts 0x34 in byte 15,
// 0x0C in byte 14 and zeros elsewhere.
base::Uuid seeded_uuid(unsigned __int128 value) {
  base::Uuid uuid;
  for (int i = 15; i >= 0; --i) {
    uuid.bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value & 0xFFU);
    value >>= 8U;
  }
  return uuid;
}

}  // namespace

domain::Scene new_chrome_scene(std::string name, domain::SceneCamera camera, std::uint64_t seed) {
  // Widened before doubling: in 64 bits, a seed of 2^63 or more would wrap and share ids with a
  // smaller seed.
  const auto wide = static_cast<unsigned __int128>(seed);
  domain::Node root;
  root.id = domain::NodeId::from_uuid(seeded_uuid(wide * 2 + 1));
  root.name = "Root";
  root.data = domain::NodeData{domain::Group{}};
  domain::OrderedNodes nodes;
  nodes.insert(root.id, root);
  const domain::NodeId root_id = root.id;
  return domain::Scene(domain::SceneId::from_uuid(seeded_uuid(wide * 2)), std::move(name), domain::SceneKind::TwoD,
                       std::move(camera), domain::PrototypeDevice{}, root_id, std::move(nodes));
}

domain::Scene new_chrome_scene(std::string name, std::uint64_t seed) {
  return new_chrome_scene(std::move(name),
                          domain::SceneCamera{domain::SceneCamera::Orthographic{base::Vec2{0.0F, 0.0F}, 1.0F}}, seed);
}

domain::Text one_span_text(std::string text, float size) {
  domain::TextSpan span;
  span.text = std::move(text);
  span.style.family = "Inter";
  span.style.size = size;
  span.style.color = domain::Rgba{0.1F, 0.1F, 0.1F, 1.0F};
  return domain::Text::styled(std::move(span));
}

Fingerprint::Fingerprint() : hasher_(base::process_hash_keys().k0, base::process_hash_keys().k1) {}

void Fingerprint::write(std::string_view text) {
  hasher_.write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void Fingerprint::write(char32_t c) {
  // One character is written as its UTF-8 bytes.
  std::string bytes;
  if (c < 0x80) {
    bytes += static_cast<char>(c);
  } else if (c < 0x800) {
    // For example, 0xE9 becomes 0xC3 0xA9, the bytes the same character has in UTF-8 text.
    bytes += static_cast<char>(0xC0 | (c >> 6));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    bytes += static_cast<char>(0xE0 | (c >> 12));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (c >> 18));
    bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  }
  write(bytes);
}

}  // namespace florn::ui
