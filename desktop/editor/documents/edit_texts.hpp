#pragma once
// The refusal texts more than one verb family gives, each written once. A
// family's own texts sit at the top of its file.

#include <cstddef>
#include <optional>
#include <string>

#include "domain/scene/ids.hpp"

namespace florn::domain {
class Document;
class DocumentError;
}  // namespace florn::domain

namespace florn::renderer::window {
class MutationError;
}  // namespace florn::renderer::window

namespace florn::renderer::window::edit_texts {

inline constexpr char kNoScene[] = "no scene is open";
inline constexpr char kNoNode[] = "no node {} in the open scene";
inline constexpr char kNoSceneNamed[] = "no scene {} in this document; list them with list_scenes";
inline constexpr char kNoStyle[] = "no style {} in this document";
inline constexpr char kNodeName[] = "a node name may contain at most 256 characters";
inline constexpr char kEmptyNodeName[] = "a node name may not be empty";
inline constexpr char kNotAPath[] = "node {} is not a path";
inline constexpr char kGroup2d[] = "a group created by the 2D control surface needs a 2D scene";
// Node names and scene names count Unicode scalar values.
inline constexpr std::size_t kMaxNameChars = 256;
// What a path may carry: contours, and segments over all of them.
inline constexpr std::size_t kMaxContours = 64;
inline constexpr std::size_t kMaxSegments = 1024;

// The text a refused change answers with in the open scene `open`: a node
// that scene lacks, or a scene or style the document lacks, is named as a
// client sent it, with the words of every verb that looks one up first
// (`kNoNode`, `kNoSceneNamed`, `kNoStyle`); the other refusals that name
// scenes, nodes and interaction targets name them by their bare handles;
// any other refusal reads as its own text.
[[nodiscard]] std::string refusal(const domain::DocumentError& error, const domain::Document& document,
                                  const std::optional<domain::SceneId>& open);
[[nodiscard]] std::string refusal(const MutationError& error, const domain::Document& document,
                                  const std::optional<domain::SceneId>& open);

}  // namespace florn::renderer::window::edit_texts
