#pragma once
// The paint members a node's payload stores, found by kind: a pointer to
// the member for the kinds that have it, null for the others; const
// follows the payload's.

#include <type_traits>
#include <vector>

#include "domain/scene/node_data.hpp"

namespace florn::domain {

template <typename Data, typename T>
using PayloadMember = std::conditional_t<std::is_const_v<Data>, const T, T>;

// Frames and paths.
template <typename Data>
PayloadMember<Data, std::vector<Paint>>* fill_of(Data& data) {
  if (auto* frame = data.template get_if<Frame>()) return &frame->fill;
  if (auto* path = data.template get_if<Path>()) return &path->fill;
  return nullptr;
}

// Frames, paths, images and scene instances.
template <typename Data>
PayloadMember<Data, std::vector<Stroke>>* strokes_of(Data& data) {
  if (auto* frame = data.template get_if<Frame>()) return &frame->strokes;
  if (auto* path = data.template get_if<Path>()) return &path->strokes;
  if (auto* image = data.template get_if<Image>()) return &image->strokes;
  if (auto* instance = data.template get_if<SceneInstance>()) return &instance->strokes;
  return nullptr;
}

// Frames, images and scene instances.
template <typename Data>
PayloadMember<Data, CornerRadius>* corner_radius_of(Data& data) {
  if (auto* frame = data.template get_if<Frame>()) return &frame->corner_radius;
  if (auto* image = data.template get_if<Image>()) return &image->corner_radius;
  if (auto* instance = data.template get_if<SceneInstance>()) return &instance->corner_radius;
  return nullptr;
}

}  // namespace florn::domain
