/*
 * Turns a target key into readable text and into hash input, choosing by the variant's active
 * alternative. Both visits name every alternative, so adding one to the variant fails to compile
 * until it is handled here.
 */
#include "renderer/instances/target_key.hpp"

#include <fmt/format.h>

#include "base/variant/overloaded.hpp"

namespace florn::renderer {

namespace {

// Two lowercase digits per byte, so the 16 bytes give 32 characters. The padding matters: byte 10
// becomes "0a", not "a".
std::string hex(const NodeKey& node) {
  std::string out;
  for (const std::uint8_t b : node) out += fmt::format("{:02x}", b);
  return out;
}

std::string_view purpose_name(TargetPurpose purpose) {
  switch (purpose) {
    case TargetPurpose::Instance: return "Instance";
    case TargetPurpose::Material: return "Material";
  }
  // Reaching this is undefined behaviour, so a new purpose needs its own case above.
  std::unreachable();
}

}  // namespace

std::string TargetKey::debug() const {
  return std::visit(
      base::Overloaded{
          [](const Scene& k) {
            return fmt::format("Scene {{ scene: {}, purpose: {}, overrides: {} }}", k.scene.to_string(),
                               purpose_name(k.purpose), k.overrides);
          },
          [](const Layer& k) { return fmt::format("Layer {{ node: {} }}", hex(k.node)); },
          [](const EffectLayer& k) { return fmt::format("EffectLayer {{ node: {}, slot: {} }}", hex(k.node), k.slot); },
          [](const LayerScratch& k) { return fmt::format("LayerScratch {{ node: {} }}", hex(k.node)); },
          [](const ShadowMask& k) { return fmt::format("ShadowMask {{ node: {}, slot: {} }}", hex(k.node), k.slot); },
      },
      kind);
}

void TargetKey::feed_hash(base::SipHasher13& h) const {
  // The tag separates alternatives with identical fields: a `Layer` and a `LayerScratch` of one
  // node feed the same 16 bytes, but after tags 1 and 3. Reordering the variant therefore changes
  // the hashes.
  h.write_u8(static_cast<std::uint8_t>(kind.index()));
  std::visit(base::Overloaded{
                 [&](const TargetKey::Scene& k) {
                   // The fields fed are the ones equality compares, so equal keys hash equally. A
                   // field added to a key belongs in its branch here too.
                   h.write_u8(static_cast<std::uint8_t>(k.purpose));
                   h.write(k.scene.bytes());
                   h.write_u64(k.overrides);
                 },
                 [&](const TargetKey::Layer& k) { h.write(k.node); },
                 [&](const TargetKey::EffectLayer& k) {
                   h.write_u8(k.slot);
                   h.write(k.node);
                 },
                 [&](const TargetKey::LayerScratch& k) { h.write(k.node); },
                 [&](const TargetKey::ShadowMask& k) {
                   h.write_u8(k.slot);
                   h.write(k.node);
                 },
             },
             kind);
}

}  // namespace florn::renderer
