/*
 * Gives texture keys their log text and their hash. Both visit the variant held in the key: the
 * text names the kind and its fields, and the hash starts from the kind's tag and folds the same
 * fields in one by one.
 */
#include "renderer/canvas/scene_textures/target_key.hpp"

#include "base/text/format.hpp"


namespace florn::renderer::scene_textures {

namespace {

std::string node_text(const LayerNode& node) { return domain::NodeId::from_bytes(node).debug(); }

}  // namespace

std::string TargetKey::debug() const {
  // `std::visit` needs an overload for each kind, so a kind added to the variant without one here
  // does not compile.
  struct Visitor {
    std::string operator()(const Scene& k) const {
      return fmt::format("Scene {{ scene: {}, purpose: {}, overrides: {} }}", k.scene.debug(),
                         k.purpose == TargetPurpose::Instance ? "Instance" : "Material", k.overrides);
    }
    std::string operator()(const Layer& k) const { return fmt::format("Layer {{ node: {} }}", node_text(k.node)); }
    std::string operator()(const EffectLayer& k) const {
      return fmt::format("LayerEffect {{ node: {}, slot: {} }}", node_text(k.node), k.slot);
    }
    std::string operator()(const LayerScratch& k) const {
      return fmt::format("LayerScratch {{ node: {} }}", node_text(k.node));
    }
    std::string operator()(const ShadowMask& k) const {
      return fmt::format("ShadowMask {{ node: {}, slot: {} }}", node_text(k.node), k.slot);
    }
  };
  return std::visit(Visitor{}, value);
}

std::size_t TargetKeyHash::operator()(const TargetKey& key) const {
  // Keys of hash maps only: the tag and the variant's own fields.
  std::size_t h = key.tag();
  // The result depends on the order of the calls, so equal keys must feed their fields in the same
  // order.
  const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  const auto mix_node = [&](const LayerNode& node) {
    for (std::uint8_t byte : node) mix(byte);
  };
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, TargetKey::Scene>) {
          mix(k.scene.hash());
          mix(static_cast<std::size_t>(k.purpose));
          mix(static_cast<std::size_t>(k.overrides));
        } else if constexpr (std::is_same_v<K, TargetKey::EffectLayer> || std::is_same_v<K, TargetKey::ShadowMask>) {
          mix_node(k.node);
          mix(k.slot);
        } else {
          // Shared by the two kinds that hold just a node; the tag in the starting value keeps
          // them apart. A kind with further fields needs its own branch, or they would be left out
          // of the hash.
          mix_node(k.node);
        }
      },
      key.value);
  return h;
}

}  // namespace florn::renderer::scene_textures
