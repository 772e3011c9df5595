#pragma once
// `DocumentError`: why a document operation was refused — scene list, theme
// catalogue, styles, libraries, cross-scene references, schema version and
// node scaling — or the scene edit it ran, wrapped. One small struct per
// variant carries what its message prints; `message()` gives the exact text.

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "domain/scene/scene_error.hpp"
#include "domain/scene/style_kind.hpp"

namespace florn::domain {

class DocumentError {
 public:
  struct ScaleRefused {
    std::string text;
    bool operator==(const ScaleRefused&) const = default;
  };
  struct InvalidTheme {
    bool operator==(const InvalidTheme&) const = default;
  };
  // `text` says which part of the library record is wrong.
  struct InvalidLibrary {
    std::string text;
    bool operator==(const InvalidLibrary&) const = default;
  };
  struct UnknownTheme {
    std::string name;
    bool operator==(const UnknownTheme&) const = default;
  };
  // A portable theme cannot carry the image a style's paints need.
  struct ThemeNeedsRaster {
    std::string style_name;
    bool operator==(const ThemeNeedsRaster&) const = default;
  };
  struct UnknownScene {
    SceneId scene;
    bool operator==(const UnknownScene&) const = default;
  };
  struct DuplicateScene {
    SceneId scene;
    bool operator==(const DuplicateScene&) const = default;
  };
  struct SceneIndexOutOfBounds {
    std::uint64_t index = 0;
    std::uint64_t count = 0;
    bool operator==(const SceneIndexOutOfBounds&) const = default;
  };
  // `count`: the scene-instance nodes that still show the scene.
  struct SceneInUse {
    SceneId scene;
    std::uint64_t count = 0;
    bool operator==(const SceneInUse&) const = default;
  };
  struct InstanceCycle {
    SceneId host;
    SceneId instanced;
    bool operator==(const InstanceCycle&) const = default;
  };
  struct UnsupportedSchemaVersion {
    std::uint32_t found = 0;
    std::uint32_t supported = 0;
    bool operator==(const UnsupportedSchemaVersion&) const = default;
  };
  struct MissingInteractionTarget {
    SceneId scene;  // not printed
    NodeId node;
    InteractionTarget target;
    bool operator==(const MissingInteractionTarget&) const = default;
  };
  struct ScrollTargetOutsideScene {
    SceneId scene;
    NodeId node;
    NodeId target;
    bool operator==(const ScrollTargetOutsideScene&) const = default;
  };
  struct InvalidInteractionTarget {
    InteractionTarget target;
    SceneId scene;  // not printed
    NodeId node;
    std::string reason;
    bool operator==(const InvalidInteractionTarget&) const = default;
  };
  struct UnknownStyle {
    StyleId style;
    bool operator==(const UnknownStyle&) const = default;
  };
  struct DuplicateStyle {
    StyleId style;
    bool operator==(const DuplicateStyle&) const = default;
  };
  struct TooManyStyles {
    std::uint64_t limit = 0;
    bool operator==(const TooManyStyles&) const = default;
  };
  // `count`: the nodes that still name the style.
  struct StyleInUse {
    StyleId style;
    std::uint64_t count = 0;
    bool operator==(const StyleInUse&) const = default;
  };
  struct StyleKindMismatch {
    StyleId style;
    StyleKind wanted = StyleKind::Color;
    StyleKind held = StyleKind::Color;
    bool operator==(const StyleKindMismatch&) const = default;
  };
  // A scene edit refused inside a document operation; prints its own text.
  struct Scene {
    SceneError error;
    bool operator==(const Scene&) const = default;
  };

  using Variant =
      std::variant<ScaleRefused, InvalidTheme, InvalidLibrary, UnknownTheme, ThemeNeedsRaster,
                   UnknownScene, DuplicateScene, SceneIndexOutOfBounds, SceneInUse, InstanceCycle,
                   UnsupportedSchemaVersion, MissingInteractionTarget, ScrollTargetOutsideScene,
                   InvalidInteractionTarget, UnknownStyle, DuplicateStyle, TooManyStyles,
                   StyleInUse, StyleKindMismatch, Scene>;

  // Implicit from any variant, so `return std::unexpected(DocumentError::InvalidTheme{});`
  // reads as the refusal it is.
  template <typename V>
  requires std::is_constructible_v<Variant, V&&> &&
      (!std::is_same_v<std::remove_cvref_t<V>, DocumentError>)&&(
          !std::is_same_v<std::remove_cvref_t<V>, SceneError>)DocumentError(V&& value)
      : value_(std::forward<V>(value)) {}  // NOLINT(google-explicit-constructor)

  // A refused scene edit, wrapped; lets FLORN_TRY pass a scene edit's
  // refusal up from a document operation.
  DocumentError(SceneError error)  // NOLINT(google-explicit-constructor)
      : value_(Scene{std::move(error)}) {}

  // A scene edit's refusal given by its variant, wrapped the same way, so
  // `return std::unexpected(SceneError::RootNode{});` works in a document
  // operation too.
  template <typename V>
    requires std::is_constructible_v<SceneError::Variant, V&&> &&
             (!std::is_constructible_v<Variant, V &&>)
  DocumentError(V&& value)  // NOLINT(google-explicit-constructor)
      : value_(Scene{SceneError(std::forward<V>(value))}) {}

  const Variant& variant() const { return value_; }
  // The variant if it is a `V`, else null.
  template <typename V>
  const V* get_if() const {
    return std::get_if<V>(&value_);
  }
  template <typename V>
  bool is() const {
    return std::holds_alternative<V>(value_);
  }

  std::string message() const;

  bool operator==(const DocumentError&) const = default;

 private:
  Variant value_;
};

}  // namespace florn::domain
