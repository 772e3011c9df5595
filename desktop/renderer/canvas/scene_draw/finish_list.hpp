#pragma once
// Finishing a collected draw list: scene instances of 2D scenes are poured
// in (inline, or as a layer when translucent), instances of 3D scenes stay
// for the scene-texture pipeline, layers out of an instance get ids of their
// own, nested lists are finished the same way, and the instance array is
// compacted. Start with `finish_list`.

#include <cstdint>
#include <vector>

#include "domain/document/document.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"

namespace florn::renderer::scene_draw {

// Finishes `list` in place. `depth`: nesting levels spent before this list;
// `ancestors`: the scenes being expanded around it; `salt`: 0 at top level,
// the instance's key inside an expansion. Missing scenes, cycles, spent
// depth, hidden roots and empty content drop their instance silently.
void finish_list(std::uint32_t depth, const domain::Document& document, DrawList& list,
                 std::vector<domain::SceneId>& ancestors, std::uint64_t salt);
// Finishes a list drawn at top level: the canvas and its tiles, bands,
// playback and every export. Nothing is being expanded around it (the open
// scene is not an instance), so every road shows the same two levels of
// nested instances.
void finish_list(const domain::Document& document, DrawList& list);
// The op sequence with every instance op expanded.
[[nodiscard]] std::vector<DrawOp> expand_instances(std::uint32_t depth, const domain::Document& document,
                                                   DrawList& list, const std::vector<DrawOp>& ops,
                                                   std::vector<domain::SceneId>& ancestors, std::uint64_t salt);
// New ids for every layer (recursively) and shadow of the list.
void rekey_layers(DrawList& list, std::uint64_t salt);
// SipHash-1-3 (keys 0) of the salt, the instance's affine, its overrides
// digest and its scene's id.
[[nodiscard]] std::uint64_t instance_key(std::uint64_t salt, const InstanceDraw& instance);

}  // namespace florn::renderer::scene_draw
