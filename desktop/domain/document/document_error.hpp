#pragma once
// `DocumentError`: why a document operation was refused — scene list, theme
// catalogue, styles, libraries, cross-scene references, schema version and
// node scaling — or the scene edit it ran, wrapped. One small struct per
// alternative carries what its message prints and gives its exact text with
// `message()`.

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/error/error_family.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "domain/scene/scene_error.hpp"
#include "domain/scene/style_kind.hpp"

namespace florn::domain {

struct DocumentErrorCases {
  struct ScaleRefused {
    std::string text;
    std::string message() const;
    bool operator==(const ScaleRefused&) const = default;
  };
  struct InvalidTheme {
    std::string message() const;
    bool operator==(const InvalidTheme&) const = default;
  };
  // `text` says which part of the library record is wrong.
  struct InvalidLibrary {
    std::string text;
    std::string message() const;
    bool operator==(const InvalidLibrary&) const = default;
  };
  struct UnknownTheme {
    std::string name;
    std::string message() const;
    bool operator==(const UnknownTheme&) const = default;
  };
  // A portable theme cannot carry the image a style's paints need.
  struct ThemeNeedsRaster {
    std::string style_name;
    std::string message() const;
    bool operator==(const ThemeNeedsRaster&) const = default;
  };
  struct UnknownScene {
    SceneId scene;
    std::string message() const;
    bool operator==(const UnknownScene&) const = default;
  };
  struct DuplicateScene {
    SceneId scene;
    std::string message() const;
    bool operator==(const DuplicateScene&) const = default;
  };
  struct SceneIndexOutOfBounds {
    std::uint64_t index = 0;
    std::uint64_t count = 0;
    std::string message() const;
    bool operator==(const SceneIndexOutOfBounds&) const = default;
  };
  // `count`: the scene-instance nodes that still show the scene.
  struct SceneInUse {
    SceneId scene;
    std::uint64_t count = 0;
    std::string message() const;
    bool operator==(const SceneInUse&) const = default;
  };
  struct InstanceCycle {
    SceneId host;
    SceneId instanced;
    std::string message() const;
    bool operator==(const InstanceCycle&) const = default;
  };
  struct UnsupportedSchemaVersion {
    std::uint32_t found = 0;
    std::uint32_t supported = 0;
    std::string message() const;
    bool operator==(const UnsupportedSchemaVersion&) const = default;
  };
  struct MissingInteractionTarget {
    SceneId scene;  // not printed
    NodeId node;
    InteractionTarget target;
    std::string message() const;
    bool operator==(const MissingInteractionTarget&) const = default;
  };
  struct ScrollTargetOutsideScene {
    SceneId scene;
    NodeId node;
    NodeId target;
    std::string message() const;
    bool operator==(const ScrollTargetOutsideScene&) const = default;
  };
  struct InvalidInteractionTarget {
    InteractionTarget target;
    SceneId scene;  // not printed
    NodeId node;
    std::string reason;
    std::string message() const;
    bool operator==(const InvalidInteractionTarget&) const = default;
  };
  struct UnknownStyle {
    StyleId style;
    std::string message() const;
    bool operator==(const UnknownStyle&) const = default;
  };
  struct DuplicateStyle {
    StyleId style;
    std::string message() const;
    bool operator==(const DuplicateStyle&) const = default;
  };
  struct TooManyStyles {
    std::uint64_t limit = 0;
    std::string message() const;
    bool operator==(const TooManyStyles&) const = default;
  };
  // `count`: the nodes that still name the style.
  struct StyleInUse {
    StyleId style;
    std::uint64_t count = 0;
    std::string message() const;
    bool operator==(const StyleInUse&) const = default;
  };
  struct StyleKindMismatch {
    StyleId style;
    StyleKind wanted = StyleKind::Color;
    StyleKind held = StyleKind::Color;
    std::string message() const;
    bool operator==(const StyleKindMismatch&) const = default;
  };
  // A scene edit refused inside a document operation; prints its own text.
  struct Scene {
    SceneError error;
    std::string message() const;
    bool operator==(const Scene&) const = default;
  };

  using Variant =
      std::variant<ScaleRefused, InvalidTheme, InvalidLibrary, UnknownTheme, ThemeNeedsRaster,
                   UnknownScene, DuplicateScene, SceneIndexOutOfBounds, SceneInUse, InstanceCycle,
                   UnsupportedSchemaVersion, MissingInteractionTarget, ScrollTargetOutsideScene,
                   InvalidInteractionTarget, UnknownStyle, DuplicateStyle, TooManyStyles,
                   StyleInUse, StyleKindMismatch, Scene>;
};

class DocumentError : public base::ErrorVariant<DocumentErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;

  // A refused scene edit, wrapped; lets FLORN_TRY pass a scene edit's
  // refusal up from a document operation.
  DocumentError(SceneError error)  // NOLINT(google-explicit-constructor)
      : ErrorVariant(Scene{std::move(error)}) {}

  // A scene edit's refusal given by its alternative, wrapped the same way,
  // so `return std::unexpected(SceneError::RootNode{});` works in a document
  // operation too.
  template <typename V>
    requires std::is_constructible_v<SceneError::Variant, V&&> &&
             (!std::is_constructible_v<Variant, V &&>)
  DocumentError(V&& value)  // NOLINT(google-explicit-constructor)
      : ErrorVariant(Scene{SceneError(std::forward<V>(value))}) {}
};

}  // namespace florn::domain
